// What presenting a pattern costs a host that shows the picture in pixels:
// per 60 Hz frame at the default pace, the run-loop turns of that frame
// (untimed), then the picture brought up to date and painted at a whole
// scale into a target of that size (timed). The counters say what a display
// would be sent: parts (one request each) and display pixels per frame.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench_setup.h"
#include "hosts/picture/screen_picture.h"
#include "program/control/run_loop.h"
#include "program/display/catalogue.h"

namespace glw::bench {
namespace {

constexpr int kPace = 250;
constexpr int kFramesASecond = 60;

void BM_PresentFrame(benchmark::State& state) {
  const int pattern = static_cast<int>(state.range(0));
  const int scale = static_cast<int>(state.range(1));
  StartHeadless("/MONTYPE=7", pattern, kPace);
  g_shared.RestartPattern = -1;
  g_run_loop.NextWipe = 0;
  const int out_w = 640 * scale, out_h = 480 * scale;
  std::vector<uint32_t> target(static_cast<size_t>(out_w) * out_h);
  // The pattern's first turn (its start, the wipe) changes the whole
  // picture once a run; it is painted here, outside the frames counted.
  RunLoopTurn();
  hosts::picture::ScreenPicture picture;
  picture.Paint(picture.Update({}), true, target.data(), out_w, out_h, out_w);
  long turns = 1, frames = 0;
  double parts = 0, pixels = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ++frames;
    for (; turns * kFramesASecond < frames * kPace; ++turns) {
      RunLoopTurn();
      g_shared.RestartPattern = 0;
    }
    state.ResumeTiming();
    const hosts::picture::FrameParts changed = picture.Update({});
    const hosts::picture::FrameParts sent =
        picture.Paint(changed, false, target.data(), out_w, out_h, out_w);
    parts += sent.count;
    for (int i = 0; i < sent.count; ++i) {
      const auto& r = sent.rects[static_cast<size_t>(i)];
      pixels += static_cast<double>(r.w) * r.h;
    }
    benchmark::DoNotOptimize(target.data());
  }
  state.counters["parts"] = benchmark::Counter(parts / static_cast<double>(frames));
  state.counters["pixels"] = benchmark::Counter(pixels / static_cast<double>(frames));
  state.SetLabel(kPatterns[static_cast<size_t>(pattern - 1)].name);
}
// Symmetry, Paint Splatter, Rain on the Window, Roving Boxes, Sticks at 1x,
// 2x and 4x.
BENCHMARK(BM_PresentFrame)->ArgsProduct({{11, 13, 10, 18, 20}, {1, 2, 4}})->Iterations(1800);

}  // namespace
}  // namespace glw::bench
