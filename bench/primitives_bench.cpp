// The screen model's primitives, the random stream and an empty key poll.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench_setup.h"
#include "machine/random.h"
#include "machine/screen.h"
#include "program/ui/keys.h"

namespace glw::bench {
namespace {

// Runs before the timing loop, so the reset and the display set-up are not measured and a
// benchmark does not depend on what the one before it drew.
void GraphicsScreen() {
  StartHeadless("/MONTYPE=7");
}
void TextScreen() {
  StartHeadless("/MONTYPE=3");
}

// The yardstick for a whole-screen FillRect: a plain fill of the same bytes.
void BM_PlainFill307200(benchmark::State& state) {
  std::vector<uint8_t> bytes(machine::kGraphicsWidth * machine::kGraphicsHeight);
  uint8_t c = 0;
  for (auto _ : state) {
    // The increment comes before the mask, so the values run from 1 to 15 and then 0; the byte's
    // own wrap from 255 to 0 keeps that cycle, as 256 is a multiple of 16.
    std::memset(bytes.data(), ++c & 15, bytes.size());
    // Without this and the clobber below, the compiler could drop fills whose bytes nothing reads.
    benchmark::DoNotOptimize(bytes.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() *
                          int64_t{machine::kGraphicsWidth * machine::kGraphicsHeight});
}
BENCHMARK(BM_PlainFill307200);

void BM_FillRectWholeScreen(benchmark::State& state) {
  GraphicsScreen();
  int c = 0;
  for (auto _ : state) {
    machine::FillRect(0, 0, machine::kGraphicsWidth, machine::kGraphicsHeight, ++c & 15);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() *
                          int64_t{machine::kGraphicsWidth * machine::kGraphicsHeight});
}
BENCHMARK(BM_FillRectWholeScreen);

// A Symmetry step on a 10 x 10 grid: 400 squares of 2 x 2 pixels.
void BM_FillRect400SmallSquares(benchmark::State& state) {
  GraphicsScreen();
  int c = 0;
  for (auto _ : state) {
    machine::SetColor(++c & 15);
    for (int i = 0; i < 10; ++i) {
      for (int j = 0; j < 10; ++j) {
        // Ten by ten cells of 64 x 48 cover 640 x 480. The four squares mirror each other within a
        // cell: columns 5 and 6 become 58 and 57 (63 minus each), rows 7 and 8 become 40 and 39
        // (47 minus each).
        int cx = i * 64, cy = j * 48;
        machine::FillRect(cx + 5, cy + 7, cx + 6, cy + 8);
        machine::FillRect(cx + 5, cy + 39, cx + 6, cy + 40);
        machine::FillRect(cx + 57, cy + 7, cx + 58, cy + 8);
        machine::FillRect(cx + 57, cy + 39, cx + 58, cy + 40);
      }
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 400);
}
BENCHMARK(BM_FillRect400SmallSquares);

void BM_DrawLine(benchmark::State& state) {
  GraphicsScreen();
  // A screen diagonal, a steep line, a line clipped at two edges, a horizontal run.
  int c = 0;
  for (auto _ : state) {
    ++c;
    machine::DrawLine(0, 0, 639, 479, c & 15);
    // Here y runs from -50 to 530, so this line is cut at the top and bottom, and the next one at
    // the left and right.
    machine::DrawLine(300, -50, 340, 530, c & 15);
    machine::DrawLine(-100, 200, 700, 260, c & 15);
    machine::DrawLine(0, 100, 639, 100, c & 15);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 4);
}
BENCHMARK(BM_DrawLine);

void BM_DrawRect(benchmark::State& state) {
  GraphicsScreen();
  int c = 0;
  for (auto _ : state) {
    machine::DrawRect(20, 20, 620, 460, ++c & 15);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DrawRect);

void BM_DrawCircle(benchmark::State& state) {
  GraphicsScreen();
  int c = 0;
  for (auto _ : state) {
    machine::DrawCircle(320, 240, static_cast<int>(state.range(0)), ++c & 15);
    benchmark::ClobberMemory();
  }
}
// Radius 400 is the distance from the centre to the corner (0, 0), as 320 * 320 + 240 * 240 = 400
// * 400, so nearly the whole outline falls off the screen; radii 10 and 100 fit on it.
BENCHMARK(BM_DrawCircle)->Arg(10)->Arg(100)->Arg(400);

// The disc inside a circle of radius 100, the outline redrawn before each fill.
void BM_FloodFillDisc(benchmark::State& state) {
  GraphicsScreen();
  for (auto _ : state) {
    // A filled disc has the colour of its outline, so a second fill would find nothing to do; the
    // clearing and the new outline restore the work, untimed.
    state.PauseTiming();
    machine::FillRect(0, 0, machine::kGraphicsWidth, machine::kGraphicsHeight, 0);
    machine::DrawCircle(320, 240, 100, 12);
    machine::SetColor(12);
    state.ResumeTiming();
    machine::FloodFill(320, 240);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FloodFillDisc);

void BM_FloodFillWholeScreen(benchmark::State& state) {
  GraphicsScreen();
  int c = 0;
  for (auto _ : state) {
    // The colour goes 2, 1, 2, 1, so each fill meets pixels left in the other colour; with one
    // fixed colour only the first fill would have work.
    machine::SetColor(1 + (++c & 1));
    machine::FloodFill(0, 0);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() *
                          int64_t{machine::kGraphicsWidth * machine::kGraphicsHeight});
}
BENCHMARK(BM_FloodFillWholeScreen);

void WriteCells(benchmark::State& state) {
  int row = 1, col = 1;
  for (auto _ : state) {
    machine::SetCursor(row, col);
    machine::WriteChar(static_cast<uint8_t>(176 + (col & 3)));
    if (++col > machine::kColumns) {
      col = 1;
      // Rows cycle from 1 to 20: row 20 gives 20 % 20 + 1 = 1.
      row = row % 20 + 1;
    }
    benchmark::ClobberMemory();
  }
}
void BM_WriteTextCellTextScreen(benchmark::State& state) {
  TextScreen();
  WriteCells(state);
}
BENCHMARK(BM_WriteTextCellTextScreen);
void BM_WriteTextCellGraphicsScreen(benchmark::State& state) {
  GraphicsScreen();
  WriteCells(state);
}
BENCHMARK(BM_WriteTextCellGraphicsScreen);

void BM_ClearScreenTextScreen(benchmark::State& state) {
  TextScreen();
  for (auto _ : state) {
    machine::ClearScreen();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ClearScreenTextScreen);
void BM_ClearScreenGraphicsScreen(benchmark::State& state) {
  GraphicsScreen();
  for (auto _ : state) {
    machine::ClearScreen();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ClearScreenGraphicsScreen);

void BM_NextRandom(benchmark::State& state) {
  // Starts the stream from the same state whichever benchmarks ran before.
  machine::g_random = machine::RandomState{};
  for (auto _ : state) benchmark::DoNotOptimize(machine::NextRandom());
}
BENCHMARK(BM_NextRandom);

void BM_RandomInRange(benchmark::State& state) {
  machine::g_random = machine::RandomState{};
  for (auto _ : state) benchmark::DoNotOptimize(machine::RandomInRange(1, 10));
}
BENCHMARK(BM_RandomInRange);

void BM_PollKeyEmptyQueue(benchmark::State& state) {
  // StartHeadless sets no key script, so the polls find no key waiting.
  TextScreen();
  for (auto _ : state) benchmark::DoNotOptimize(PollKey());
}
BENCHMARK(BM_PollKeyEmptyQueue);

}  // namespace
}  // namespace glw::bench

// Defines main, so it stands outside the namespaces and may appear only once in a program; the
// other benchmark sources only register their functions.
BENCHMARK_MAIN();
