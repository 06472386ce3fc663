/*
 * Runs the monitor picture's row loops on the widest vectors the processor offers, with SSE or
 * plain code as the fallback. The wide versions of Pack and Down take the whole range, so control
 * returns straight after them. Those of Across, Mix and Blur return the first index they left, and
 * the loop here goes on from it. Across and Mix must write their columns left to right, since each
 * store of four floats spills one into the next column.
 */
#include "crt_rows.h"

#include <cmath>
#include <cstring>

#include "crt_down.h"
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace machine::crt {
namespace {

#ifdef __SSE2__
struct Sse {
  using F = __m128;
  static constexpr int kLanes = 4;
  static F Load(const float* p) { return _mm_loadu_ps(p); }
  static F Set(float v) { return _mm_set1_ps(v); }
  static F Mul(F a, F b) { return _mm_mul_ps(a, b); }
  static F MulAdd(F a, F b, F c) { return _mm_add_ps(_mm_mul_ps(a, b), c); }
  static F Min(F a, F b) { return _mm_min_ps(a, b); }
  static F Max(F a, F b) { return _mm_max_ps(a, b); }
  static F Sqrt(F a) { return _mm_sqrt_ps(a); }
  // Truncates, then narrows twice with saturation, so 300.7 becomes 255 and -5 becomes 0. Exactly
  // four bytes are written.
  static void StoreBytes(F x, std::uint8_t* out) {
    const __m128i i = _mm_cvttps_epi32(x);
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(i, i), _mm_setzero_si128());
    const int four = _mm_cvtsi128_si32(bytes);
    std::memcpy(out, &four, 4);
  }
};
using Native = Sse;
#else
struct Scalar {
  using F = float;
  static constexpr int kLanes = 1;
  static F Load(const float* p) { return *p; }
  static F Set(float v) { return v; }
  static F Mul(F a, F b) { return a * b; }
  static F MulAdd(F a, F b, F c) { return a * b + c; }
  static F Min(F a, F b) { return a < b ? a : b; }
  static F Max(F a, F b) { return a > b ? a : b; }
  static F Sqrt(F a) { return std::sqrt(a); }
  // The cast does not saturate: x must already truncate to 0..255.
  static void StoreBytes(F x, std::uint8_t* out) { *out = static_cast<std::uint8_t>(x); }
};
using Native = Scalar;
#endif

// Four floats: a pixel's red, green, blue and a spare.
typedef float Four __attribute__((vector_size(16)));

}  // namespace

namespace {

template <int kTaps>
void AcrossTaps(const float* line, const int* first, const float* weights, int taps, int x0, int x1,
                float* out) {
  // A nonzero kTaps fixes the loop count at compile time; 0 takes it from taps.
  const int n = kTaps ? kTaps : taps;
  for (int x = x0; x < x1; ++x) {
    const float* w = weights + static_cast<std::ptrdiff_t>(x) * n;
    const float* in = line + static_cast<std::ptrdiff_t>(first[x]) * 4;
    Four sum = {0, 0, 0, 0};
    for (int j = 0; j < n; ++j) {
      Four pixel;
      std::memcpy(&pixel, in + j * 4, sizeof pixel);
      sum += w[j] * pixel;
    }
    // The fourth lane is overwritten by the next column.
    std::memcpy(out + static_cast<std::ptrdiff_t>(x) * 3, &sum, sizeof sum);
  }
}

}  // namespace

namespace {

#ifdef BUMPSHOW_CRT_AVX
bool HasAvx2() {
  // The static keeps the answer, so the processor is asked once, on the first call.
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}
bool HasAvx512() {
  static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
  return has;
}
#endif

}  // namespace

void Across(const float* line, const Spread& spread, int x0, int x1, float* out) {
#ifdef BUMPSHOW_CRT_AVX
  // With more than 8 taps x0 comes back unchanged and every column is done below.
  if (HasAvx512()) x0 = AcrossAvx512(line, spread, x0, x1, out);
#endif
  const int* first = spread.first;
  const float* weights = spread.weights;
  const int taps = spread.taps;
  switch (taps) {
    case 4:
      return AcrossTaps<4>(line, first, weights, taps, x0, x1, out);
    case 6:
      return AcrossTaps<6>(line, first, weights, taps, x0, x1, out);
    default:
      return AcrossTaps<0>(line, first, weights, taps, x0, x1, out);
  }
}

void Pack(const std::uint8_t* rgb, int n, const Pixel32& layout, std::uint8_t* out) {
#ifdef BUMPSHOW_CRT_AVX
  if (HasAvx512()) return PackAvx512(rgb, n, layout, out);
  if (HasAvx2()) return PackAvx2(rgb, n, layout, out);
#endif
  for (int x = 0; x < n; ++x, rgb += 3, out += 4) {
    out[layout.red] = rgb[0];
    out[layout.green] = rgb[1];
    out[layout.blue] = rgb[2];
    if (layout.fourth >= 0) out[layout.fourth] = layout.fourth_value;
  }
}

void Mix(const float* cells, const int* column, const float* share, int x0, int x1, float* out) {
#ifdef BUMPSHOW_CRT_AVX
  if (HasAvx512()) x0 = MixAvx512(cells, column, share, x0, x1, out);
#endif
  // Four floats a column: its three and the next column's first, which that
  // column then writes.
  for (int x = x0; x < x1; ++x) {
    // Seven floats are read from here on, so the next cell must be readable even where share is 0.
    // With 8 here, 16 next and a share of 0.25 the result is 8 + 0.25 * 8 = 10.
    const float* left = cells + column[x] * 3;
    Four here, next;
    std::memcpy(&here, left, sizeof here);
    std::memcpy(&next, left + 3, sizeof next);
    const Four mixed = here + share[x] * (next - here);
    std::memcpy(out + static_cast<std::ptrdiff_t>(x) * 3, &mixed, sizeof mixed);
  }
}

void Blur(const float* in, std::ptrdiff_t step, const float* kernel, int radius, int n,
          float* out) {
  int i0 = 0;
#ifdef BUMPSHOW_CRT_AVX
  if (HasAvx512()) i0 = BlurAvx512(in, step, kernel, radius, n, out);
#endif
  // Cleared first because each kernel weight then adds a pass over the row; out must therefore not
  // overlap the input.
  for (int i = i0; i < n; ++i) out[i] = 0;
  for (int k = 0; k <= 2 * radius; ++k) {
    const float w = kernel[k];
    // With radius 2, k = 0 reads two steps before i and k = 4 two steps after, so in needs radius
    // steps of readable values on both sides.
    const float* from = in + (k - radius) * step;
    for (int i = i0; i < n; ++i) out[i] += w * from[i];
  }
}

void Down(const RowTerms& terms, const RowInputs& in, int c0, int c1, std::uint8_t* out) {
#ifdef BUMPSHOW_CRT_AVX
  if (HasAvx512()) return DownAvx512(terms, in, c0, c1, out);
  if (HasAvx2()) return DownAvx2(terms, in, c0, c1, out);
#endif
  DownOn<Native>(terms, in, c0, c1, out);
}

}  // namespace machine::crt
