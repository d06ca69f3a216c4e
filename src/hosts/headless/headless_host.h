// The headless host: the in-memory screen, a virtual clock that only
// key polls and waits move, a scripted keyboard and a silent speaker that
// keeps a log. Runs are reproducible from their start time.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "hosts/headless/headless_options.h"
#include "hosts/headless/key_script.h"
#include "hosts/services/key_queue.h"
#include "machine/host.h"

namespace glw::hosts::headless {

struct ToneRecord {
  int hz;
  int ticks;
  int64_t at_micros;  // virtual time since start
};

class HeadlessHost : public machine::Host {
 public:
  explicit HeadlessHost(const HeadlessOptions& options);

  int DetectMonitor() override { return 7; }
  int TextRows() override { return 25; }
  int TextVideoMode() override { return 3; }
  int64_t TimeOfDayMicros() override;
  machine::CalendarDate Today() override { return date_; }
  bool PollKeyText(machine::KeyText& key) override;
  void Wait(int64_t micros) override;
  void ToneOn(int hz, int ticks) override { tones_.push_back({hz, ticks, elapsed_}); }
  void PatternStepDone() override;
  void Shutdown() override;

  // For tests and the simulated resident layer.
  int64_t ElapsedMicros() const { return elapsed_; }
  int64_t PatternSteps() const { return steps_; }
  const std::vector<ToneRecord>& Tones() const { return tones_; }
  // The simulated resident layer's view of the script. Keys still queued
  // when the program pops down were typed while it was popped up: the
  // desktop gets them, up to and including the first hot key, which pops the
  // program up again at once (returns true).
  bool DropQueuedKeysThroughHotKey(const machine::KeyText& hot_key);
  // Whether the hot key is still ahead in the script.
  bool HotKeyAhead(const machine::KeyText& hot_key) const;
  // The next script item that no poll has taken, or null.
  const ScriptItem* PendingScriptItem() const;
  // Takes that item away from the program: the clock moves on to its due
  // time, a key goes to the desktop, `dump` writes the dumps, `end` ends.
  void TakePendingScriptItem();
  // Moves the clock forward to the elapsed time (never back).
  void AdvanceTo(int64_t elapsed_micros) { Advance(elapsed_micros - elapsed_); }
  // Ends the run as the script's `end` does: the dumps are written now,
  // whatever an earlier `dump` wrote.
  [[noreturn]] void EndRun();

 private:
  void Advance(int64_t micros);
  void WriteDumps();
  // A scripted `dump`: the files keep this picture unless `end` or --steps
  // writes them again.
  void ScriptedDump();

  HeadlessOptions options_;
  machine::CalendarDate date_;
  int64_t start_micros_;
  int64_t elapsed_ = 0;
  int64_t pace_micros_;
  int64_t limit_micros_;
  int64_t steps_ = 0;
  std::vector<ScriptItem> script_;
  size_t next_ = 0;  // first script item not yet queued or acted on
  KeyQueue queue_;
  std::vector<ToneRecord> tones_;
  bool dumped_ = false;
  bool scripted_dump_ = false;  // a `dump` has written the files
};

// The installed host as the headless one, or null.
HeadlessHost* TheHeadlessHost();

}  // namespace glw::hosts::headless
