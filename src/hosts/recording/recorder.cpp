#include "hosts/recording/recorder.h"

#include <algorithm>
#include <utility>

#include "machine/host.h"

namespace glw::hosts::recording {
namespace {

// Captures waiting to be encoded. Headless runs draw far faster than real
// time: there the drawing waits at this depth, so that no frame is lost.
constexpr size_t kMostQueued = 8;

}  // namespace

Recorder::~Recorder() {
  StopThread();
}

bool Recorder::Open(const std::string& path, bool force, std::string& error) {
  return stream_.Open(path, force, error);
}

void Recorder::Discard() {
  StopThread();
  stream_.Discard();
}

bool Recorder::Capture(const machine::ScreenState& screen, int64_t period, bool may_wait) {
  if (failed_) return true;
  std::unique_lock lock(mutex_);
  if (!thread_.joinable()) {
    stopping_ = false;
    thread_ = std::thread([this] { Encode(); });
  }
  if (queue_.size() >= kMostQueued && !may_wait) return false;
  changed_.wait(lock, [&] { return queue_.size() < kMostQueued; });
  queue_.push_back({std::make_unique<machine::ScreenState>(screen), period});
  changed_.notify_all();
  return true;
}

void Recorder::Finish(const machine::ScreenState& screen, int64_t period) {
  StopThread();
  if (failed_) {
    stream_.Discard();
    return;
  }
  Shot last{std::make_unique<machine::ScreenState>(screen), period};
  Take(last);
  WritePending(pending_period_ + 1);
  if (failed_) {
    stream_.Discard();
    return;
  }
  std::string error;
  if (!stream_.Close(error)) {
    machine::WriteErrorLine(error);
    failed_ = true;
  }
}

void Recorder::Pause() {
  StopThread();
}

void Recorder::StopThread() {
  {
    std::lock_guard lock(mutex_);
    if (!thread_.joinable()) return;
    stopping_ = true;
    changed_.notify_all();
  }
  thread_.join();
}

void Recorder::Encode() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
    if (queue_.empty()) return;  // stopping, and everything is encoded
    Shot shot = std::move(queue_.front());
    queue_.pop_front();
    changed_.notify_all();
    lock.unlock();
    Take(shot);
    lock.lock();
  }
}

// A shot in a later period ends the pending frame; one in the same period
// (only the run's last) replaces it.
void Recorder::Take(Shot& shot) {
  picture::RenderIndexedPicture(*shot.screen, incoming_);
  if (pending_period_ >= 0 && shot.period > pending_period_) WritePending(shot.period);
  std::swap(pending_, incoming_);
  pending_period_ = std::max(pending_period_, shot.period);
}

void Recorder::WritePending(int64_t next_period) {
  if (pending_period_ < 0 || failed_) return;
  std::string error;
  const auto delay =
      static_cast<int>(std::min<int64_t>(Centis(next_period) - Centis(pending_period_), 65535));
  if (!stream_.Add(pending_, delay, error)) {
    // The run goes on without its recording; the user hears why once.
    machine::WriteErrorLine(error);
    failed_ = true;
  }
}

}  // namespace glw::hosts::recording
