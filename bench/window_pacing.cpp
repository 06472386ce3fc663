// Paced window runs under a real (or virtual) X display: a drawn picture
// whose every frame changes, and the show itself. Each reports the process's
// CPU share (audio thread included) and the spacing of the frame ends, by
// presenter: the CPU scaler into the window (the default on a display that
// tells no refresh rate or has no GPU), SDL's software renderer, its OpenGL
// renderer. The renderers present on vsync where presents block. Needs
// DISPLAY, e.g. under xvfb-run.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "demo/show.h"
#include "platform/files.h"
#include "platform/frontend.h"
#include "platform/run.h"
#include "platform/window.h"
#include "scaler.h"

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

// The window frontend, with the time of every frame end noted.
class FrameTimes final : public machine::Frontend {
 public:
  explicit FrameTimes(std::vector<std::int64_t>& ends)
      : window_(machine::MakeWindowFrontend({})), ends_(ends) {}
  std::int64_t NowNs() override { return window_->NowNs(); }
  std::int64_t LastRefreshNs() override { return window_->LastRefreshNs(); }
  void WaitNextRefresh(machine::WaitCause cause) override {
    window_->WaitNextRefresh(cause);
    if (cause == machine::WaitCause::kFrame) ends_.push_back(window_->NowNs());
  }
  void WaitUntil(std::int64_t deadline_ns, machine::WaitCause cause) override {
    window_->WaitUntil(deadline_ns, cause);
  }
  void WaitForKey() override { window_->WaitForKey(); }
  machine::TimeOfDay StartTimeOfDay() override { return window_->StartTimeOfDay(); }
  void OpenAudio(const machine::AudioFormat& format, machine::AudioSource source) override {
    window_->OpenAudio(format, std::move(source));
  }
  void LockAudio() override { window_->LockAudio(); }
  void UnlockAudio() override { window_->UnlockAudio(); }
  void CloseAudio() override { window_->CloseAudio(); }
  void Finish() override { window_->Finish(); }

 private:
  std::unique_ptr<machine::Frontend> window_;
  std::vector<std::int64_t>& ends_;
};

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
    machine::InstallFrontend(std::make_unique<FrameTimes>(ends));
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
    const int code = machine::RunProgram(std::make_unique<FrameTimes>(ends), [&] {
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

}  // namespace
