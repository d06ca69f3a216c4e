#include "hosts/recording/recording_backend.h"

#include <csignal>

#include "machine/screen.h"

namespace glw::platform {
namespace {

volatile std::sig_atomic_t g_quit_signal = 0;

void NoteQuitSignal(int) {
  g_quit_signal = 1;
}

// A backend that leaves SIGINT, SIGTERM and SIGHUP at their defaults (the
// headless one) would lose the recording's end to them: the first one asks
// the program to end through its normal path instead; a second ends it at
// once, the file still complete up to the frame before.
void CatchQuitSignals() {
  for (int number : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction found {};
    if (sigaction(number, nullptr, &found) != 0 || found.sa_handler != SIG_DFL) continue;
    struct sigaction action {};
    action.sa_handler = NoteQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    sigaction(number, &action, nullptr);
  }
}

// A clock that went back (a real one set back) moves no frame.
constexpr int64_t kLongestStep = kMicrosPerDay / 2;

}  // namespace

std::unique_ptr<Recorder> StartRecording(const std::string& path, int frames_per_second,
                                         std::string& error) {
  auto recorder = std::make_unique<Recorder>(frames_per_second);
  if (!recorder->Open(path, error)) return nullptr;
  return recorder;
}

RecordingBackend::RecordingBackend(std::unique_ptr<Backend> inner,
                                   std::unique_ptr<Recorder> recorder, int frames_per_second)
    : inner_(std::move(inner)),
      recorder_(std::move(recorder)),
      fps_(frames_per_second),
      last_clock_(inner_->TimeOfDayMicros()) {
  CatchQuitSignals();
}

int64_t RecordingBackend::Period() {
  const int64_t now = inner_->TimeOfDayMicros();
  int64_t step = (now - last_clock_ + kMicrosPerDay) % kMicrosPerDay;  // across midnight too
  last_clock_ = now;
  if (step < kLongestStep) elapsed_ += step;
  return elapsed_ * fps_ / 1'000'000;
}

bool RecordingBackend::PollKeyText(KeyText& key) {
  const bool got = inner_->PollKeyText(key);
  const int64_t period = Period();
  if (period >= next_period_ && !finished_) {
    recorder_->Capture(g_screen, period);
    next_period_ = period + 1;
  }
  return got;
}

void RecordingBackend::ResidentDetach() {
  recorder_->Pause();
  inner_->ResidentDetach();
}

bool RecordingBackend::QuitSignalled() {
  return g_quit_signal != 0 || inner_->QuitSignalled();
}

void RecordingBackend::Shutdown() {
  if (!finished_) {
    finished_ = true;
    recorder_->Finish(g_screen, Period());
  }
  inner_->Shutdown();
}

}  // namespace glw::platform
