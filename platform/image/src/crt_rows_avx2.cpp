// crt::Down and crt::Pack in AVX2: this file alone is built for them, and only
// runs where the processor has them.
#include <immintrin.h>

#include <cstdint>

#include "crt_down.h"
#include "crt_rows.h"

namespace machine::crt {
namespace {

// Turns eight floats, or four pixels, at a time into bytes on processors with AVX2. DownAvx2 gives
// these operations to the shared template DownOn as its vector type, while PackAvx2 works on bytes
// directly and builds its shuffle from the layout on each call. The callers return straight after
// either one, so both have to cover the whole range.
struct Avx2 {
  using F = __m256;
  static constexpr int kLanes = 8;
  static F Load(const float* p) { return _mm256_loadu_ps(p); }
  static F Set(float v) { return _mm256_set1_ps(v); }
  static F Mul(F a, F b) { return _mm256_mul_ps(a, b); }
  static F MulAdd(F a, F b, F c) { return _mm256_add_ps(_mm256_mul_ps(a, b), c); }
  static F Min(F a, F b) { return _mm256_min_ps(a, b); }
  static F Max(F a, F b) { return _mm256_max_ps(a, b); }
  static F Sqrt(F a) { return _mm256_sqrt_ps(a); }
  static void StoreBytes(F x, std::uint8_t* out) {
    const __m256i i = _mm256_cvttps_epi32(x);
    // The halves are packed as two 128-bit vectors because a 256-bit pack works within each half
    // and would leave the words out of order.
    const __m128i words =
        _mm_packs_epi32(_mm256_castsi256_si128(i), _mm256_extracti128_si256(i, 1));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(words, words));
  }
};

}  // namespace

void DownAvx2(const RowTerms& terms, const RowInputs& in, int c0, int c1, std::uint8_t* out) {
  DownOn<Avx2>(terms, in, c0, c1, out);
}

void PackAvx2(const std::uint8_t* rgb, int n, const Pixel32& layout, std::uint8_t* out) {
  // Four pixels a shuffle: the bytes of each pixel's triple to its offsets,
  // the fourth byte from a constant.
  alignas(16) std::uint8_t order[16], fourth[16] = {};
  for (int k = 0; k < 4; ++k) {
    // A set top bit makes the shuffle give zero, so the constant can be ORed in.
    for (int b = 0; b < 4; ++b) order[k * 4 + b] = 0x80;
    // For pixel 2 with red at offset 2, order[10] is 6, where the third triple starts.
    order[k * 4 + layout.red] = static_cast<std::uint8_t>(k * 3);
    order[k * 4 + layout.green] = static_cast<std::uint8_t>(k * 3 + 1);
    order[k * 4 + layout.blue] = static_cast<std::uint8_t>(k * 3 + 2);
    if (layout.fourth >= 0) fourth[k * 4 + layout.fourth] = layout.fourth_value;
  }
  const __m128i shuffle = _mm_load_si128(reinterpret_cast<const __m128i*>(order));
  const __m128i constant = _mm_load_si128(reinterpret_cast<const __m128i*>(fourth));
  int x = 0;
  // Each load takes 16 bytes and uses 12, so the last group can read the 4 bytes of slack past the
  // end.
  for (; x + 4 <= n; x += 4) {
    const __m128i triples = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rgb + x * 3));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x * 4),
                     _mm_or_si128(_mm_shuffle_epi8(triples, shuffle), constant));
  }
  for (; x < n; ++x) {
    out[x * 4 + layout.red] = rgb[x * 3];
    out[x * 4 + layout.green] = rgb[x * 3 + 1];
    out[x * 4 + layout.blue] = rgb[x * 3 + 2];
    if (layout.fourth >= 0) out[x * 4 + layout.fourth] = layout.fourth_value;
  }
}

}  // namespace machine::crt
