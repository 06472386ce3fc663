// The page services against the C library's own fill and copy.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "screen/screen.h"

namespace {

using screen::kPageBytes;

void BM_FillPage(benchmark::State& state) {
  std::vector<std::uint8_t> page(kPageBytes);
  std::uint8_t value = 0;
  for (auto _ : state) {
    // The value changes with each pass and wraps from 255 to 0, so successive fills write
    // different bytes.
    screen::FillPage(page.data(), ++value);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FillPage);

void BM_Memset(benchmark::State& state) {
  std::vector<std::uint8_t> page(kPageBytes);
  int value = 0;
  for (auto _ : state) {
    // memset converts its value to an unsigned char, so the growing int yields the same byte
    // sequence as BM_FillPage and the two timings compare like with like.
    std::memset(page.data(), ++value, kPageBytes);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Memset);

void BM_CopyPage(benchmark::State& state) {
  std::vector<std::uint8_t> source(kPageBytes, 7), destination(kPageBytes);
  for (auto _ : state) {
    screen::CopyPage(source.data(), destination.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_CopyPage);

void BM_Memcpy(benchmark::State& state) {
  // Two separate buffers, as memcpy does not allow overlap, set up just as in BM_CopyPage.
  std::vector<std::uint8_t> source(kPageBytes, 7), destination(kPageBytes);
  for (auto _ : state) {
    std::memcpy(destination.data(), source.data(), kPageBytes);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Memcpy);

// A run as long as the disc's widest row.
void BM_HLine(benchmark::State& state) {
  std::vector<std::uint8_t> page(kPageBytes);
  std::int16_t y = 0;
  for (auto _ : state) {
    screen::HLine(146, 174, y, 9, page.data());
    // Walks down the rows and returns from 199 to 0, which spreads the writes over the page and
    // keeps them inside it.
    y = static_cast<std::int16_t>((y + 1) % 200);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_HLine);

void BM_PutPixel(benchmark::State& state) {
  std::vector<std::uint8_t> page(kPageBytes);
  for (auto _ : state) {
    // Every eighth pixel both ways: 200 / 8 = 25 rows of 320 / 8 = 40 pixels, 1000 calls an
    // iteration.
    for (std::int16_t y = 0; y < 200; y += 8)
      for (std::int16_t x = 0; x < 320; x += 8) screen::PutPixel(x, y, 255, page.data());
    benchmark::ClobberMemory();
  }
  // Reports pixels per second; the factors 25 and 40 must follow the loop steps above.
  state.SetItemsProcessed(state.iterations() * 25 * 40);
}
BENCHMARK(BM_PutPixel);

}  // namespace
