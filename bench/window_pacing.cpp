// A paced window run: frame ends at the window's refresh, under a real (or
// virtual) X display. Reports the CPU share of the run and the spacing of
// the frames. Needs DISPLAY, e.g. under xvfb-run.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/frontend.h"
#include "platform/window.h"

namespace {

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Draws a new picture each frame: a moving gradient, or a changing text cell.
void Draw(int mode, int frame) {
  if (mode == machine::kModeGraphics) {
    std::uint8_t* pixels = machine::GraphicsMemory();
    for (int y = 0; y < machine::kScreenHeight; ++y)
      std::memset(pixels + y * machine::kScreenWidth, (y + frame) & 0xFF, machine::kScreenWidth);
  } else {
    machine::TextMemory()[frame % (machine::kTextBytes / 2) * 2] =
        static_cast<std::uint8_t>('A' + frame % 26);
  }
}

void BM_PacedWindow(benchmark::State& state) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("needs a display (DISPLAY is not set; try xvfb-run)");
    return;
  }
  const int mode = static_cast<int>(state.range(0));
  const int frames = static_cast<int>(state.range(1));
  std::vector<double> gaps_ms;
  double cpu = 0, wall = 0;
  for (auto _ : state) {
    machine::ResetMachine();
    machine::InstallFrontend(machine::MakeWindowFrontend({}));
    machine::Frontend& frontend = machine::CurrentFrontend();
    machine::SetVideoMode(mode);
    machine::FrameEnd();  // opens the window
    const double cpu_start = CpuSeconds();
    const std::int64_t start = frontend.NowNs();
    std::int64_t last = start;
    for (int frame = 0; frame < frames; ++frame) {
      Draw(mode, frame);
      machine::FrameEnd();
      const std::int64_t now = frontend.NowNs();
      gaps_ms.push_back(static_cast<double>(now - last) / 1e6);
      last = now;
    }
    cpu += CpuSeconds() - cpu_start;
    wall += static_cast<double>(last - start) / 1e9;
    machine::ResetMachine();
  }
  const double period_ms = 1000.0 / machine::kRefreshHz;
  double sum = 0, sum2 = 0;
  int late = 0, early = 0;
  for (double g : gaps_ms) {
    sum += g;
    sum2 += g * g;
    late += g > 1.5 * period_ms;
    early += g < 0.5 * period_ms;
  }
  const double mean = sum / static_cast<double>(gaps_ms.size());
  state.counters["cpu_percent"] = 100.0 * cpu / wall;
  state.counters["gap_mean_ms"] = mean;
  state.counters["gap_sd_ms"] = std::sqrt(sum2 / static_cast<double>(gaps_ms.size()) - mean * mean);
  state.counters["gap_min_ms"] = *std::min_element(gaps_ms.begin(), gaps_ms.end());
  state.counters["gap_max_ms"] = *std::max_element(gaps_ms.begin(), gaps_ms.end());
  state.counters["gaps_over_1.5"] = late;
  state.counters["gaps_under_0.5"] = early;
}

// 60 seconds of 70 Hz frames, in mode 13h and in text mode.
BENCHMARK(BM_PacedWindow)
    ->Args({machine::kModeGraphics, 70 * 60})
    ->Args({machine::kModeText, 70 * 60})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
