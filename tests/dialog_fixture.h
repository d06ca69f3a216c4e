// The fixture of the dialog tests: an in-process headless program in its own
// scratch directory (the options menu saves the settings file), on a display
// chosen the way start-up chooses it, with a probe host that can copy the
// screen while a dialog waits, watch one cell through the waits, and report
// a window close at a given moment.
#pragma once

#include <unistd.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hosts/headless/headless_host.h"
#include "machine/screen.h"
#include "program/control/main_sequence.h"
#include "program/state/shared_state.h"
#include "test_support.h"

namespace glw::test {

class ProbeHost : public hosts::headless::HeadlessHost {
 public:
  using HeadlessHost::HeadlessHost;

  // Copies the screen at the first key poll at or after this virtual time.
  std::optional<int64_t> snapshot_at_micros;
  std::optional<machine::ScreenState> snapshot;
  // Reports a window close from this virtual time on.
  std::optional<int64_t> quit_at_micros;
  // Records the character of this cell whenever it differs at a wait.
  std::optional<std::pair<int, int>> watched_cell;
  struct Sample {
    int64_t at_micros;
    uint8_t ch;
  };
  std::vector<Sample> watched;

  bool PollKeyText(machine::KeyText& key) override {
    if (snapshot_at_micros && !snapshot && ElapsedMicros() >= *snapshot_at_micros) {
      snapshot = machine::g_screen;
    }
    return HeadlessHost::PollKeyText(key);
  }
  void Wait(int64_t micros) override {
    if (watched_cell) {
      uint8_t ch = machine::CellAt(watched_cell->first, watched_cell->second).ch;
      if (watched.empty() || watched.back().ch != ch) watched.push_back({ElapsedMicros(), ch});
    }
    HeadlessHost::Wait(micros);
  }
  bool QuitSignalled() override { return quit_at_micros && ElapsedMicros() >= *quit_at_micros; }
};

enum class Display { kMonochrome, kColor, kVga };

class DialogTest : public ScratchDirTest {
 protected:
  void SetUp() override {
    ScratchDirTest::SetUp();
    Start("");
  }

  // A fresh program with every module reset, keys scripted, display set up
  // as start-up does it ("/B", "/MONTYPE=3", or the detected VGA display).
  void Start(const std::string& keys, Display display = Display::kColor,
             int64_t start_micros = 12LL * 3600 * 1'000'000) {
    hosts::headless::HeadlessOptions options = WithKeys(keys);
    options.start_time_micros = start_micros;
    options.date = {12, 25, 1999};
    ResetProgramState();
    auto host = std::make_unique<ProbeHost>(options);
    probe_ = host.get();
    machine::InstallHost(std::move(host));
    g_shared.CommandLine = display == Display::kMonochrome ? "/B"
                           : display == Display::kColor    ? "/MONTYPE=3"
                                                           : "";
    SetUpDisplay();
  }

  ProbeHost& Probe() { return *probe_; }
  const std::string& Dir() const { return dir_; }

  // The tones sounded so far, as (hz, ticks).
  std::vector<std::pair<int, int>> Tones() const {
    std::vector<std::pair<int, int>> tones;
    for (const hosts::headless::ToneRecord& t : probe_->Tones()) tones.emplace_back(t.hz, t.ticks);
    return tones;
  }

  // Row of a copied screen as code page 437 bytes.
  static std::string RowOf(const machine::ScreenState& screen, int row) {
    std::string text;
    for (int col = 1; col <= machine::kColumns; ++col) {
      text += static_cast<char>(screen.cells[(row - 1) * machine::kColumns + col - 1].ch);
    }
    return text;
  }
  static std::string DumpOf(const machine::ScreenState& screen) {
    std::string text;
    for (int row = 1; row <= screen.rows; ++row) text += RowOf(screen, row) + "\n";
    return text;
  }

 private:
  ProbeHost* probe_ = nullptr;
};

// An 80-column row of blanks with texts placed at 1-based columns.
inline std::string Row(std::initializer_list<std::pair<int, std::string>> pieces) {
  std::string row(80, ' ');
  for (const auto& [column, text] : pieces) row.replace(column - 1, text.size(), text);
  return row;
}

// The text as a string of one repeated code page 437 character.
inline std::string Repeat(int count, int code) {
  return std::string(static_cast<size_t>(count), static_cast<char>(code));
}

}  // namespace glw::test
