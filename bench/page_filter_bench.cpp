// Cost of one smoothing pass and one disc.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <random>

#include "screen/page_filter.h"

namespace {

using Page = std::array<std::uint8_t, screen::kPageBytes>;

Page RandomPage() {
  Page page;
  std::mt19937 rng(7);
  for (auto& b : page) b = static_cast<std::uint8_t>(rng());
  return page;
}

void BM_BlurFadeInPlace(benchmark::State& state) {
  const Page start = RandomPage();
  Page page = start;
  const auto fade = static_cast<std::uint8_t>(state.range(0));
  int passes = 0;
  for (auto _ : state) {
    // Refresh the page now and then so the values do not all sink to 0.
    if (++passes % 64 == 0) page = start;
    screen::BlurFadePage(page.data(), page.data(), fade);
    benchmark::DoNotOptimize(page.data());
  }
  state.counters["ns_per_pixel"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * 63361,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BlurFadeInPlace)->Arg(0)->Arg(1)->Arg(3);

void BM_BlurFadeSeparate(benchmark::State& state) {
  const Page source = RandomPage();
  Page destination{};
  for (auto _ : state) {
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
  screen::WorkPage = page.data();
  for (auto _ : state) {
    screen::DrawDisc(160, 100, 9);
    benchmark::DoNotOptimize(page.data());
  }
  screen::WorkPage = nullptr;
}
BENCHMARK(BM_DrawDisc);

}  // namespace
