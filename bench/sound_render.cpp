// Cost of the kit's rendering: one second of music per iteration, in the
// audio chunks of one 70 Hz frame, for each output format the cards play.
#include <benchmark/benchmark.h>

#include <vector>

#include "sound/module.h"
#include "support/small_module.h"

namespace {

void RenderOneSecond(benchmark::State& state) {
  const machine::AudioFormat format{static_cast<int>(state.range(0)),
                                    static_cast<int>(state.range(1)),
                                    static_cast<int>(state.range(2))};
  sound::ModulePtr module;
  if (sound::ModuleFromMemory(test_support::SmallModule(), module) != sound::kOk) {
    state.SkipWithError("module refused");
    return;
  }
  const int frames = format.rate / 70;
  std::vector<std::uint8_t> chunk(std::size_t(frames) * format.channels * (format.bits / 8));
  for (auto _ : state) {
    for (int done = 0; done < format.rate; done += frames)
      sound::RenderModule(*module, format, chunk);
    benchmark::DoNotOptimize(chunk.data());
  }
  // Seconds of music rendered per second of CPU.
  state.counters["realtime_x"] =
      benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(RenderOneSecond)
    ->Args({44100, 2, 16})
    ->Args({44100, 1, 16})
    ->Args({22050, 1, 8})
    ->Unit(benchmark::kMillisecond);

}  // namespace
