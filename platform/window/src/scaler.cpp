#include "scaler.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace machine {
namespace {

std::uint32_t Blend(std::uint32_t a, std::uint32_t b, unsigned w) {
  const unsigned v = 256 - w;
  const std::uint32_t odd = ((a & 0x00FF00FF) * v + (b & 0x00FF00FF) * w) >> 8 & 0x00FF00FF;
  const std::uint32_t even = ((a >> 8 & 0x00FF00FF) * v + (b >> 8 & 0x00FF00FF) * w) & 0xFF00FF00;
  return odd | even;
}

std::uint8_t BlendByte(std::uint8_t a, std::uint8_t b, unsigned w) {
  return static_cast<std::uint8_t>((a * (256 - w) + b * w) >> 8);
}

#ifdef __SSE2__
// Four pixels each repeated F times: output vector J takes these lanes.
template <int F, int J>
void StoreRepeated(__m128i four, std::uint32_t* out) {
  constexpr int kLanes =
      (4 * J / F) | ((4 * J + 1) / F) << 2 | ((4 * J + 2) / F) << 4 | ((4 * J + 3) / F) << 6;
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out) + J, _mm_shuffle_epi32(four, kLanes));
}

template <int F, int... J>
void RepeatFour(__m128i four, std::uint32_t* out, std::integer_sequence<int, J...>) {
  (StoreRepeated<F, J>(four, out), ...);
}
#endif

// Each of n pixels F times over; pixel(x) is source pixel x.
template <int F, typename Pixel>
void Repeat(Pixel pixel, int n, std::uint32_t* out) {
  int x = 0;
#ifdef __SSE2__
  for (; x + 4 <= n; x += 4, out += 4 * F) {
    const __m128i four =
        _mm_set_epi32(static_cast<int>(pixel(x + 3)), static_cast<int>(pixel(x + 2)),
                      static_cast<int>(pixel(x + 1)), static_cast<int>(pixel(x)));
    RepeatFour<F>(four, out, std::make_integer_sequence<int, F>());
  }
#endif
  for (; x < n; ++x)
    for (int k = 0; k < F; ++k) *out++ = pixel(x);
}

#ifdef __SSE2__
// Writes a destination row, with streaming stores once aligned: the
// window's pixels go to the display server next, not back to this core.
// one(i) is byte i; sixteen(i) bytes i to i + 15.
template <typename One, typename Sixteen>
void WriteRow(std::uint8_t* out, std::size_t bytes, One one, Sixteen sixteen) {
  std::size_t i = 0;
  for (; i < bytes && reinterpret_cast<std::uintptr_t>(out + i) % 16; ++i) out[i] = one(i);
  for (; i + 16 <= bytes; i += 16)
    _mm_stream_si128(reinterpret_cast<__m128i*>(out + i), sixteen(i));
  for (; i < bytes; ++i) out[i] = one(i);
}

void CopyRow(std::uint8_t* out, const std::uint8_t* a, std::size_t bytes) {
  WriteRow(
      out, bytes, [&](std::size_t i) { return a[i]; },
      [&](std::size_t i) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i)); });
}

void BlendRows(std::uint8_t* out, const std::uint8_t* a, const std::uint8_t* b, std::size_t bytes,
               unsigned w) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i wb = _mm_set1_epi16(static_cast<short>(w));
  const __m128i wa = _mm_set1_epi16(static_cast<short>(256 - w));
  auto half = [&](__m128i x, __m128i y) {
    return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(x, wa), _mm_mullo_epi16(y, wb)), 8);
  };
  WriteRow(
      out, bytes, [&](std::size_t i) { return BlendByte(a[i], b[i], w); },
      [&](std::size_t i) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
        return _mm_packus_epi16(half(_mm_unpacklo_epi8(x, zero), _mm_unpacklo_epi8(y, zero)),
                                half(_mm_unpackhi_epi8(x, zero), _mm_unpackhi_epi8(y, zero)));
      });
}
#else
void CopyRow(std::uint8_t* out, const std::uint8_t* a, std::size_t bytes) {
  std::memcpy(out, a, bytes);
}

void BlendRows(std::uint8_t* out, const std::uint8_t* a, const std::uint8_t* b, std::size_t bytes,
               unsigned w) {
  for (std::size_t i = 0; i < bytes; ++i) out[i] = BlendByte(a[i], b[i], w);
}
#endif

// Shapes this far (as a ratio's logarithm) from the best one reached count as
// equally good: the larger picture wins.
constexpr double kShapeTolerance = 0.05;

Rect Centred(int window_width, int window_height, int width, int height) {
  return {(window_width - width) / 2, (window_height - height) / 2, width, height};
}

Rect FourByThree(int width, int height) {
  if (std::int64_t{width} * 3 > std::int64_t{height} * 4)
    return Centred(width, height, (height * 4 + 1) / 3, height);
  return Centred(width, height, width, (width * 3 + 2) / 4);
}

}  // namespace

Rect PictureRect(int window_width, int window_height, int source_width, int source_height,
                 Scaling scaling) {
  const int most_x = source_width > 0 ? window_width / source_width : 0;
  const int most_y = source_height > 0 ? window_height / source_height : 0;
  if (scaling == Scaling::kSharp || most_x < 1 || most_y < 1)
    return FourByThree(window_width, window_height);
  // How far each pair of factors is from 4:3, and the nearest.
  auto error = [&](int fx, int fy) {
    return std::abs(std::log(3.0 * source_width * fx / (4.0 * source_height * fy)));
  };
  double best = error(1, 1);
  for (int fx = 1; fx <= most_x; ++fx)
    for (int fy = 1; fy <= most_y; ++fy) best = std::min(best, error(fx, fy));
  int width = 0, height = 0;
  double chosen = 0;
  for (int fx = 1; fx <= most_x; ++fx) {
    for (int fy = 1; fy <= most_y; ++fy) {
      const double e = error(fx, fy);
      if (e > best + kShapeTolerance) continue;
      const std::int64_t area = std::int64_t{fx} * source_width * fy * source_height;
      const std::int64_t chosen_area = std::int64_t{width} * height;
      if (area > chosen_area || (area == chosen_area && e < chosen)) {
        width = fx * source_width;
        height = fy * source_height;
        chosen = e;
      }
    }
  }
  return Centred(window_width, window_height, width, height);
}

Rect StartSize(int usable_width, int usable_height) {
  constexpr int kWidth = 960, kHeight = 720;
  const int width = usable_width * 85 / 100, height = usable_height * 85 / 100;
  if (width >= kWidth && height >= kHeight) return {0, 0, kWidth, kHeight};
  const Rect fit = FourByThree(std::max(width, 4), std::max(height, 3));
  return {0, 0, fit.w, fit.h};
}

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
    taps[static_cast<std::size_t>(i)] = a == b || w == 0 ? Tap{i, a, a, 0} : Tap{i, a, b, w};
  }
  return taps;
}

const std::uint32_t* Scaler::WideRow(const Source& src, int y) {
  std::uint32_t* out = wide_[y & 1].data();
  if (wide_y_[y & 1] == y) return out;
  wide_y_[y & 1] = y;
  const int width = width_, repeat = repeat_;
  const int* column = column_pixel_.data();
  auto widen = [&](auto pixel) {
    switch (repeat) {
      case 1:
        return Repeat<1>(pixel, width, out);
      case 2:
        return Repeat<2>(pixel, width, out);
      case 3:
        return Repeat<3>(pixel, width, out);
      case 4:
        return Repeat<4>(pixel, width, out);
      case 5:
        return Repeat<5>(pixel, width, out);
      case 6:
        return Repeat<6>(pixel, width, out);
      default:
        break;
    }
    const int n = dst_width_;
    for (int x = 0; x < n; ++x) out[x] = pixel(column[x]);
    for (const Tap& t : column_blends_) out[t.x] = Blend(pixel(t.a), pixel(t.b), t.w);
  };
  const std::size_t start = static_cast<std::size_t>(y) * width;
  if (src.colours) {
    const std::uint8_t* in = static_cast<const std::uint8_t*>(src.pixels) + start;
    const std::uint32_t* colours = src.colours;
    widen([in, colours](int x) { return colours[in[x]]; });
  } else {
    const std::uint32_t* in = static_cast<const std::uint32_t*>(src.pixels) + start;
    widen([in](int x) { return in[x]; });
  }
  return out;
}

Rows Scaler::Scale(const Source& src, std::uint8_t* dst, int dst_pitch, int dst_width,
                   int dst_height, Rows changed) {
  const int width = src.width, height = src.height;
  if (width != width_ || height != height_ || dst_width != dst_width_ ||
      dst_height != dst_height_) {
    width_ = width;
    height_ = height;
    dst_width_ = dst_width;
    dst_height_ = dst_height;
    const std::vector<Tap> columns = Taps(width, dst_width);
    column_pixel_.clear();
    column_blends_.clear();
    for (const Tap& t : columns) {
      column_pixel_.push_back(t.a);
      if (t.w) column_blends_.push_back(t);
    }
    // A whole multiple wide: every source pixel repeated, nothing blended.
    repeat_ = dst_width % width == 0 ? dst_width / width : 0;
    rows_ = Taps(height, dst_height);
    for (auto& row : wide_) row.resize(static_cast<std::size_t>(dst_width));
  }
  wide_y_[0] = wide_y_[1] = -1;  // the source is new
  const std::size_t bytes = static_cast<std::size_t>(dst_width) * 4;
  Rows drawn{dst_height, 0};
  for (int y = 0; y < dst_height; ++y) {
    const Tap& t = rows_[static_cast<std::size_t>(y)];
    if (t.b < changed.first || t.a >= changed.last) continue;
    if (drawn.first > y) drawn.first = y;
    drawn.last = y + 1;
    auto* out = dst + static_cast<std::ptrdiff_t>(y) * dst_pitch;
    const auto* a = reinterpret_cast<const std::uint8_t*>(WideRow(src, t.a));
    if (t.w)
      BlendRows(out, a, reinterpret_cast<const std::uint8_t*>(WideRow(src, t.b)), bytes, t.w);
    else
      CopyRow(out, a, bytes);
  }
#ifdef __SSE2__
  _mm_sfence();  // the streamed rows are in memory before anyone is told
#endif
  return drawn.empty() ? Rows{} : drawn;
}

}  // namespace machine
