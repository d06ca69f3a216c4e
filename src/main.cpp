// glimweft: picks a entry from the platform options and runs the program
// with the rest of the command line as its command tail.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "hosts/options.h"
#include "hosts/recording/recording.h"
#include "hosts/registry.h"
#include "hosts/services/output_file.h"
#include "hosts/services/user_folders.h"
#include "machine/host.h"
#include "machine/resident_layer.h"
#include "program/control/main_sequence.h"
#include "program/control/resident_flow.h"
#include "program/control/settings.h"

int main(int argc, char** argv) {
  namespace platform = glw::platform;
  std::vector<std::string> args(argv + 1, argv + argc);
  platform::PlatformOptions options;
  std::string tail, error;
  if (!platform::ParsePlatformOptions(args, options, tail, error)) {
    platform::WriteErrorLine(error);
    return 2;
  }
  if (options.list_hosts) {
    std::printf("%s\n", platform::HostNames().c_str());
    return 0;
  }
  if (options.version) {
    std::printf("GLIMWEFT(tm) %s\n", GLW_VERSION);
    return 0;
  }
  if (options.pop_up) return platform::PopUpResidentCopy(glw::kResidentIdNumber);
  if (options.help) {
    for (const char* line : glw::kUsageLines) std::printf("%s\n", line);
    for (const std::string& line : platform::HelpLines()) std::printf("%s\n", line.c_str());
    return 0;
  }
  // "/?" needs no screen, unless its picture is what the run is for (the
  // headless dumps, a recording).
  const bool usage = glw::CommandTailHas(tail, "/?");
  const platform::HostEntry* named = platform::FindHost(options.host);
  if (usage && options.record.empty() && (named == nullptr || !named->usage_on_screen)) {
    for (const char* line : glw::kUsageLines) std::printf("%s\n", line);
    return 0;
  }
  glw::g_settings_place.directory = options.settings_dir;
  // Hack mode's callers start it in whatever directory they are in: without
  // a folder named, the settings are the user's configuration folder's.
  if (options.foreign_window && glw::g_settings_place.directory.empty()) {
    glw::g_settings_place.directory = platform::UserSettingsFolder();
  }
  platform::KeepFromOutputs(glw::SettingsFilePath());
  // The recording's file is made first: a path that cannot be written ends
  // the run before anything is drawn.
  std::unique_ptr<platform::Recording> recording;
  if (!options.record.empty()) {
    recording = platform::StartRecording(options.record, options.record_fps, options.force, error);
    if (!recording) {
      platform::WriteErrorLine(error);
      return 2;
    }
  }
  options.resident = !usage && glw::CommandTailHas(tail, "/T");
  const platform::HostEntry* entry = platform::ChooseHost(options);
  std::unique_ptr<platform::Host> host;
  if (entry == nullptr && options.foreign_window) {
    error = "this build cannot draw into another program's window";
  } else if (entry == nullptr) {
    error = "no display can be opened here and this build has no terminal host; try --headless";
  } else if (options.resident && *entry->resident_layer == '\0') {
    error = std::string("resident mode (/T) needs a window to pop up in; the ") + entry->name +
            " host has none";
    // Chosen by itself because no window could be had here: say why not.
    // Only a host whose resident layer serves this desktop is tried.
    for (const platform::HostEntry* other : platform::Hosts()) {
      if (!options.host.empty() || other->auto_order == 0 || *other->resident_layer == '\0' ||
          !platform::ResidentLayerRefusal(*other).empty()) {
        continue;
      }
      std::string why;
      host = platform::MakeHost(*other, options, why);
      if (host) {
        entry = other;
        break;
      }
      error = "resident mode (/T) needs a window to pop up in: " + why;
    }
  } else if (options.resident && !platform::ResidentLayerRefusal(*entry).empty()) {
    error = platform::ResidentLayerRefusal(*entry);
  } else {
    host = platform::MakeHost(*entry, options, error);
  }
  if (!host) {
    if (recording) recording->Discard();
    platform::WriteErrorLine(error);
    return 2;
  }
  if (recording) host = recording->Record(std::move(host), entry->virtual_clock);
  platform::InstallHost(std::move(host));
  if (entry->draws_into_foreign_window) {
    glw::g_settings_place.read_only = true;
    platform::ExitProgram(glw::RunInForeignWindow());
  }
  glw::RegisterResidentLayer(platform::ResidentLayerFor(*entry));
  platform::ExitProgram(glw::RunProgram(tail));
}
