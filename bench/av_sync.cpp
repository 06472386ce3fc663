// The picture against the music heard: the show (or the orbiting discs) in
// a window, its music on a PulseAudio server of its own whose null sink's
// monitor is recorded (support/music_sync.h), on a quiet machine and with
// every core busy (stress-ng, a worker a core). Reports the offset of the
// music heard against the picture at the first frame, the middle one and
// the last that has music to compare with (positive: the sound ahead), the
// largest, and the gaps in the music. Needs DISPLAY (e.g. under xvfb-run), pulseaudio and parec,
// and stress-ng for the loaded runs.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "demo/parts.h"
#include "support/music_sync.h"

namespace {

// stress-ng on every core for as long as it lives.
class Load {
 public:
  Load() {
    pid_ = fork();
    if (pid_ == 0) {
      if (!std::freopen("/dev/null", "w", stdout) || !std::freopen("/dev/null", "w", stderr))
        _exit(126);
      execlp("stress-ng", "stress-ng", "--cpu", "0", static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~Load() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  Load(const Load&) = delete;
  Load& operator=(const Load&) = delete;

 private:
  pid_t pid_;
};

void BM_MusicSync(benchmark::State& state) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("needs a display (DISPLAY is not set; try xvfb-run)");
    return;
  }
  const demo::Part* only = state.range(0) ? demo::FindPart("orbit") : nullptr;
  if (state.range(1) && std::system("command -v stress-ng >/dev/null") != 0) {
    state.SkipWithError("stress-ng is not installed");
    return;
  }
  test_support::MusicSync sync;
  for (auto _ : state) {
    std::unique_ptr<Load> load;
    if (state.range(1)) load = std::make_unique<Load>();
    sync = test_support::MeasureMusicSync(only);
  }
  if (!sync.why.empty()) return state.SkipWithError(sync.why.c_str());
  const std::vector<double>& o = sync.offsets_ms;
  double most = 0;
  int unknown = 0;
  for (const double v : o) {
    if (std::isnan(v)) {
      ++unknown;
    } else {
      most = std::max(most, std::abs(v));
    }
  }
  state.SetLabel(only ? "orbit" : "show");
  state.counters["frames"] = static_cast<double>(o.size());
  state.counters["start_ms"] = o.front();
  state.counters["middle_ms"] = o[o.size() / 2];
  state.counters["end_ms"] = sync.LastOffsetMs();
  state.counters["most_ms"] = most;
  state.counters["frames_without_music"] = unknown;
  state.counters["gaps"] = sync.gaps;
}

BENCHMARK(BM_MusicSync)
    ->ArgNames({"orbit_only", "loaded"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
