// One run-loop turn of each pattern from a fixed start: the key poll, the
// automatic wipe and PatternStep, on the virtual clock at the default pace
// (so that the clock-driven parts of the patterns, the banner and the wipes
// every 180 seconds happen as in a real run).
#include <benchmark/benchmark.h>

#include <string>

#include "bench_setup.h"
#include "machine/clock.h"
#include "machine/screen.h"
#include "program/control/run_loop.h"
#include "program/display/catalogue.h"
#include "program/state/shared_state.h"
#include "program/ui/keys.h"

namespace glw::bench {
namespace {

void RunLoopTurns(benchmark::State& state, const std::string& command_line) {
  StartHeadless(command_line, static_cast<int>(state.range(0)));
  g_shared.RestartPattern = -1;
  g_run_loop.NextWipe = 0;
  for (auto _ : state) {
    RunLoopTurn();
    benchmark::ClobberMemory();
  }
  state.SetLabel(kPatterns[static_cast<size_t>(state.range(0) - 1)].name);
}

void BM_PatternStepGraphicsScreen(benchmark::State& state) {
  RunLoopTurns(state, "/MONTYPE=7");
}
BENCHMARK(BM_PatternStepGraphicsScreen)->DenseRange(1, kPatternCount);

// The text patterns on the colour text screen as well.
void BM_PatternStepTextScreen(benchmark::State& state) {
  RunLoopTurns(state, "/MONTYPE=3");
}
BENCHMARK(BM_PatternStepTextScreen)->DenseRange(1, 6);

}  // namespace
}  // namespace glw::bench
