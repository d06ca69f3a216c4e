#include "hosts/registry.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace glw::platform {

const HostEntry* FindHost(std::string_view name) {
  for (const HostEntry* host : Hosts()) {
    if (name == host->name) return host;
  }
  return nullptr;
}

const HostEntry* ChooseHost(const PlatformOptions& options) {
  if (options.foreign_window) {
    for (const HostEntry* host : Hosts()) {
      if (host->draws_into_foreign_window) return host;
    }
    return nullptr;
  }
  if (!options.host.empty()) return FindHost(options.host);
  std::vector<const HostEntry*> candidates;
  for (const HostEntry* host : Hosts()) {
    if (host->auto_order > 0) candidates.push_back(host);
  }
  std::stable_sort(
      candidates.begin(), candidates.end(),
      [](const HostEntry* a, const HostEntry* b) { return a->auto_order < b->auto_order; });
  for (const HostEntry* host : candidates) {
    if (host->usable_here == nullptr || host->usable_here()) return host;
  }
  return nullptr;
}

ResidentLayerFactory ResidentLayerFor(const HostEntry& host) {
  for (const ResidentLayerEntry* layer : ResidentLayers()) {
    if (std::strcmp(layer->name, host.resident_layer) == 0) return layer->make;
  }
  return nullptr;
}

std::string HostNames() {
  std::string names;
  for (const HostEntry* host : Hosts()) {
    if (!names.empty()) names += ' ';
    names += host->name;
  }
  return names;
}

}  // namespace glw::platform
