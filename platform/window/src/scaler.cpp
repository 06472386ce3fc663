#include "scaler.h"

#include <cmath>
#include <cstring>

namespace machine {
namespace {

std::uint32_t Blend(std::uint32_t a, std::uint32_t b, unsigned w) {
  const unsigned v = 256 - w;
  const std::uint32_t odd = ((a & 0x00FF00FF) * v + (b & 0x00FF00FF) * w) >> 8 & 0x00FF00FF;
  const std::uint32_t even = ((a >> 8 & 0x00FF00FF) * v + (b >> 8 & 0x00FF00FF) * w) & 0xFF00FF00;
  return odd | even;
}

}  // namespace

// Linear sampling of the picture upscaled by f = ceil(target / source), at
// the centres of the target's pixels.
std::vector<Scaler::Tap> Scaler::Taps(int source, int target) {
  const int f = target <= source ? 1 : (target + source - 1) / source;
  const double step = static_cast<double>(source) * f / target;
  const int last = source * f - 1;
  std::vector<Tap> taps(static_cast<std::size_t>(target));
  for (int i = 0; i < target; ++i) {
    double u = (i + 0.5) * step - 0.5;
    if (u < 0) u = 0;
    const int p = static_cast<int>(std::floor(u));
    const int q = p < last ? p + 1 : last;
    const int a = p / f, b = q / f;
    const unsigned w = static_cast<unsigned>(std::lround((u - p) * 256));
    taps[static_cast<std::size_t>(i)] = a == b || w == 0 ? Tap{a, a, 0} : Tap{a, b, w};
  }
  return taps;
}

void Scaler::Scale(const std::uint32_t* src, int width, int height, std::uint8_t* dst,
                   int dst_pitch, int dst_width, int dst_height) {
  if (width != width_ || height != height_ || dst_width != dst_width_ ||
      dst_height != dst_height_) {
    width_ = width;
    height_ = height;
    dst_width_ = dst_width;
    dst_height_ = dst_height;
    columns_ = Taps(width, dst_width);
    rows_ = Taps(height, dst_height);
    wide_rows_.resize(static_cast<std::size_t>(height) * dst_width);
  }
  for (int y = 0; y < height; ++y) {
    const std::uint32_t* in = src + static_cast<std::size_t>(y) * width;
    std::uint32_t* out = &wide_rows_[static_cast<std::size_t>(y) * dst_width];
    for (int x = 0; x < dst_width; ++x) {
      const Tap& t = columns_[static_cast<std::size_t>(x)];
      out[x] = t.w ? Blend(in[t.a], in[t.b], t.w) : in[t.a];
    }
  }
  for (int y = 0; y < dst_height; ++y) {
    const Tap& t = rows_[static_cast<std::size_t>(y)];
    const std::uint32_t* a = &wide_rows_[static_cast<std::size_t>(t.a) * dst_width];
    auto* out = reinterpret_cast<std::uint32_t*>(dst + static_cast<std::ptrdiff_t>(y) * dst_pitch);
    if (!t.w) {
      std::memcpy(out, a, static_cast<std::size_t>(dst_width) * 4);
      continue;
    }
    // Channel by channel, which the compiler turns into vector code.
    const auto* a8 = reinterpret_cast<const std::uint8_t*>(a);
    const auto* b8 = reinterpret_cast<const std::uint8_t*>(
        &wide_rows_[static_cast<std::size_t>(t.b) * dst_width]);
    auto* out8 = reinterpret_cast<std::uint8_t*>(out);
    const std::uint16_t w = static_cast<std::uint16_t>(t.w),
                        v = static_cast<std::uint16_t>(256 - t.w);
    for (int i = 0; i < dst_width * 4; ++i)
      out8[i] = static_cast<std::uint8_t>((a8[i] * v + b8[i] * w) >> 8);
  }
}

}  // namespace machine
