// The monitor's look against the sharp scaler, a frame at the window's and
// the video's sizes and at 4K, on one core.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/crt_look.h"
#include "platform/sharp_scaler.h"

namespace {

using machine::Rgb;

// A plasma-like 320x200 frame and its palette, or text mode's look.
struct Frame {
  // Pixels are palette indices, one byte each, row after row without padding, so every index must
  // be below the palette's size.
  int width, height;
  std::vector<std::uint8_t> pixels;
  std::vector<Rgb> palette;
};

Frame Plasma() {
  Frame f{320, 200, std::vector<std::uint8_t>(320 * 200), std::vector<Rgb>(256)};
  // Entry i mixes three ramps, so 200 gives {200, 55, 100}. All 256 byte values have a colour.
  for (int i = 0; i < 256; ++i)
    f.palette[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(i),
                                              static_cast<std::uint8_t>(255 - i),
                                              static_cast<std::uint8_t>(i / 2)};
  // Both sines together swing by at most 126 about 128, so the indices stay within 2 to 254 and
  // the cast cannot wrap.
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x)
      f.pixels[static_cast<std::size_t>(y) * 320 + x] =
          static_cast<std::uint8_t>(128 + 63 * std::sin(x * 0.07) + 63 * std::sin(y * 0.11));
  return f;
}

Frame Text() {
  Frame f{720, 400, std::vector<std::uint8_t>(720 * 400), {{0, 0, 0}, {170, 170, 170}}};
  // The comparison yields 0 or 1, the two palette entries. Every ninth column stays dark: x = 1, y
  // = 1 gives 10 % 5 == 0 and is lit, while x = 8, y = 3 gives 65 % 5 == 0 but is column 8, so it
  // stays 0.
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 720; ++x)
      f.pixels[static_cast<std::size_t>(y) * 720 + x] = (x % 9 < 8 && (x * 7 + y * 3) % 5 == 0);
  return f;
}

void Crt(benchmark::State& state, const Frame& frame) {
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  // Built before the timed loop, so the cost of setting up for these sizes is left out of the
  // result.
  machine::CrtLook look(frame.width, frame.height, width, height);
  std::vector<std::uint8_t> out(static_cast<std::size_t>(width) * height * 4);
  // Points into the frame's pixels, so the frame has to outlive the loop.
  const machine::CrtPicture picture{frame.pixels.data(), frame.width, frame.height, frame.palette};
  const machine::CrtLayout layout{4, 2, 1, 0, 3, 0xFF};
  for (auto _ : state) {
    // The row stride is in bytes: 1440 pixels make 5760.
    look.Draw(picture, out.data(), static_cast<std::ptrdiff_t>(width) * 4, layout);
    benchmark::DoNotOptimize(out.data());
  }
}

// The temporary frame lives until Crt returns, and is drawn before timing starts.
void BM_CrtGraphics(benchmark::State& state) { Crt(state, Plasma()); }
BENCHMARK(BM_CrtGraphics)
    ->Args({960, 720})
    ->Args({1440, 1080})
    ->Args({2880, 2160})
    ->Unit(benchmark::kMillisecond);

void BM_CrtText(benchmark::State& state) { Crt(state, Text()); }
BENCHMARK(BM_CrtText)->Args({960, 720})->Args({1440, 1080})->Unit(benchmark::kMillisecond);

// The video's sharp scaler on the three planes of the same frame.
void BM_SharpGraphics(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  const Frame frame = Plasma();
  const machine::SharpScaler scaler(320, 200, width, height);
  // Widens the byte indices to the 16-bit samples that Scale is given here.
  std::vector<std::uint16_t> plane(frame.pixels.begin(), frame.pixels.end());
  std::vector<std::uint8_t> out(static_cast<std::size_t>(width) * height);
  for (auto _ : state) {
    // One plane scaled three times stands for three full-size planes; each pass writes over the
    // last in the same buffer.
    for (int p = 0; p < 3; ++p) scaler.Scale(plane.data(), out.data(), width);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_SharpGraphics)->Args({1440, 1080})->Unit(benchmark::kMillisecond);

}  // namespace
