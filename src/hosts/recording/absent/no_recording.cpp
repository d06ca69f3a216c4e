// A build without the recording (the web page, which has neither giflib
// nor threads): --record is refused before anything starts.
#include "hosts/recording/recording.h"

namespace glw::hosts::recording {

std::unique_ptr<Recording> StartRecording(const std::string&, int, bool, std::string& error) {
  error = "this build cannot record (--record)";
  return nullptr;
}

}  // namespace glw::hosts::recording
