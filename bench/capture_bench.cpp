// Capture: the whole show recorded as frames and WAV, and as video
// (counters "x_real_time": show seconds per second; "peak_MB": the process's
// peak resident memory so far, so run one of these alone with
// --benchmark_filter for its own peak), and the video's picture conversion
// alone.
#include <benchmark/benchmark.h>
#include <sched.h>
#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>

#include "demo/parts.h"
#include "demo/show.h"
#include "platform/files.h"
#include "platform/recorder.h"
#include "platform/run.h"
#include "support/files.h"
#include "support/scratch_folder.h"
#include "support/sound_config.h"
#include "video_frame.h"

namespace {

namespace fs = std::filesystem;

void BM_ConvertFrame(benchmark::State& state) {
  const bool text = state.range(0) == 1;
  auto screen = std::make_shared<machine::recorder::ScreenCopy>();
  std::mt19937 random(1);
  if (text) {
    screen->mode = machine::kModeText;
    for (auto& b : screen->text) b = static_cast<std::uint8_t>(random());
  } else {
    for (auto& b : screen->graphics) b = static_cast<std::uint8_t>(random() % 64);
    for (auto& entry : screen->dac.rgb)
      for (auto& c : entry) c = static_cast<std::uint8_t>(random() % 64);
  }
  const bool rgb = state.range(1) == 1;
  const bool crt = state.range(2) == 1;
  machine::recorder::PlaneConverter converter(
      1440, 1080,
      rgb ? machine::recorder::PlaneFormat::kBgr0 : machine::recorder::PlaneFormat::kYuv420,
      crt ? machine::VideoScaling::kCrt : machine::VideoScaling::kSharp);
  std::vector<std::uint8_t> bytes(1440 * 1080 * 4);
  machine::recorder::Planes image;
  image.plane[0] = bytes.data();
  image.stride[0] = rgb ? 1440 * 4 : 1440;
  if (!rgb) {
    image.plane[1] = bytes.data() + 1440 * 1080;
    image.plane[2] = image.plane[1] + 720 * 540;
    image.stride[1] = image.stride[2] = 720;
  }
  for (auto _ : state) {
    converter.Convert({screen, true}, image);
    benchmark::DoNotOptimize(image.plane[0]);
  }
  state.SetLabel(std::string(text ? "text" : "13h") + " 1440x1080 " + (rgb ? "RGB" : "4:2:0") +
                 (crt ? " crt" : " sharp"));
}
BENCHMARK(BM_ConvertFrame)->ArgsProduct({{0, 1}, {0, 1}, {0, 1}})->Unit(benchmark::kMillisecond);

// Arg 0: frames folder and WAV; 1: the default MP4; 2: a lossless MKV; 3:
// the MP4 with the monitor's look.
// Second arg: video pieces encoded at once (0: the default). Third: the
// cores the run may use, the first N (0: all the process may use).
void BM_WholeShow(benchmark::State& state) {
#if defined(__linux__)
  cpu_set_t all;
  sched_getaffinity(0, sizeof all, &all);
  if (const int cores = static_cast<int>(state.range(2)); cores > 0) {
    cpu_set_t first{};
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < cores; ++cpu)
      if (CPU_ISSET(cpu, &all)) {
        CPU_SET(cpu, &first);
        ++taken;
      }
    sched_setaffinity(0, sizeof first, &first);  // the run's threads inherit it
  }
#endif
  test_support::ScratchFolder scratch;
  const fs::path config = scratch.path() / "MIDAS.CFG";
  test_support::WriteBytes(config, test_support::SoundBlaster16Config(44100, 10));
  const std::string names[] = {"frames + WAV", "MP4 1440x1080", "MKV 1440x1080",
                               "MP4 1440x1080 crt"};
  machine::PrepareProcessForVideo();  // as bumpshow-capture does
  for (auto _ : state) {
    machine::ResetMachine();
    machine::HostFolders folders;
    folders.config_file = config;
    folders.data = BUMPSHOW_RUN_DIR;
    machine::SetHostFolders(folders);
    machine::RecorderOptions options;
    if (state.range(0) == 0) {
      options.out_dir = scratch.path() / "frames";
      options.wav_path = scratch.path() / "show.wav";
    } else {
      options.video.path = scratch.path() / (state.range(0) == 2 ? "show.mkv" : "show.mp4");
      if (state.range(0) == 3) options.video.scaling = machine::VideoScaling::kCrt;
      options.video.pieces_at_once = static_cast<int>(state.range(1));
    }
    auto recorder = std::make_unique<machine::RecorderFrontend>(options);
    auto recording = recorder->recording();
    const int code = machine::RunProgram(
        std::move(recorder), [] { return demo::Bumpshow({"default.mod"}); }, stderr);
    if (code != 0 || !recording->Commit()) state.SkipWithError(recording->error().c_str());
  }
#if defined(__linux__)
  sched_setaffinity(0, sizeof all, &all);
#endif
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_MB"] = static_cast<double>(usage.ru_maxrss) / 1024;
  state.counters["x_real_time"] = benchmark::Counter(
      static_cast<double>(demo::ShowLengthMs()) / 1000 * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate);
  state.SetLabel(
      names[state.range(0)] +
      (state.range(1) > 0 ? ", pieces at once " + std::to_string(state.range(1)) : std::string()) +
      (state.range(2) > 0 ? ", on " + std::to_string(state.range(2)) + " cores" : std::string()));
}
BENCHMARK(BM_WholeShow)
    ->Args({0, 0, 0})
    ->Args({1, 0, 0})
    ->Args({1, 0, 4})
    ->Args({2, 0, 0})
    ->Args({3, 0, 0})
    ->Args({1, 1, 0})
    ->Args({1, 4, 0})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

}  // namespace
