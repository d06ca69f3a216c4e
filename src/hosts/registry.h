// The hosts this build has, as plug-ins. Each host folder defines one
// HostEntry named kHost_FOLDER (in its FOLDER_entry.cpp, which needs none of
// the host's libraries) and the HostCode that makes the host
// (glw_host_code_FOLDER); a resident layer folder likewise one
// ResidentLayerEntry (kResidentLayer_NAME) and its ResidentLayerCode
// (glw_resident_layer_code_NAME). CMake's glw_plugin() builds the folder
// and lists it in the generated table that these functions read. Nothing
// outside a host's folder names the host.
//
// A plug-in that needs libraries of its own (X11, SDL, ncurses, Wayland,
// D-Bus) is built as a module, opened only when its host is chosen, so
// that the usage text, --help and headless runs map none of them. Its
// entry, options included, is linked into the program all the same. The
// modules live in a folder found from where the program itself is (never
// from where it was built); a build without modules links every plug-in in.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "hosts/options.h"
#include "machine/host.h"
#include "machine/resident_layer.h"

namespace glw::hosts {

struct HostEntry {
  // "--NAME" picks the host; --list-hosts lists it.
  const char* name = "";
  // What it is, one line for --help.
  const char* help = "";
  // The order in which automatic choice tries it (lowest first); 0: only
  // when asked for by name.
  int auto_order = 0;
  // Whether automatic choice may take it here, judged without the host's
  // libraries (a display named in the environment, say); HostCode's
  // usable_here then looks closer. Null: always.
  bool (*might_be_usable)() = nullptr;
  // Whether the automatic choice gives this host the run ahead of the
  // automatic order, for what it alone does well here (the Wayland host on
  // a Wayland session, for a resident or full-screen run). Null: never.
  bool (*takes_over)(const PlatformOptions& options) = nullptr;
  // The host's own options; giving one asks for the host. reset_options
  // puts the host's values back to their defaults before a parse.
  std::span<const OptionEntry> options{};
  void (*reset_options)() = nullptr;
  // Whether "/?" is left to the program on this host, whose screen is the
  // record of the run (the headless dumps). Elsewhere the usage text goes
  // straight to standard output before any host opens, so it needs neither
  // a display nor a terminal.
  bool usage_on_screen = false;
  // The resident layer that serves resident mode on this host (the name of
  // a ResidentLayerEntry); a layer this build lacks means resident mode
  // cannot install. Empty: the host cannot pop up, and "/T" is refused
  // before it opens.
  const char* resident_layer = "";
  // Its clock moves only as the program polls and waits (headless): a
  // recording may hold the program up rather than lose a frame.
  bool virtual_clock = false;
  // Draws into a window another program owns (hack mode): chosen for -root
  // and -window-id, and the program then runs without keys, menus or saves.
  bool draws_into_foreign_window = false;
};

// What a host runs with: the part that needs the host's libraries.
struct HostCode {
  // Whether automatic choice should take it here (a desktop to open a
  // window on, say). Null: always.
  bool (*usable_here)() = nullptr;
  // Makes the host; null with a one-line reason when it cannot.
  std::unique_ptr<machine::Host> (*make)(const PlatformOptions& options,
                                         std::string& error) = nullptr;
};

struct ResidentLayerEntry {
  const char* name = "";
  // Whether the layer serves the desktop here (its session, its display);
  // null: wherever its host runs. Where it does not, "/T" is refused with
  // not_here before the host opens.
  bool (*serves_here)() = nullptr;
  const char* not_here = "";
  // --pop-up: asks the copy resident on this desktop to pop up now; 0 when
  // it was asked, else 1 with a line on standard error. Null: not offered.
  int (*pop_up)(int number) = nullptr;
};

struct ResidentLayerCode {
  machine::ResidentLayerFactory make = nullptr;
};

// The generated table, in the order the build lists the folders: each
// plug-in with its code, or where the code is: a host's folder (its module
// host-FOLDER.so holds glw_host_code_FOLDER), a layer's module file (a name
// without ".so", holding glw_resident_layer_code_NAME).
struct HostSlot {
  const HostEntry* entry = nullptr;
  const HostCode* code = nullptr;
  const char* module = nullptr;
};
struct ResidentLayerSlot {
  const ResidentLayerEntry* entry = nullptr;
  const ResidentLayerCode* code = nullptr;
  const char* module = nullptr;
};

std::span<const HostSlot> HostSlots();
std::span<const ResidentLayerSlot> ResidentLayerSlots();
// Their entries, in table order.
std::span<const HostEntry* const> Hosts();
std::span<const ResidentLayerEntry* const> ResidentLayers();

// The folder of modules next to the program in a build tree (a copy of the
// program taken with that folder finds them too). An installed program
// looks in the library folder its installation put them in, relative to
// its own folder.
inline constexpr const char* kBuildModuleFolder = "glimweft-modules";

// A symbol of the module (a file name without ".so"), the module opened
// first if need be (once for the whole run); null with a one-line reason.
// Hosts open parts of their own this way.
void* OpenModuleSymbol(const std::string& module, const std::string& symbol, std::string& error);
// The host's code, its module opened if need be; null with a one-line
// reason when the module cannot be opened.
const HostCode* CodeOf(const HostEntry& host, std::string& error);
// Makes the host (CodeOf's make); null with a one-line reason.
std::unique_ptr<machine::Host> MakeHost(const HostEntry& host, const PlatformOptions& options,
                                        std::string& error);

const HostEntry* FindHost(std::string_view name);
// The host the options ask for, or the first usable one in automatic order;
// for hack mode the host that draws into a foreign window.
const HostEntry* ChooseHost(const PlatformOptions& options);
// --pop-up: asks the copy resident on this desktop to pop up, through the
// first layer that serves the desktop; the exit status.
int PopUpResidentCopy(int number);
// Why the host's resident layer cannot serve the desktop here; empty when
// it can (or the build lacks it: installing then fails).
std::string ResidentLayerRefusal(const HostEntry& host);
// The factory of the host's resident layer; null when this build lacks it.
// A layer in a module is opened when resident mode first needs it.
machine::ResidentLayerFactory ResidentLayerFor(const HostEntry& host);
// The hosts' names separated by blanks, in table order.
std::string HostNames();

}  // namespace glw::hosts
