// crt::Down, crt::Across, crt::Pack and crt::Blur in AVX-512 (F and BW): this file alone is built
// for it, and only runs where the processor has it.
#include <immintrin.h>

#include <cstdint>

#include "crt_down.h"
#include "crt_rows.h"

namespace machine::crt {
namespace {

// Does the row work sixteen floats or pixels at a time on processors with AVX-512. DownAvx512
// passes these operations to the shared template DownOn, and PackAvx512 finishes its own tail.
// AcrossAvx512, MixAvx512 and BlurAvx512 stop where a full group no longer fits and return that
// index, from which the caller must go on. Across and Mix share one scheme: load 32 floats from
// the group's first position, permute each column's values into its own quarter, then squeeze four
// quarters into twelve floats.
struct Avx512 {
  using F = __m512;
  static constexpr int kLanes = 16;
  static F Load(const float* p) { return _mm512_loadu_ps(p); }
  static F Set(float v) { return _mm512_set1_ps(v); }
  static F Mul(F a, F b) { return _mm512_mul_ps(a, b); }
  static F MulAdd(F a, F b, F c) { return _mm512_add_ps(_mm512_mul_ps(a, b), c); }
  static F Min(F a, F b) { return _mm512_min_ps(a, b); }
  static F Max(F a, F b) { return _mm512_max_ps(a, b); }
  static F Sqrt(F a) { return _mm512_sqrt_ps(a); }
  // The narrowing takes the integers as unsigned: 300 gives 255, but so would -5, so x must come
  // in above -1.
  static void StoreBytes(F x, std::uint8_t* out) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                     _mm512_cvtusepi32_epi8(_mm512_cvttps_epi32(x)));
  }
};

}  // namespace

void DownAvx512(const RowTerms& terms, const RowInputs& in, int c0, int c1, std::uint8_t* out) {
  DownOn<Avx512>(terms, in, c0, c1, out);
}

int AcrossAvx512(const float* line, const Spread& spread, int x0, int x1, float* out) {
  // Four columns a vector, a column's pixel in each quarter: lane q * 4 + c
  // is column x + q's component c. Its taps come from the eight pixels from
  // first[x] on, picked by a permute, and its weights from the quads or,
  // without them, by a permute from the group's.
  const int taps = spread.taps;
  // Two vectors hold 32 floats, or eight pixels, so a longer filter cannot be done here at all.
  if (taps > 8) return x0;
  const int* first = spread.first;
  const __m512i lane = _mm512_set_epi32(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
  const __m512i column = _mm512_srli_epi32(lane, 2);
  const __m512i component = _mm512_and_si512(lane, _mm512_set1_epi32(3));
  // Index of each column's first weight within the group's: with 6 taps the quarters start at 0,
  // 6, 12 and 18. At 8 taps the last index is 3 * 8 + 7 = 31, the end of the two weight vectors.
  const __m512i weight_of = _mm512_mullo_epi32(column, _mm512_set1_epi32(taps));
  // Drops the spare lane of each quarter: lanes 0, 1, 2, 4, 5, 6 and so on move down to the first
  // twelve places. The top four are masked off at the store.
  const __m512i triples = _mm512_set_epi32(15, 15, 15, 15, 14, 13, 12, 10, 9, 8, 6, 5, 4, 2, 1, 0);
  const __m512i four = _mm512_set1_epi32(4), one = _mm512_set1_epi32(1);
  const int period = spread.period;
  int phase = period ? x0 % period : 0;
  // Taken modulo the period so that one subtraction is enough to wrap the phase. With period 3 the
  // step is 1 and the phases run 0, 1, 2, 0.
  const int step = period ? 4 % period : 0;
  int x = x0;
  for (; x + 4 <= x1; x += 4) {
    const int base = first[x];
    // The test looks at the last column alone, so first must not fall from one column to the next.
    // With 6 taps and starts 10, 10, 11, 12 it gives 2 + 6 = 8 and fits; a last start of 13 would
    // end the loop.
    if (first[x + 3] - base + taps > 8) break;
    const __m128i starts = _mm_sub_epi32(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(first + x)), _mm_set1_epi32(base));
    // A column starting one pixel after base gets indices 4, 5, 6, 7 in its quarter: its start
    // times 4, plus the component.
    __m512i pick = _mm512_add_epi32(
        _mm512_slli_epi32(_mm512_permutexvar_epi32(column, _mm512_castsi128_si512(starts)), 2),
        component);
    const float* pixels = line + static_cast<std::ptrdiff_t>(base) * 4;
    // All 32 floats are read however few the taps need, which is why a line has slack past its
    // end.
    const __m512 low = _mm512_loadu_ps(pixels), high = _mm512_loadu_ps(pixels + 16);
    __m512 sum = _mm512_setzero_ps();
    if (period) {
      const float* quad = spread.quads + static_cast<std::ptrdiff_t>(phase) * taps * 16;
      for (int j = 0; j < taps; ++j) {
        const __m512 pixel = _mm512_permutex2var_ps(low, pick, high);
        sum = _mm512_add_ps(sum, _mm512_mul_ps(_mm512_loadu_ps(quad + j * 16), pixel));
        // Four floats on is the same component of the next pixel.
        pick = _mm512_add_epi32(pick, four);
      }
      phase += step;
      if (phase >= period) phase -= period;
    } else {
      const float* w = spread.weights + static_cast<std::ptrdiff_t>(x) * taps;
      // Reads 32 weights even when the group has fewer, hence the slack after the weights.
      const __m512 w_low = _mm512_loadu_ps(w), w_high = _mm512_loadu_ps(w + 16);
      __m512i weigh = weight_of;
      for (int j = 0; j < taps; ++j) {
        const __m512 pixel = _mm512_permutex2var_ps(low, pick, high);
        const __m512 weight = _mm512_permutex2var_ps(w_low, weigh, w_high);
        sum = _mm512_add_ps(sum, _mm512_mul_ps(weight, pixel));
        pick = _mm512_add_epi32(pick, four);
        weigh = _mm512_add_epi32(weigh, one);
      }
    }
    // The mask limits the store to the group's twelve floats, so nothing spills into the next
    // column.
    _mm512_mask_storeu_ps(out + static_cast<std::ptrdiff_t>(x) * 3, 0x0FFF,
                          _mm512_permutexvar_ps(triples, sum));
  }
  return x;
}

void PackAvx512(const std::uint8_t* rgb, int n, const Pixel32& layout, std::uint8_t* out) {
  // Sixteen pixels a vector: each quarter takes four triples (twelve bytes)
  // and shuffles them to their offsets, the fourth byte from a constant.
  alignas(64) std::uint8_t order[64], fourth[64] = {};
  for (int k = 0; k < 16; ++k) {
    // Pixel 5 is the second of quarter 1: its red index is 16 + 3 = 19, which the loop below
    // brings down to 3.
    const int lane = k / 4 * 16, at = k % 4;
    for (int b = 0; b < 4; ++b) order[k * 4 + b] = 0x80;
    order[k * 4 + layout.red] = static_cast<std::uint8_t>(lane + at * 3);
    order[k * 4 + layout.green] = static_cast<std::uint8_t>(lane + at * 3 + 1);
    order[k * 4 + layout.blue] = static_cast<std::uint8_t>(lane + at * 3 + 2);
    if (layout.fourth >= 0) fourth[k * 4 + layout.fourth] = layout.fourth_value;
  }
  // The shuffle picks within each quarter: its indices are the quarter's own.
  for (int i = 0; i < 64; ++i)
    if (order[i] != 0x80) order[i] = static_cast<std::uint8_t>(order[i] % 16);
  const __m512i shuffle = _mm512_load_si512(order);
  const __m512i constant = _mm512_load_si512(fourth);
  // The byte shuffle cannot cross quarters, so each quarter first gets its own three 32-bit words,
  // twelve bytes. Its fourth word is filler that no shuffle index reaches.
  const __m512i spread = _mm512_set_epi32(0, 11, 10, 9, 0, 8, 7, 6, 0, 5, 4, 3, 0, 2, 1, 0);
  int x = 0;
  for (; x + 16 <= n; x += 16) {
    // The mask has 48 bits set, so just the sixteen triples are read and nothing past them.
    const __m512i triples = _mm512_maskz_loadu_epi8(0xFFFFFFFFFFFFull, rgb + x * 3);
    _mm512_storeu_si512(
        out + x * 4,
        _mm512_or_si512(_mm512_shuffle_epi8(_mm512_permutexvar_epi32(spread, triples), shuffle),
                        constant));
  }
  for (; x < n; ++x) {
    out[x * 4 + layout.red] = rgb[x * 3];
    out[x * 4 + layout.green] = rgb[x * 3 + 1];
    out[x * 4 + layout.blue] = rgb[x * 3 + 2];
    if (layout.fourth >= 0) out[x * 4 + layout.fourth] = layout.fourth_value;
  }
}

int MixAvx512(const float* cells, const int* column, const float* share, int x0, int x1,
              float* out) {
  // As Across: lane q * 4 + c is column x + q's component c, from the 32
  // floats of cells from column[x]'s on.
  const __m512i lane = _mm512_set_epi32(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
  const __m512i quarter = _mm512_srli_epi32(lane, 2);
  const __m512i component = _mm512_and_si512(lane, _mm512_set1_epi32(3));
  const __m512i triples = _mm512_set_epi32(15, 15, 15, 15, 14, 13, 12, 10, 9, 8, 6, 5, 4, 2, 1, 0);
  const __m512i three = _mm512_set1_epi32(3);
  int x = x0;
  for (; x + 4 <= x1; x += 4) {
    const int base = column[x];
    // Columns must not fall here either. Cells 8 apart give 24 + 7 = 31 and pass; 9 apart end the
    // loop.
    if ((column[x + 3] - base) * 3 + 7 > 31) break;
    const __m128i starts = _mm_sub_epi32(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(column + x)), _mm_set1_epi32(base));
    const __m512i from = _mm512_add_epi32(
        _mm512_mullo_epi32(_mm512_permutexvar_epi32(quarter, _mm512_castsi128_si512(starts)),
                           three),
        component);
    const float* left = cells + static_cast<std::ptrdiff_t>(base) * 3;
    // Both loads are made even if the group needs less, so 32 floats must be readable from its
    // first cell.
    const __m512 low = _mm512_loadu_ps(left), high = _mm512_loadu_ps(left + 16);
    const __m512 here = _mm512_permutex2var_ps(low, from, high);
    const __m512 next = _mm512_permutex2var_ps(low, _mm512_add_epi32(from, three), high);
    // Repeats each column's share over its quarter, so all its components mix alike.
    const __m512 shares =
        _mm512_permutexvar_ps(quarter, _mm512_castps128_ps512(_mm_loadu_ps(share + x)));
    const __m512 mixed = _mm512_add_ps(here, _mm512_mul_ps(shares, _mm512_sub_ps(next, here)));
    _mm512_mask_storeu_ps(out + static_cast<std::ptrdiff_t>(x) * 3, 0x0FFF,
                          _mm512_permutexvar_ps(triples, mixed));
  }
  return x;
}

int BlurAvx512(const float* in, std::ptrdiff_t step, const float* kernel, int radius, int n,
               float* out) {
  int i = 0;
  // With n = 40 this fills 0..31 and returns 32. Each sum adds the weights in the same order as
  // the caller's loop, starting from zero.
  for (; i + 16 <= n; i += 16) {
    __m512 sum = _mm512_setzero_ps();
    for (int k = 0; k <= 2 * radius; ++k)
      sum = _mm512_add_ps(sum, _mm512_mul_ps(_mm512_set1_ps(kernel[k]),
                                             _mm512_loadu_ps(in + (k - radius) * step + i)));
    _mm512_storeu_ps(out + i, sum);
  }
  return i;
}

}  // namespace machine::crt
