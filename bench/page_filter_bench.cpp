// Cost of one smoothing pass and one disc.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <random>

#include "screen/page_filter.h"

namespace {

using Page = std::array<std::uint8_t, screen::kPageBytes>;

// The fixed seed makes every call return the same page, so all paths and fades are measured on
// equal input.
Page RandomPage() {
  Page page;
  std::mt19937 rng(7);
  for (auto& b : page) b = static_cast<std::uint8_t>(rng());
  return page;
}

// The paths the processor has, each with the fades the show uses most.
void PathsAndFades(benchmark::internal::Benchmark* b) {
  // The first argument carries the path's enum value, which the benchmark casts back; the names
  // only label the output.
  b->ArgNames({"avx2", "fade"});
  for (auto path : {screen::BlurFadePath::kGeneric, screen::BlurFadePath::kAvx2}) {
    // A path the processor lacks is left out at registration, so the benchmark is never asked to
    // run it.
    if (!screen::BlurFadePathAvailable(path)) continue;
    for (int fade : {0, 1, 3}) b->Args({static_cast<int>(path), fade});
  }
}

void BM_BlurFadeInPlace(benchmark::State& state) {
  const Page start = RandomPage();
  Page page = start;
  const auto path = static_cast<screen::BlurFadePath>(state.range(0));
  const auto fade = static_cast<std::uint8_t>(state.range(1));
  int passes = 0;
  for (auto _ : state) {
    // Refresh the page now and then so the values do not all sink to 0.
    if (++passes % 64 == 0) page = start;
    screen::BlurFadePage(page.data(), page.data(), fade, path);
    benchmark::DoNotOptimize(page.data());
  }
  // Rate and invert together give elapsed time divided by iterations * 63361, so a pass of 63,361
  // ns reads as 1 ns.
  state.counters["ns_per_pixel"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * 63361,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BlurFadeInPlace)->Apply(PathsAndFades);

void BM_BlurFadeSeparate(benchmark::State& state) {
  const Page source = RandomPage();
  Page destination{};
  for (auto _ : state) {
    // The source is const and separate from the destination, so each pass reads the same values
    // and no refresh is needed as in the in-place benchmark.
    screen::BlurFadePage(source.data(), destination.data(), 1);
    benchmark::DoNotOptimize(destination.data());
  }
  state.counters["ns_per_pixel"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * 63361,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BlurFadeSeparate);

void BM_DrawDisc(benchmark::State& state) {
  Page page{};
  // DrawDisc takes no page argument; it gets its target through this global, which must be set
  // before the first call.
  screen::WorkPage = page.data();
  for (auto _ : state) {
    screen::DrawDisc(160, 100, 9);
    benchmark::DoNotOptimize(page.data());
  }
  // The page is a local array, so the global would dangle after the return if it were not cleared.
  screen::WorkPage = nullptr;
}
BENCHMARK(BM_DrawDisc);

}  // namespace
