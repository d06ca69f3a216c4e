// The scripted keyboard's script: keys, "@S" times, "dump" and "end".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/host.h"

namespace glw::hosts::headless {

struct ScriptItem {
  enum class Kind { kKey, kDump, kEnd };
  Kind kind = Kind::kKey;
  int64_t due_micros = 0;  // virtual time after program start
  machine::KeyText key;
};

// The key text a named key stands for ("Esc", "F1", "Alt-T", "q"), if any.
std::optional<machine::KeyText> NamedKey(std::string_view token);

// Parses a script; on a bad token returns false with a message naming it.
bool ParseKeyScript(std::string_view script, std::vector<ScriptItem>& items, std::string& error);

}  // namespace glw::hosts::headless
