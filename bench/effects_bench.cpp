// Cost of a whole frame of the particle spiral, the blurred discs and the
// rotating object, each run to its end on the headless machine.
#include <benchmark/benchmark.h>

#include "blurred_discs.h"
#include "demo/effects.h"
#include "particle_spiral.h"
#include "platform/frontend.h"
#include "rotating_object.h"

namespace {

void RunEffect(benchmark::State& state, void (*run)(), std::int64_t frames) {
  for (auto _ : state) {
    state.PauseTiming();
    machine::ResetMachine();
    state.ResumeTiming();
    run();
  }
  state.counters["per_frame"] =
      benchmark::Counter(static_cast<double>(state.iterations() * frames),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ParticleSpiral(benchmark::State& state) {
  RunEffect(state, demo::RunParticleSpiral, demo::spiral::kFrames);
}
void BM_BlurredDiscs(benchmark::State& state) {
  RunEffect(state, demo::RunBlurredDiscs, demo::discs::kFrames);
}
void BM_RotatingObject(benchmark::State& state) {
  RunEffect(state, demo::RunRotatingObject, demo::object::kLastFrame + 1);
}
BENCHMARK(BM_ParticleSpiral)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlurredDiscs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RotatingObject)->Unit(benchmark::kMillisecond);

}  // namespace
