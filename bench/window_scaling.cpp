// The window's CPU at 960x720 by scaling and presenter, with a picture that
// changes every frame: the CPU's scalers into the window (the default on a
// display without a GPU), and OpenGL (SDL_RENDER_DRIVER=opengl: the CPU's
// sharp scaler into SDL's texture where OpenGL rasterizes in software, the
// GPU's monitor look). Reports the process's CPU milliseconds a second,
// and apart from it those of OpenGL's rasterizer threads (Mesa's
// llvmpipe-N), which a GPU's would be. Linux only; needs DISPLAY, e.g.
// under xvfb-run.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/frontend.h"
#include "platform/run.h"
#include "platform/window.h"
#include "support/frame_ends.h"

namespace {

struct ThreadCpu {
  double rasterizer = 0, rest = 0;  // seconds
};

// The CPU seconds of this process's threads so far.
ThreadCpu ReadThreadCpu() {
  ThreadCpu cpu;
  const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::string name, stat;
    std::getline(std::ifstream(task.path() / "comm"), name);
    std::getline(std::ifstream(task.path() / "stat"), stat);
    // utime and stime: the 14th and 15th fields, the 12th and 13th after
    // the name's closing parenthesis.
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string skip;
    for (int i = 0; i < 11; ++i) fields >> skip;
    double user = 0, system = 0;
    fields >> user >> system;
    (name.rfind("llvmpipe", 0) == 0 ? cpu.rasterizer : cpu.rest) += (user + system) / tick;
  }
  return cpu;
}

void BM_WindowScaling(benchmark::State& state) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("needs a display (DISPLAY is not set; try xvfb-run)");
    return;
  }
  const bool crt = state.range(0) != 0;
  const bool opengl = state.range(1) != 0;
  if (opengl) {
    setenv("SDL_RENDER_DRIVER", "opengl", 1);
  } else {
    unsetenv("SDL_RENDER_DRIVER");
  }
  machine::WindowOptions options;
  options.width = 960;
  options.height = 720;
  options.scaling = crt ? machine::Scaling::kCrt : machine::Scaling::kSharp;
  constexpr int kFrames = 70 * 10;
  std::vector<std::int64_t> ends;
  ThreadCpu used;
  double wall = 0;
  for (auto _ : state) {
    machine::ResetMachine();
    machine::InstallFrontend(std::make_unique<test_support::FrameEnds>(ends, options));
    machine::SetVideoMode(machine::kModeGraphics);
    machine::FrameEnd();  // opens the window
    // A second for the window to settle (a window manager's first
    // exposes, the renderer's first textures).
    for (int frame = 0; frame < 70; ++frame) machine::FrameEnd();
    const ThreadCpu before = ReadThreadCpu();
    const auto start = std::chrono::steady_clock::now();
    for (int frame = 0; frame < kFrames; ++frame) {
      std::uint8_t* pixels = machine::GraphicsMemory();
      for (int y = 0; y < machine::kScreenHeight; ++y)
        for (int x = 0; x < machine::kScreenWidth; ++x)
          pixels[y * machine::kScreenWidth + x] = static_cast<std::uint8_t>(x + y + frame);
      machine::FrameEnd();
    }
    const ThreadCpu after = ReadThreadCpu();
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    used.rasterizer += after.rasterizer - before.rasterizer;
    used.rest += after.rest - before.rest;
    machine::ResetMachine();
  }
  state.counters["cpu_ms_per_s"] = 1000 * (used.rasterizer + used.rest) / wall;
  state.counters["rasterizer_ms_per_s"] = 1000 * used.rasterizer / wall;
  state.counters["rest_ms_per_s"] = 1000 * used.rest / wall;
  state.counters["frames_per_s"] = kFrames * static_cast<double>(state.iterations()) / wall;
}

BENCHMARK(BM_WindowScaling)
    ->ArgNames({"crt", "opengl"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
