// The resident layer simulated on the headless host: nothing forks, and
// a wait for a pop-up moves the virtual clock to whichever comes first, the
// next scripted hot key or the tick at which the idle count reaches the
// time-out. Keys that fall due meanwhile belong to the interrupted desktop:
// they never reach the program, and each one restarts the idle count.
#include "hosts/headless/headless_resident.h"

#include <optional>

#include "hosts/headless/headless_host.h"
#include "machine/clock.h"
#include "machine/host.h"
#include "machine/resident.h"
#include "machine/resident_layer.h"

namespace glw::hosts::headless {
namespace {

using machine::KeyText;

// The key text of an Alt-letter hot key; anything else is never scripted.
std::optional<KeyText> ScriptedHotKey(int16_t scan, int16_t mask) {
  if (mask != 8 || scan <= 0 || scan > 255) return std::nullopt;
  return KeyText::Extended(static_cast<uint8_t>(scan));
}

// The elapsed time at which the idle count, started at idle_from, reaches
// the time-out: the timeout-th tick boundary after that moment. A key that
// falls exactly on a boundary comes after that tick. The ticks belong to the
// time of day, so at midnight they start again from tick 0, which falls at
// midnight itself; a time-out (at most 65535 ticks) spans midnight at most once.
int64_t IdleDeadline(HeadlessHost& host, int64_t idle_from, uint16_t timeout_ticks) {
  int64_t time_of_day =
      (host.TimeOfDayMicros() - (host.ElapsedMicros() - idle_from)) % machine::kMicrosPerDay;
  if (time_of_day < 0) time_of_day += machine::kMicrosPerDay;
  return idle_from + machine::MicrosUntilTick(time_of_day, timeout_ticks);
}

class HeadlessResidentLayer : public machine::ResidentLayer {
 public:
  int16_t FindResidentCopy(int /*number*/) override { return 0; }

  int16_t Install(int /*number*/, int16_t scan, int16_t mask) override {
    hot_key_ = ScriptedHotKey(scan, mask);
    return 0;
  }

  int16_t WaitForPopUp(uint16_t timeout_ticks, bool /*mouse_counts*/) override {
    HeadlessHost& host = *TheHeadlessHost();
    const KeyText never{};
    const KeyText& hot_key = hot_key_ ? *hot_key_ : never;
    if (hot_key_ && host.DropQueuedKeysThroughHotKey(hot_key)) return machine::kPopUpHotKey;
    // Nothing could ever pop the program up again: the run is over.
    if (timeout_ticks == 0 && !(hot_key_ && host.HotKeyAhead(hot_key))) host.EndRun();
    int64_t idle_from = host.ElapsedMicros();
    for (;;) {
      const ScriptItem* item = host.PendingScriptItem();
      std::optional<int64_t> deadline;
      if (timeout_ticks != 0) deadline = IdleDeadline(host, idle_from, timeout_ticks);
      if (deadline && (!item || *deadline <= item->due_micros)) {
        host.AdvanceTo(*deadline);
        return machine::kPopUpIdle;
      }
      if (!item) host.EndRun();  // cannot happen: a hot key was ahead
      bool key = item->kind == ScriptItem::Kind::kKey;
      bool hot = key && hot_key_ && item->key == hot_key;
      host.TakePendingScriptItem();
      if (hot) return machine::kPopUpHotKey;
      if (key) idle_from = host.ElapsedMicros();
    }
  }

  void PopDown() override {}

  int16_t Unload() override { machine::ExitProgram(0); }

 private:
  std::optional<KeyText> hot_key_;
};

}  // namespace

std::unique_ptr<machine::ResidentLayer> MakeHeadlessResidentLayer() {
  return std::make_unique<HeadlessResidentLayer>();
}

}  // namespace glw::hosts::headless
