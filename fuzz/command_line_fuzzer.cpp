// Hostile command lines: the platform option parser, the --keys script
// parser, and then the program itself with the command tail and key script
// that survived (bounded to a few hundred pattern steps).
//
// Input: the arguments, separated by newlines.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bounded_host.h"
#include "fuzz_support.h"
#include "hosts/headless/key_script.h"
#include "hosts/options.h"
#include "program/control/main_sequence.h"
#include "program/control/settings.h"

namespace {

constexpr int64_t kSteps = 300;
constexpr int64_t kPolls = 20000;

// Resident mode leaves through the end of the process; the run stays in the
// foreground here.
void DropResidentOption(std::string& tail) {
  for (size_t i = 0; i + 1 < tail.size(); ++i) {
    if (tail[i] == '/' && (tail[i + 1] == 'T' || tail[i + 1] == 't')) tail[i + 1] = '_';
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return -1;
  glw::fuzz::InScratchDirectory scratch("command-line");
  std::string_view input(reinterpret_cast<const char*>(data), size);

  // The script parser on the raw input, and the key names on its pieces.
  std::vector<glw::hosts::headless::ScriptItem> items;
  std::string error;
  glw::hosts::headless::ParseKeyScript(input, items, error);
  for (size_t at = 0; at < input.size();) {
    size_t stop = input.find_first_of(" \n", at);
    if (stop == std::string_view::npos) stop = input.size();
    glw::hosts::headless::NamedKey(input.substr(at, stop - at));
    at = stop + 1;
  }

  std::vector<std::string> args;
  for (size_t at = 0; at <= input.size() && args.size() < 64;) {
    size_t stop = input.find('\n', at);
    if (stop == std::string_view::npos) stop = input.size();
    args.emplace_back(input.substr(at, stop - at));
    at = stop + 1;
  }
  glw::hosts::PlatformOptions options;
  std::string tail;
  if (!glw::hosts::ParsePlatformOptions(args, options, tail, error)) {
    if (error.empty()) __builtin_trap();  // a refusal always says why
    return 0;
  }
  // An "end" would end the whole process.
  glw::hosts::headless::HeadlessOptions headless = glw::hosts::headless::g_headless_options;
  headless.pace = options.pace > 0 ? options.pace : headless.pace;
  std::erase_if(headless.key_script, [](const glw::hosts::headless::ScriptItem& item) {
    return item.kind == glw::hosts::headless::ScriptItem::Kind::kEnd;
  });
  if (options.list_hosts || options.help || options.version) return 0;
  DropResidentOption(tail);

  ::unlink(glw::kSettingsFileName);
  glw::ResetProgramState();
  glw::test::InstallBoundedHost(headless, kSteps, kPolls);
  glw::RunProgram(tail);
  glw::machine::RemoveHost();
  return 0;
}
