/*
 * Owns the one installed backend and ends the process through it. InstallBackend must come before
 * TheBackend, which otherwise writes a line and aborts; the two exit functions also work with none
 * installed.
 */
#include "machine/backend.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace glw::platform {
namespace {

constexpr std::string_view kProgramName = "GLIMWEFT(tm)";

std::unique_ptr<Backend>& Installed() {
  static std::unique_ptr<Backend> backend;
  return backend;
}

}  // namespace

Backend& TheBackend() {
  if (!Installed()) {
    WriteErrorLine("no display backend installed");
    std::abort();
  }
  return *Installed();
}

// With steps at 3 the waits are first, step, step; at zero or below there are none.
void Backend::WaitSteps(int64_t first_micros, int64_t step_micros, int steps) {
  for (int i = 0; i < steps; ++i) Wait(i == 0 ? first_micros : step_micros);
}

void InstallBackend(std::unique_ptr<Backend> backend) {
  // The assignment destroys a backend installed earlier, without calling its Shutdown here.
  Installed() = std::move(backend);
}
void RemoveBackend() {
  Installed().reset();
}

void WriteErrorLine(std::string_view message) {
  std::string line(message);
  if (!message.starts_with(kProgramName)) line = std::string(kProgramName) + ": " + line;
  line += '\n';
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
}

void ExitProgram(int status) {
  if (Installed()) Installed()->Shutdown();
  std::fflush(stdout);
  std::exit(status);
}

void FatalError(std::string_view message) {
  if (Installed()) Installed()->Shutdown();
  WriteErrorLine(message);
  std::exit(1);
}

}  // namespace glw::platform
