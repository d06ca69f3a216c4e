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
  std::vector<std::string> args(argv + 1, argv + argc);
  glw::hosts::PlatformOptions options;
  std::string tail, error;
  if (!glw::hosts::ParsePlatformOptions(args, options, tail, error)) {
    glw::machine::WriteErrorLine(error);
    return 2;
  }
  if (options.list_hosts) {
    std::printf("%s\n", glw::hosts::HostNames().c_str());
    return 0;
  }
  if (options.version) {
    std::printf("GLIMWEFT(tm) %s\n", GLW_VERSION);
    return 0;
  }
  if (options.pop_up) return glw::hosts::PopUpResidentCopy(glw::kResidentIdNumber);
  if (options.help) {
    for (const char* line : glw::kUsageLines) std::printf("%s\n", line);
    for (const std::string& line : glw::hosts::HelpLines()) std::printf("%s\n", line.c_str());
    return 0;
  }
  // "/?" needs no screen, unless its picture is what the run is for (the
  // headless dumps, a recording).
  const bool usage = glw::CommandTailHas(tail, "/?");
  const glw::hosts::HostEntry* named = glw::hosts::FindHost(options.host);
  if (usage && options.record.empty() && (named == nullptr || !named->usage_on_screen)) {
    for (const char* line : glw::kUsageLines) std::printf("%s\n", line);
    return 0;
  }
  glw::g_settings_place.directory = options.settings_dir;
  // Hack mode's callers start it in whatever directory they are in: without
  // a folder named, the settings are the user's configuration folder's.
  if (options.foreign_window && glw::g_settings_place.directory.empty()) {
    glw::g_settings_place.directory = glw::hosts::UserSettingsFolder();
  }
  glw::hosts::KeepFromOutputs(glw::SettingsFilePath());
  // The recording's file is made first: a path that cannot be written ends
  // the run before anything is drawn.
  std::unique_ptr<glw::hosts::recording::Recording> recording;
  if (!options.record.empty()) {
    recording = glw::hosts::recording::StartRecording(options.record, options.record_fps,
                                                      options.force, error);
    if (!recording) {
      glw::machine::WriteErrorLine(error);
      return 2;
    }
  }
  options.resident = !usage && glw::CommandTailHas(tail, "/T");
  const glw::hosts::HostEntry* entry = glw::hosts::ChooseHost(options);
  std::unique_ptr<glw::machine::Host> host;
  if (entry == nullptr && options.foreign_window) {
    error = "this build cannot draw into another program's window";
  } else if (entry == nullptr) {
    error = "no display can be opened here and this build has no terminal host; try --headless";
  } else if (options.resident && *entry->resident_layer == '\0') {
    error = std::string("resident mode (/T) needs a window to pop up in; the ") + entry->name +
            " host has none";
    // Chosen by itself because no window could be had here: say why not.
    // Only a host whose resident layer serves this desktop is tried.
    for (const glw::hosts::HostEntry* other : glw::hosts::Hosts()) {
      if (!options.host.empty() || other->auto_order == 0 || *other->resident_layer == '\0' ||
          !glw::hosts::ResidentLayerRefusal(*other).empty()) {
        continue;
      }
      std::string why;
      host = glw::hosts::MakeHost(*other, options, why);
      if (host) {
        entry = other;
        break;
      }
      error = "resident mode (/T) needs a window to pop up in: " + why;
    }
  } else if (options.resident && !glw::hosts::ResidentLayerRefusal(*entry).empty()) {
    error = glw::hosts::ResidentLayerRefusal(*entry);
  } else {
    host = glw::hosts::MakeHost(*entry, options, error);
  }
  if (!host) {
    if (recording) recording->Discard();
    glw::machine::WriteErrorLine(error);
    return 2;
  }
  if (recording) host = recording->Record(std::move(host), entry->virtual_clock);
  glw::machine::InstallHost(std::move(host));
  if (entry->draws_into_foreign_window) {
    glw::g_settings_place.read_only = true;
    glw::machine::ExitProgram(glw::RunInForeignWindow());
  }
  glw::machine::RegisterResidentLayer(glw::hosts::ResidentLayerFor(*entry));
  glw::machine::ExitProgram(glw::RunProgram(tail));
}
