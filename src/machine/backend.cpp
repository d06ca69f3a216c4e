#include "machine/backend.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace glw::platform {
namespace {

std::unique_ptr<Backend>& Installed() {
  static std::unique_ptr<Backend> backend;
  return backend;
}

}  // namespace

Backend& TheBackend() {
  if (!Installed()) {
    std::fputs("GLIMWEFT(tm): no display backend installed\n", stderr);
    std::abort();
  }
  return *Installed();
}

void InstallBackend(std::unique_ptr<Backend> backend) {
  Installed() = std::move(backend);
}
void RemoveBackend() {
  Installed().reset();
}

void ExitProgram(int status) {
  if (Installed()) Installed()->Shutdown();
  std::fflush(stdout);
  std::exit(status);
}

void FatalError(std::string_view message) {
  if (Installed()) Installed()->Shutdown();
  std::string line = "GLIMWEFT(tm): " + std::string(message) + "\n";
  std::fputs(line.c_str(), stderr);
  std::exit(1);
}

}  // namespace glw::platform
