// Cost of one frame of the orbiting discs, colour splats, sine plasma and
// point-cloud zoom, and of the plasma's grid and smoothing passes alone.
#include <benchmark/benchmark.h>

#include "colour_splats.h"
#include "orbiting_discs.h"
#include "platform/frontend.h"
#include "point_cloud_zoom.h"
#include "screen/page_filter.h"
#include "sine_plasma.h"

namespace {

void BM_OrbitingDiscsFrame(benchmark::State& state) {
  machine::ResetMachine();
  demo::orbit::OrbitState orbits;
  demo::orbit::SetUpOrbitingDiscs(orbits);
  for (auto _ : state) {
    if (!demo::orbit::OrbitingDiscsFrame(orbits)) orbits.frame = 0;
  }
  screen::FreeWorkPage();
}
BENCHMARK(BM_OrbitingDiscsFrame);

// Averaged over the frames, one in 25 of which draws a burst.
void BM_ColourSplatsFrame(benchmark::State& state) {
  machine::ResetMachine();
  demo::splats::SplatsState splats;
  demo::splats::SetUpColourSplats(splats);
  for (auto _ : state) {
    if (!demo::splats::ColourSplatsFrame(splats)) splats.frame = 0;
  }
  screen::FreeWorkPage();
}
BENCHMARK(BM_ColourSplatsFrame);

void BM_SinePlasmaFrame(benchmark::State& state) {
  machine::ResetMachine();
  static demo::plasma::PlasmaState plasma;
  demo::plasma::SetUpSinePlasma(plasma);
  for (auto _ : state) {
    if (!demo::plasma::SinePlasmaFrame(plasma)) plasma.t = 0;
  }
  screen::FreeWorkPage();
}
BENCHMARK(BM_SinePlasmaFrame);

void BM_SinePlasmaGrid(benchmark::State& state) {
  static demo::plasma::SineTable table;
  demo::plasma::BuildSineTable(table);
  static std::uint8_t page[screen::kPageBytes];
  std::int16_t t = 0;
  for (auto _ : state) {
    t = static_cast<std::int16_t>(t % 300 + 1);
    demo::plasma::DrawPlasmaGrid(table, t, 100, page);
    benchmark::DoNotOptimize(page);
  }
  state.counters["ns_per_point"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * 152 * 92,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SinePlasmaGrid);

// The three in-place passes over a page holding a fresh grid.
void BM_SinePlasmaPasses(benchmark::State& state) {
  static demo::plasma::SineTable table;
  demo::plasma::BuildSineTable(table);
  static std::uint8_t page[screen::kPageBytes];
  std::int16_t t = 0;
  for (auto _ : state) {
    state.PauseTiming();
    t = static_cast<std::int16_t>(t % 300 + 1);
    demo::plasma::DrawPlasmaGrid(table, t, 100, page);
    state.ResumeTiming();
    for (int pass = 0; pass < 3; ++pass) screen::BlurFadePage(page, page, 0);
    benchmark::DoNotOptimize(page);
  }
}
BENCHMARK(BM_SinePlasmaPasses);

// Frames 6 to 225 over and over, past the hold.
void BM_PointCloudZoomFrame(benchmark::State& state) {
  machine::ResetMachine();
  static demo::cloud::CloudState cloud;
  demo::cloud::SetUpPointCloudZoom(cloud);
  const demo::cloud::PointTable start = cloud.points;
  cloud.frame = demo::cloud::kHoldFrame;
  for (auto _ : state) {
    if (!demo::cloud::PointCloudZoomFrame(cloud)) {
      cloud.points = start;
      cloud.frame = demo::cloud::kHoldFrame;
    }
  }
  screen::FreeWorkPage();
}
BENCHMARK(BM_PointCloudZoomFrame);

}  // namespace
