/*
 * Keeps the single host behind TheHost and routes process exit through it. A host must be
 * installed before TheHost is called, while error lines and exits need none.
 */
#include "machine/host.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace glw::machine {
namespace {

constexpr std::string_view kProgramName = "GLIMWEFT(tm)";

std::unique_ptr<Host>& Installed() {
  // Built at the first call, so it does not depend on the order in which files initialise their
  // statics.
  static std::unique_ptr<Host> host;
  return host;
}

}  // namespace

Host& TheHost() {
  if (!Installed()) {
    WriteErrorLine("no display host installed");
    std::abort();
  }
  return *Installed();
}

void Host::WaitSteps(int64_t first_micros, int64_t step_micros, int steps) {
  for (int i = 0; i < steps; ++i) Wait(i == 0 ? first_micros : step_micros);
}

void InstallHost(std::unique_ptr<Host> host) {
  Installed() = std::move(host);
}
void RemoveHost() {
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
  // Shutdown goes first, so that the line is written once the display has been given back.
  if (Installed()) Installed()->Shutdown();
  WriteErrorLine(message);
  std::exit(1);
}

}  // namespace glw::machine
