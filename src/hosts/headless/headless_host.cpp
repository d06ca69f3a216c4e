#include "hosts/headless/headless_host.h"

#include <cmath>
#include <cstdio>

#include "hosts/headless/dumps.h"
#include "hosts/services/host_clock.h"
#include "machine/screen.h"

namespace glw::hosts::headless {

HeadlessHost::HeadlessHost(const HeadlessOptions& options)
    : options_(options),
      date_(options.date),
      start_micros_(options.start_time_micros),
      pace_micros_(PacePeriodMicros(options.pace > 0 ? options.pace : HeadlessOptions{}.pace)),
      limit_micros_(std::llround(options.limit_seconds * 1e6)),
      script_(options.key_script) {
  machine::ResetScreen(TextRows(), TextVideoMode());
}

int64_t HeadlessHost::TimeOfDayMicros() {
  return (start_micros_ + elapsed_) % machine::kMicrosPerDay;
}

void HeadlessHost::Advance(int64_t micros) {
  if (micros <= 0) return;
  elapsed_ += micros;
  if (elapsed_ >= limit_micros_) machine::ExitProgram(3);
}

void HeadlessHost::Wait(int64_t micros) {
  Advance(micros);
}

bool HeadlessHost::PollKeyText(machine::KeyText& key) {
  Advance(pace_micros_);
  while (next_ < script_.size() && script_[next_].due_micros <= elapsed_) {
    const ScriptItem& item = script_[next_];
    if (item.kind == ScriptItem::Kind::kKey) {
      // The script's typist waits while the queue is full: no key is lost.
      if (queue_.Full()) break;
      queue_.Push(item.key);
      ++next_;
      continue;
    }
    if (!queue_.Empty()) break;  // acts once every key before it has been taken
    ++next_;
    if (item.kind == ScriptItem::Kind::kEnd) EndRun();
    ScriptedDump();
  }
  return queue_.Pop(key);
}

void HeadlessHost::PatternStepDone() {
  ++steps_;
  if (options_.steps && steps_ >= *options_.steps) EndRun();
}

bool HeadlessHost::DropQueuedKeysThroughHotKey(const machine::KeyText& hot_key) {
  machine::KeyText key;
  while (queue_.Pop(key)) {
    if (key == hot_key) return true;
  }
  return false;
}

bool HeadlessHost::HotKeyAhead(const machine::KeyText& hot_key) const {
  for (size_t i = next_; i < script_.size(); ++i) {
    if (script_[i].kind == ScriptItem::Kind::kKey && script_[i].key == hot_key) return true;
  }
  return false;
}

const ScriptItem* HeadlessHost::PendingScriptItem() const {
  return next_ < script_.size() ? &script_[next_] : nullptr;
}

void HeadlessHost::TakePendingScriptItem() {
  if (next_ >= script_.size()) return;
  const ScriptItem item = script_[next_++];
  AdvanceTo(item.due_micros);
  if (item.kind == ScriptItem::Kind::kEnd) EndRun();
  if (item.kind == ScriptItem::Kind::kDump) ScriptedDump();
}

void HeadlessHost::WriteDumps() {
  std::string error;
  bool ok = (options_.dump_cells.empty() ||
             WriteCellDump(options_.dump_cells, TimeOfDayMicros(), error)) &&
            (options_.dump_pixels.empty() || WritePixelDump(options_.dump_pixels, error)) &&
            (options_.snapshot.empty() || WriteSnapshot(options_.snapshot, options_.force, error));
  if (!ok) {
    machine::WriteErrorLine(error);
    // Out through the normal way, so that whatever wraps this host (a
    // recording) ends too; the dumps are not tried again.
    dumped_ = true;
    machine::ExitProgram(1);
  }
}

void HeadlessHost::ScriptedDump() {
  WriteDumps();
  scripted_dump_ = true;
}

void HeadlessHost::EndRun() {
  dumped_ = true;
  WriteDumps();
  machine::ExitProgram(0);
}

// A run that ends in any other way (on its own, at --limit, by an error)
// writes the dumps only when no scripted `dump` has written them: the files
// then hold the picture the script asked for.
void HeadlessHost::Shutdown() {
  if (dumped_) return;
  dumped_ = true;
  if (!scripted_dump_) WriteDumps();
}

HeadlessHost* TheHeadlessHost() {
  machine::Host* host = &machine::TheHost();
  while (host->Wrapped() != nullptr) host = host->Wrapped();
  return dynamic_cast<HeadlessHost*>(host);
}

}  // namespace glw::hosts::headless
