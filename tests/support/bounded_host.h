// A headless host for runs that must end on their own inside the test or
// fuzzer process: its virtual clock never reaches a limit (reaching one would
// end the process), and after a budget of pattern steps or key polls it
// reports a quit request, which every dialog and the run loop obey by
// leaving through their normal path.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "hosts/headless/headless_host.h"

namespace glw::test {

class BoundedHost : public hosts::headless::HeadlessHost {
 public:
  BoundedHost(hosts::headless::HeadlessOptions options, int64_t step_budget, int64_t poll_budget)
      : HeadlessHost(Unlimited(options)), step_budget_(step_budget), poll_budget_(poll_budget) {}

  bool PollKeyText(machine::KeyText& key) override {
    if (++polls_ >= poll_budget_) quit_ = true;
    return HeadlessHost::PollKeyText(key);
  }
  void PatternStepDone() override {
    ++steps_done_;
    if (on_step_) on_step_(steps_done_);
    if (steps_done_ >= step_budget_) quit_ = true;
  }
  bool QuitSignalled() override { return quit_; }

  int64_t StepsDone() const { return steps_done_; }
  int64_t Polls() const { return polls_; }
  // Called after every pattern step with the count of steps so far.
  void OnStep(std::function<void(int64_t)> callback) { on_step_ = std::move(callback); }
  // Lets the next dialog or run loop go on again after a quit request.
  void ClearQuit(int64_t more_steps, int64_t more_polls) {
    quit_ = false;
    step_budget_ = steps_done_ + more_steps;
    poll_budget_ = polls_ + more_polls;
  }

 private:
  static hosts::headless::HeadlessOptions Unlimited(hosts::headless::HeadlessOptions options) {
    options.steps.reset();
    options.limit_seconds = 1e12;  // never reached: the budgets end the run
    options.dump_cells.clear();
    options.dump_pixels.clear();
    options.snapshot.clear();
    return options;
  }

  int64_t step_budget_;
  int64_t poll_budget_;
  int64_t steps_done_ = 0;
  int64_t polls_ = 0;
  bool quit_ = false;
  std::function<void(int64_t)> on_step_;
};

// Installs a fresh bounded host and returns it (owned by the platform).
inline BoundedHost& InstallBoundedHost(const hosts::headless::HeadlessOptions& options,
                                       int64_t step_budget, int64_t poll_budget) {
  auto host = std::make_unique<BoundedHost>(options, step_budget, poll_budget);
  BoundedHost& installed = *host;
  machine::InstallHost(std::move(host));
  return installed;
}

}  // namespace glw::test
