// Making the terminal host: checks that there is a terminal large enough
// to show something of the text screen and reads its description (colours, the sequences its keys
// send, how to reset it) without sending it anything.
#include <curses.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/text.h"
#include "hosts/registry.h"
#include "hosts/terminal/terminal_host.h"

// Last: its capability macros (lines, columns ...) would rename our fields.
#include <term.h>

namespace glw::hosts::terminal {

namespace {

// A terminfo string without its padding marks ("$<5>"), or empty.
std::string Capability(const char* name) {
  char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return "";
  std::string text;
  for (const char* at = value; *at != '\0'; ++at) {
    if (at[0] == '$' && at[1] == '<') {
      const char* end = at;
      while (*end != '\0' && *end != '>') ++end;
      if (*end == '>') {
        at = end;
        continue;
      }
    }
    text += *at;
  }
  return text;
}

void ReadKeys(TerminalDescription& description) {
  struct Named {
    const char* capability;
    machine::KeyText key;
  };
  const Named named[] = {
      {"kf1", machine::KeyText::Extended(scan::kF1)},
      {"kf2", machine::KeyText::Extended(scan::kF1 + 1)},
      {"kf3", machine::KeyText::Extended(scan::kF1 + 2)},
      {"kf4", machine::KeyText::Extended(scan::kF1 + 3)},
      {"kf5", machine::KeyText::Extended(scan::kF1 + 4)},
      {"kf6", machine::KeyText::Extended(scan::kF1 + 5)},
      {"kf7", machine::KeyText::Extended(scan::kF1 + 6)},
      {"kf8", machine::KeyText::Extended(scan::kF1 + 7)},
      {"kf9", machine::KeyText::Extended(scan::kF1 + 8)},
      {"kf10", machine::KeyText::Extended(scan::kF1 + 9)},
      {"kf11", machine::KeyText::Extended(scan::kF11)},
      {"kf12", machine::KeyText::Extended(scan::kF12)},
      {"kcuu1", machine::KeyText::Extended(scan::kUp)},
      {"kcud1", machine::KeyText::Extended(scan::kDown)},
      {"kcub1", machine::KeyText::Extended(scan::kLeft)},
      {"kcuf1", machine::KeyText::Extended(scan::kRight)},
      {"khome", machine::KeyText::Extended(scan::kHome)},
      {"kend", machine::KeyText::Extended(scan::kEnd)},
      {"kpp", machine::KeyText::Extended(scan::kPgUp)},
      {"knp", machine::KeyText::Extended(scan::kPgDn)},
      {"kich1", machine::KeyText::Extended(scan::kIns)},
      {"kdch1", machine::KeyText::Extended(scan::kDel)},
      {"kcbt", machine::KeyText::Extended(scan::kShiftTab)},
      {"kent", machine::KeyText::Char('\r')},
  };
  for (const Named& n : named) {
    std::string bytes = Capability(n.capability);
    // Only sequences that start with Esc need telling apart from typing.
    if (bytes.size() >= 2 && bytes[0] == '\x1b') description.keys.push_back({bytes, n.key});
  }
}

void ReadReset(TerminalDescription& description) {
  // Cancel any sequence cut off half-way, then plain text, cursor shown,
  // keypad back to normal, and out of the alternate screen.
  std::string reset = "\x18";
  std::string plain = Capability("sgr0");
  std::string cursor = Capability("cnorm");
  std::string keypad_off = Capability("rmkx");
  std::string alternate = Capability("rmcup");
  reset += plain.empty() ? "\x1b[m" : plain;
  reset += cursor.empty() ? "\x1b[?25h" : cursor;
  reset += keypad_off.empty() ? "\x1b>" : keypad_off;
  reset += alternate.empty() ? "\x1b[?1049l" : alternate;
  description.reset_sequence = reset;
}

}  // namespace

namespace {

std::unique_ptr<machine::Host> MakeTerminalHost(const PlatformOptions& options,
                                                std::string& error) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    error = "the terminal display needs a terminal on standard input and output";
    return nullptr;
  }
  // Refusals of the terminal itself end the run here, with one line and
  // status 2, before anything is sent to it.
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') {
    std::fputs("GLIMWEFT(tm) needs to know the terminal's type, and TERM is not set.\n", stderr);
    std::exit(2);
  }
  int status = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &status) != OK) {
    error = "the terminal type \"" + ShortForMessage(term) + "\" is not known here";
    return nullptr;
  }
  // Without cursor addressing every screen would smear onto one line.
  if (Capability("cup").empty()) {
    del_curterm(cur_term);
    std::fprintf(stderr,
                 "GLIMWEFT(tm) needs a terminal that can place the cursor; \"%s\" cannot.\n", term);
    std::exit(2);
  }
  TerminalDescription description;
  int colors = tigetnum("colors");
  description.colors = colors >= 8 ? colors : 0;
  ReadKeys(description);
  ReadReset(description);
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    description.width = size.ws_col;
    description.height = size.ws_row;
  } else {
    description.width = tigetnum("cols");
    description.height = tigetnum("lines");
  }
  del_curterm(cur_term);
  if (description.width < kSmallestTerminal.width ||
      description.height < kSmallestTerminal.height) {
    error = "GLIMWEFT(tm) needs a terminal of at least " + std::to_string(kSmallestTerminal.width) +
            " x " + std::to_string(kSmallestTerminal.height) + "; this one is " +
            std::to_string(std::max(description.width, 0)) + " x " +
            std::to_string(std::max(description.height, 0)) + ".";
    return nullptr;
  }
  return std::make_unique<TerminalHost>(options, std::move(description));
}

}  // namespace

extern "C" const HostCode glw_host_code_terminal{.make = MakeTerminalHost};

}  // namespace glw::hosts::terminal
