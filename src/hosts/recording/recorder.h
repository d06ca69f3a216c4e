// A recording of the screen as an animated GIF at a fixed frame rate. The
// drawing thread only copies the screen model at a frame time; a thread of
// the recorder's own draws and encodes it, so that recording does not take
// the run's time. Frame k covers the k-th frame period since the start;
// periods without a capture lengthen the frame before.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "hosts/picture/indexed_picture.h"
#include "hosts/recording/gif_stream.h"
#include "machine/screen.h"

namespace glw::hosts::recording {

class Recorder {
 public:
  explicit Recorder(int frames_per_second) : fps_(frames_per_second) {}
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;
  ~Recorder();

  // Creates the file; false with a one-line message.
  bool Open(const std::string& path, bool force, std::string& error);
  // Removes the file of a run that could not start.
  void Discard();

  // The screen as it is at the start of frame period `period` (later than
  // the last capture's). With the encoder behind, waits for it, or returns
  // false at once without the frame.
  bool Capture(const machine::ScreenState& screen, int64_t period, bool may_wait);
  // The screen at the end of the run, in the period it ends in: the last
  // frame. The file is complete, closed and in place on return; after a
  // failed write the named file is left as it was.
  void Finish(const machine::ScreenState& screen, int64_t period);
  // Whether a write failed (the message is out): the recording is incomplete.
  bool Failed() const { return failed_; }
  // Before the process forks: everything captured is encoded and the thread
  // ends (a forked copy has no threads); the next capture starts it again.
  void Pause();

 private:
  struct Shot {
    std::unique_ptr<machine::ScreenState> screen;
    int64_t period;
  };
  void Encode();
  void Take(Shot& shot);
  void WritePending(int64_t next_period);
  int64_t Centis(int64_t period) const { return (period * 100 + fps_ / 2) / fps_; }
  void StopThread();

  const int fps_;
  GifStream stream_;
  std::atomic<bool> failed_ = false;  // a write failed: the rest is dropped
  // Shared with the encoding thread.
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Shot> queue_;
  bool stopping_ = false;
  std::thread thread_;
  // The encoding thread's: the frame waiting for its length to be known.
  picture::IndexedPicture pending_, incoming_;
  int64_t pending_period_ = -1;
};

}  // namespace glw::hosts::recording
