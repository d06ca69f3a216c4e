// What --record costs per frame. The drawing thread pays for a copy of the
// screen model (Capture); the recorder's own thread pays for drawing the
// picture, finding the rectangle that changed and compressing it with giflib
// (EncodeFrame), here at 10 frames a second: 25 run-loop turns of the
// pattern on the virtual clock at the default pace between frames.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench_setup.h"
#include "hosts/picture/indexed_picture.h"
#include "hosts/recording/gif_stream.h"
#include "machine/screen.h"
#include "program/control/run_loop.h"
#include "program/display/catalogue.h"
#include "program/state/shared_state.h"

namespace glw::bench {
namespace {

void BM_RecordingCapture(benchmark::State& state) {
  StartHeadless("/MONTYPE=7");
  for (auto _ : state) {
    auto copy = std::make_unique<machine::ScreenState>(machine::g_screen);
    benchmark::DoNotOptimize(copy.get());
  }
}
BENCHMARK(BM_RecordingCapture);

void EncodeFrames(benchmark::State& state, const std::string& command_line) {
  StartHeadless(command_line, static_cast<int>(state.range(0)));
  g_shared.RestartPattern = -1;
  g_run_loop.NextWipe = 0;
  hosts::recording::GifStream stream;
  std::string error;
  if (!stream.Open("/dev/null", false, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  hosts::picture::IndexedPicture picture;
  for (auto _ : state) {
    state.PauseTiming();
    for (int turn = 0; turn < 25; ++turn) {
      RunLoopTurn();
      g_shared.RestartPattern = 0;
    }
    state.ResumeTiming();
    hosts::picture::RenderIndexedPicture(machine::g_screen, picture);
    if (!stream.Add(picture, 10, error)) state.SkipWithError(error.c_str());
  }
  state.counters["bytes_per_frame"] = benchmark::Counter(
      static_cast<double>(stream.BytesWritten()) / static_cast<double>(state.iterations()));
  state.SetLabel(kPatterns[static_cast<size_t>(state.range(0) - 1)].name);
}

void BM_RecordingEncodeFrameGraphicsScreen(benchmark::State& state) {
  EncodeFrames(state, "/MONTYPE=7");
}
BENCHMARK(BM_RecordingEncodeFrameGraphicsScreen)->DenseRange(1, kPatternCount);

void BM_RecordingEncodeFrameTextScreen(benchmark::State& state) {
  EncodeFrames(state, "/MONTYPE=3");
}
BENCHMARK(BM_RecordingEncodeFrameTextScreen)->Arg(1);

}  // namespace
}  // namespace glw::bench
