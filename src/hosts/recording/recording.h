// --record as the program's entry point sees it. The recording's file is
// made before any host opens, so that a path that cannot be written ends the
// run before anything is drawn; once the host is made, the
// recording wraps it. Nothing here needs giflib or threads: a build that
// cannot record (the web page) keeps the same entry point, and there
// StartRecording says so.
#pragma once

#include <memory>
#include <string>

#include "machine/host.h"

namespace glw::hosts::recording {

class Recording {
 public:
  virtual ~Recording() = default;
  // The run did not start: the file is removed.
  virtual void Discard() = 0;
  // The host, recorded on its clock (virtual: every frame is kept).
  virtual std::unique_ptr<machine::Host> Record(std::unique_ptr<machine::Host> host,
                                                bool virtual_clock) = 0;
};

// Creates the recording's file; null with a one-line message when it cannot
// be written (or, without force, would replace a file that is not a GIF),
// or when this build cannot record.
std::unique_ptr<Recording> StartRecording(const std::string& path, int frames_per_second,
                                          bool force, std::string& error);

}  // namespace glw::hosts::recording
