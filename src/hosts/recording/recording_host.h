// --record: a host that wraps the one the host made, passes every call
// on, and records the screen at each run-loop turn at which a frame is due
// by that host's clock (virtual in headless runs, real elsewhere). The
// run's end, by whatever path, writes the last frame and closes the file.
#pragma once

#include <memory>
#include <string>

#include "hosts/recording/recorder.h"
#include "machine/host.h"

namespace glw::hosts::recording {

class RecordingHost : public machine::Host {
 public:
  // On a virtual clock every frame is kept, the program waiting for the
  // encoder when it is behind; on a real one a frame that finds the encoder
  // behind is taken at a later turn instead.
  RecordingHost(std::unique_ptr<machine::Host> inner, std::unique_ptr<Recorder> recorder,
                int frames_per_second, bool virtual_clock);

  int DetectMonitor() override { return inner_->DetectMonitor(); }
  int TextRows() override { return inner_->TextRows(); }
  int TextVideoMode() override { return inner_->TextVideoMode(); }
  void MonitorTypeChosen(int monitor_type) override { inner_->MonitorTypeChosen(monitor_type); }
  void VideoModeChanged() override { inner_->VideoModeChanged(); }
  int64_t TimeOfDayMicros() override { return inner_->TimeOfDayMicros(); }
  machine::CalendarDate Today() override { return inner_->Today(); }
  uint32_t SeedVariation() override { return inner_->SeedVariation(); }
  bool PollKeyText(machine::KeyText& key) override;
  void Wait(int64_t micros) override { inner_->Wait(micros); }
  void WaitSteps(int64_t first_micros, int64_t step_micros, int steps) override {
    inner_->WaitSteps(first_micros, step_micros, steps);
  }
  void ToneOn(int hz, int ticks) override { inner_->ToneOn(hz, ticks); }
  void ToneOff() override { inner_->ToneOff(); }
  void ResidentDetach() override;
  void ResidentPopUp() override { inner_->ResidentPopUp(); }
  void ResidentPopDown() override { inner_->ResidentPopDown(); }
  void PatternStepDone() override { inner_->PatternStepDone(); }
  void ShellLine(std::string_view line) override { inner_->ShellLine(line); }
  bool QuitSignalled() override;
  void Shutdown() override;
  machine::Host* Wrapped() override { return inner_.get(); }

 private:
  // The frame period the clock is in now.
  int64_t Period();

  std::unique_ptr<machine::Host> inner_;
  std::unique_ptr<Recorder> recorder_;
  const int fps_;
  const bool virtual_clock_;
  int64_t last_clock_;
  int64_t elapsed_ = 0;
  int64_t next_period_ = 0;
  bool finished_ = false;
};

}  // namespace glw::hosts::recording
