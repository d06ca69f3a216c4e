#include "hosts/recording/recording_host.h"

#include <cstdio>
#include <cstdlib>

#include "hosts/recording/recording.h"
#include "hosts/services/quit_signals.h"
#include "machine/screen.h"

namespace glw::hosts::recording {
namespace {

// A clock that went back (a real one set back) moves no frame.
constexpr int64_t kLongestStep = machine::kMicrosPerDay / 2;

// The GIF's file, made, waiting for the host.
class GifRecording final : public Recording {
 public:
  explicit GifRecording(int frames_per_second)
      : recorder_(std::make_unique<Recorder>(frames_per_second)), fps_(frames_per_second) {}
  bool Open(const std::string& path, bool force, std::string& error) {
    return recorder_->Open(path, force, error);
  }
  void Discard() override { recorder_->Discard(); }
  std::unique_ptr<machine::Host> Record(std::unique_ptr<machine::Host> host,
                                        bool virtual_clock) override {
    return std::make_unique<RecordingHost>(std::move(host), std::move(recorder_), fps_,
                                           virtual_clock);
  }

 private:
  std::unique_ptr<Recorder> recorder_;
  const int fps_;
};

}  // namespace

std::unique_ptr<Recording> StartRecording(const std::string& path, int frames_per_second,
                                          bool force, std::string& error) {
  auto recording = std::make_unique<GifRecording>(frames_per_second);
  if (!recording->Open(path, force, error)) return nullptr;
  return recording;
}

RecordingHost::RecordingHost(std::unique_ptr<machine::Host> inner,
                             std::unique_ptr<Recorder> recorder, int frames_per_second,
                             bool virtual_clock)
    : inner_(std::move(inner)),
      recorder_(std::move(recorder)),
      fps_(frames_per_second),
      virtual_clock_(virtual_clock),
      last_clock_(inner_->TimeOfDayMicros()) {
  // A host that leaves the quit signals at their defaults (the headless
  // one) would lose the recording's end to them; caught, the first one ends
  // the run through its normal path, and the last frame is written.
  InstallQuitSignals();
}

int64_t RecordingHost::Period() {
  const int64_t now = inner_->TimeOfDayMicros();
  int64_t step =
      (now - last_clock_ + machine::kMicrosPerDay) % machine::kMicrosPerDay;  // across midnight too
  last_clock_ = now;
  if (step < kLongestStep) elapsed_ += step;
  return elapsed_ * fps_ / 1'000'000;
}

bool RecordingHost::PollKeyText(machine::KeyText& key) {
  const bool got = inner_->PollKeyText(key);
  const int64_t period = Period();
  if (period >= next_period_ && !finished_ &&
      recorder_->Capture(machine::g_screen, period, virtual_clock_)) {
    next_period_ = period + 1;
  }
  return got;
}

void RecordingHost::ResidentDetach() {
  recorder_->Pause();
  inner_->ResidentDetach();
}

bool RecordingHost::QuitSignalled() {
  return QuitSignalArrived() || inner_->QuitSignalled();
}

void RecordingHost::Shutdown() {
  if (!finished_) {
    finished_ = true;
    recorder_->Finish(machine::g_screen, Period());
  }
  inner_->Shutdown();
  // As with a dump that cannot be written: the run fails, whatever its
  // status would have been.
  if (recorder_->Failed()) {
    std::fflush(stdout);
    std::_Exit(1);
  }
}

}  // namespace glw::hosts::recording
