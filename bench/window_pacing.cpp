// Paced window runs under a real (or virtual) X display: a drawn picture
// whose every frame changes, and the show itself. Each reports the process's
// CPU share (audio thread included) and the spacing of the frame ends, by
// presenter: the CPU scaler into the window (the default on a display that
// tells no refresh rate or has no GPU), SDL's software renderer, its OpenGL
// renderer. The renderers present on vsync where presents block. Parts of
// the show on simulated displays (window_pacing_display.h) report their
// length and the pictures shown; a paused window its CPU share. Needs
// DISPLAY, e.g. under xvfb-run.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "demo/parts.h"
#include "demo/show.h"
#include "platform/files.h"
#include "platform/frontend.h"
#include "platform/run.h"
#include "platform/window.h"
#include "scaler.h"
#include "support/frame_ends.h"
#include "window_pacing_display.h"

namespace {

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The presenters, by SDL_RENDER_DRIVER: none is the CPU scaler.
const char* const kRenderers[] = {"", "software", "opengl"};

void UseRenderer(int renderer) {
  if (*kRenderers[renderer]) {
    setenv("SDL_RENDER_DRIVER", kRenderers[renderer], 1);
  } else {
    unsetenv("SDL_RENDER_DRIVER");
  }
}

// Frame spacing against the refresh the run kept to: the median gap.
void Report(benchmark::State& state, const std::vector<std::int64_t>& ends, double cpu,
            double wall) {
  std::vector<double> gaps;
  for (std::size_t i = 1; i < ends.size(); ++i)
    gaps.push_back(static_cast<double>(ends[i] - ends[i - 1]) / 1e6);
  if (gaps.empty()) return state.SkipWithError("no frames");
  std::vector<double> sorted = gaps;
  std::sort(sorted.begin(), sorted.end());
  const double period = sorted[sorted.size() / 2];
  double sum = 0, sum2 = 0;
  int doubled = 0, early = 0;
  for (double g : gaps) {
    sum += g;
    sum2 += g * g;
    doubled += g > 1.5 * period;
    early += g < 0.5 * period;
  }
  const double n = static_cast<double>(gaps.size());
  const double mean = sum / n;
  state.counters["cpu_percent"] = 100.0 * cpu / wall;
  state.counters["frames"] = n + 1;
  state.counters["gap_median_ms"] = period;
  state.counters["gap_sd_ms"] = std::sqrt(std::max(0.0, sum2 / n - mean * mean));
  state.counters["gap_min_ms"] = sorted.front();
  state.counters["gap_max_ms"] = sorted.back();
  state.counters["gaps_over_1.5"] = doubled;
  state.counters["gaps_under_0.5"] = early;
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
  UseRenderer(static_cast<int>(state.range(2)));
  std::vector<std::int64_t> ends;
  double cpu = 0, wall = 0;
  for (auto _ : state) {
    machine::ResetMachine();
    machine::InstallFrontend(std::make_unique<test_support::FrameEnds>(ends));
    machine::Frontend& frontend = machine::CurrentFrontend();
    machine::SetVideoMode(mode);
    machine::FrameEnd();  // opens the window
    ends.clear();
    const double cpu_start = CpuSeconds();
    const std::int64_t start = frontend.NowNs();
    for (int frame = 0; frame < frames; ++frame) {
      Draw(mode, frame);
      machine::FrameEnd();
    }
    cpu += CpuSeconds() - cpu_start;
    wall += static_cast<double>(frontend.NowNs() - start) / 1e9;
    machine::ResetMachine();
  }
  Report(state, ends, cpu, wall);
}

// The whole show from the build's run folder, with its configuration (the
// card detected, so the music plays into the host's audio output).
void BM_PacedShow(benchmark::State& state) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("needs a display (DISPLAY is not set; try xvfb-run)");
    return;
  }
  UseRenderer(static_cast<int>(state.range(0)));
  std::vector<std::int64_t> ends;
  double cpu = 0, wall = 0;
  for (auto _ : state) {
    machine::ResetMachine();
    machine::SetHostFolders(machine::DefaultHostFolders());
    std::int64_t start = 0, end = 0;
    const double cpu_start = CpuSeconds();
    const int code = machine::RunProgram(std::make_unique<test_support::FrameEnds>(ends), [&] {
      start = machine::CurrentFrontend().NowNs();
      const int result = demo::Bumpshow({"default.mod"});
      end = machine::CurrentFrontend().NowNs();
      return result;
    });
    cpu += CpuSeconds() - cpu_start;
    wall += static_cast<double>(end - start) / 1e9;
    if (code != 0) state.SkipWithError("the show failed");
    machine::ResetMachine();
  }
  // The show's frames are counted from the first frame end on; its fixed
  // waits (pictures held, fades) make some gaps long.
  Report(state, ends, cpu, wall);
}

// A part of the show (or all of it, part -1) on a simulated display that
// reports one rate and whose presents wait at another (0 and 0: Xvfb as it
// is, no rate, the CPU scaler), paced by the clock (0) or the display (1).
// The length in seconds, the frames (frame ends), the presents and the new
// pictures among them.
void BM_PartOnDisplay(benchmark::State& state) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("needs a display (DISPLAY is not set; try xvfb-run)");
    return;
  }
  const int part = static_cast<int>(state.range(0));
  const double reported = static_cast<double>(state.range(1));
  const double waits = static_cast<double>(state.range(2));
  machine::WindowOptions options;
  options.pacing = state.range(3) ? machine::Pacing::kDisplay : machine::Pacing::kClock;
  // SDL's software renderer presents as a GPU's would, on the simulated vsync.
  UseRenderer(reported > 0 ? 1 : 0);
  std::vector<std::int64_t> ends;
  double cpu = 0, wall = 0;
  simulated_display::Counts counts;
  for (auto _ : state) {
    machine::ResetMachine();
    machine::SetHostFolders(machine::DefaultHostFolders());
    simulated_display::Simulate(reported, waits);
    const demo::Part* only = part < 0 ? nullptr : &demo::Parts()[static_cast<std::size_t>(part)];
    std::int64_t start = 0, end = 0;
    const double cpu_start = CpuSeconds();
    const int code =
        machine::RunProgram(std::make_unique<test_support::FrameEnds>(ends, options), [&] {
          start = machine::CurrentFrontend().NowNs();
          const int result = demo::Bumpshow({"default.mod"}, only);
          end = machine::CurrentFrontend().NowNs();
          return result;
        });
    cpu += CpuSeconds() - cpu_start;
    wall += static_cast<double>(end - start) / 1e9;
    counts = simulated_display::Read();
    simulated_display::Simulate(0, 0);
    if (code != 0) state.SkipWithError("the show failed");
    machine::ResetMachine();
  }
  state.SetLabel(part < 0 ? "show"
                          : std::string(demo::Parts()[static_cast<std::size_t>(part)].name));
  state.counters["seconds"] = wall;
  state.counters["frames"] = static_cast<double>(ends.size());
  state.counters["presents"] = static_cast<double>(counts.presents);
  state.counters["pictures"] = static_cast<double>(counts.pictures);
  state.counters["pictures_per_s"] = static_cast<double>(counts.pictures) / wall;
  state.counters["cpu_percent"] = 100.0 * cpu / wall;
}

// The window paused for five seconds: the process's CPU share meanwhile.
void BM_PausedWindow(benchmark::State& state) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("needs a display (DISPLAY is not set; try xvfb-run)");
    return;
  }
  UseRenderer(static_cast<int>(state.range(0)));
  double cpu = 0;
  for (auto _ : state) {
    machine::ResetMachine();
    std::vector<std::int64_t> ends;
    machine::InstallFrontend(std::make_unique<test_support::FrameEnds>(ends));
    machine::SetVideoMode(machine::kModeGraphics);
    machine::FrameEnd();  // opens the window
    // Pauses from another thread as the Pause key does, and goes on after
    // five seconds; the program's thread waits in its frame end meanwhile.
    auto press_pause = [] {
      SDL_Event event{};
      event.type = SDL_KEYDOWN;
      event.key.state = SDL_PRESSED;
      event.key.keysym.sym = SDLK_PAUSE;
      SDL_PushEvent(&event);
    };
    std::thread keys([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      press_pause();
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      const double before = CpuSeconds();
      std::this_thread::sleep_for(std::chrono::seconds(5));
      cpu += CpuSeconds() - before;
      press_pause();
    });
    for (int frame = 0; frame < 70 * 7; ++frame) {
      Draw(machine::kModeGraphics, frame);
      machine::FrameEnd();
    }
    keys.join();
    machine::ResetMachine();
  }
  state.counters["cpu_percent"] = 100.0 * cpu / 5.0 / static_cast<double>(state.iterations());
}

// One frame of mode 13h scaled sharp into a window of that size, every row.
void BM_ScaleFrame(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  std::vector<std::uint8_t> pixels(machine::kGraphicsBytes);
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 7);
  std::vector<std::uint32_t> colours(256);
  for (std::size_t i = 0; i < colours.size(); ++i)
    colours[i] = static_cast<std::uint32_t>(i * 0x010203);
  std::vector<std::uint32_t> window(static_cast<std::size_t>(width) * height);
  machine::Scaler scaler;
  const machine::Rect r = machine::PictureRect(width, height, 320, 200, machine::Scaling::kSharp);
  auto* origin =
      reinterpret_cast<std::uint8_t*>(&window[static_cast<std::size_t>(r.y) * width + r.x]);
  machine::Damage whole;
  whole.Reset(320, 200);
  whole.AddRows({0, 200});
  for (auto _ : state) {
    scaler.Scale({pixels.data(), colours.data(), 320, 200}, origin, width * 4, r.w, r.h, whole);
    benchmark::DoNotOptimize(window.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * r.w * r.h * 4);
}
BENCHMARK(BM_ScaleFrame)->Args({960, 720})->Args({1280, 1024})->Args({1920, 1080});

// 20 seconds of frames in mode 13h and in text mode, by presenter.
BENCHMARK(BM_PacedWindow)
    ->ArgsProduct({{machine::kModeGraphics, machine::kModeText}, {70 * 20}, {0, 1, 2}})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

BENCHMARK(BM_PacedShow)->DenseRange(0, 2)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// The orbiting discs (21.4 s at 70 Hz) and the whole show on Xvfb as it is,
// on a 60 Hz and a 165 Hz display, on one that reports 60 Hz and waits at
// 144 Hz, and paced by the display.
constexpr int kOrbit = 4;
BENCHMARK(BM_PartOnDisplay)
    ->ArgNames({"part", "hz", "waits_hz", "by_display"})
    ->Args({kOrbit, 0, 0, 0})
    ->Args({kOrbit, 60, 60, 0})
    ->Args({kOrbit, 165, 165, 0})
    ->Args({kOrbit, 60, 144, 0})
    ->Args({kOrbit, 60, 60, 1})
    ->Args({kOrbit, 165, 165, 1})
    ->Args({-1, 60, 60, 0})
    ->Args({-1, 165, 165, 0})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

// The CPU scaler, SDL's software renderer.
BENCHMARK(BM_PausedWindow)
    ->DenseRange(0, 1)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
