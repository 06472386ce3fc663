// The smoothing pass in place with AVX2, for processors that have it.
#include "page_filter_paths.h"

#if PAGE_FILTER_X86

#include <immintrin.h>

#include <cstdint>
#include <cstring>

#define AVX2 [[gnu::target("avx2"), gnu::always_inline]] inline

namespace screen::page_filter {
namespace {

// The pixels are summed in 32-byte blocks, as the words of their even and of
// their odd pixels. A run is 16 segments of 16 pixels chained side by side,
// one in each lane; a block holds two segments, one in each 128-bit half.
constexpr int kBlock = 32;
constexpr int kSegment = 16;
constexpr int kRun = 16 * kSegment;
static_assert(kRun < kWidth, "a run's upper neighbours lie before it");
constexpr int kWarmUp = 6;
// Runs from kFirst + 1 whose reads all stay on the page; the rest of the
// pass, shorter than a run, goes on a copy of the page's end.
constexpr int kReadAfter = kWidth + 2 + kBlock;  // past a block's start
constexpr int kRuns = (kPageBytes - kReadAfter - (kFirst + 1 + kRun - kBlock)) / kRun + 1;
constexpr int kTail = kLast + 1 - (kFirst + 1 + kRuns * kRun);
static_assert(kTail > 0 && kTail <= kRun);
constexpr int kPadBefore = kWidth + kBlock;

AVX2 __m256i Load(const std::uint8_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// Word k: byte 2k times low plus byte 2k + 1 times high.
AVX2 __m256i PairSums(const std::uint8_t* p, int low, int high) {
  return _mm256_maddubs_epi16(Load(p), _mm256_set1_epi16(static_cast<short>(high << 8 | low)));
}

// 8 * p plus the seven neighbours other than the left one, for the even
// pixels of the block at q (or, one byte on, for its odd pixels).
AVX2 __m256i Partials(const std::uint8_t* q) {
  constexpr int w = kWidth;
  return _mm256_add_epi16(
      _mm256_add_epi16(PairSums(q, 8, 1),
                       _mm256_add_epi16(PairSums(q - w - 1, 1, 1), PairSums(q - w + 1, 1, 0))),
      _mm256_add_epi16(PairSums(q + w - 1, 1, 1), PairSums(q + w + 1, 1, 0)));
}

// Within each 128-bit half, element t of m[k] moves to element k of m[t].
AVX2 void Transpose(__m256i (&m)[8]) {
  __m256i a[8], b[8];
#pragma GCC unroll 8
  for (int k = 0; k < 8; k += 2) {
    a[k] = _mm256_unpacklo_epi16(m[k], m[k + 1]);
    a[k + 1] = _mm256_unpackhi_epi16(m[k], m[k + 1]);
  }
#pragma GCC unroll 8
  for (int k = 0; k < 8; k += 4) {
    b[k] = _mm256_unpacklo_epi32(a[k], a[k + 2]);
    b[k + 1] = _mm256_unpackhi_epi32(a[k], a[k + 2]);
    b[k + 2] = _mm256_unpacklo_epi32(a[k + 1], a[k + 3]);
    b[k + 3] = _mm256_unpackhi_epi32(a[k + 1], a[k + 3]);
  }
#pragma GCC unroll 8
  for (int k = 0; k < 4; ++k) {
    m[2 * k] = _mm256_unpacklo_epi64(b[k], b[k + 4]);
    m[2 * k + 1] = _mm256_unpackhi_epi64(b[k], b[k + 4]);
  }
}

// Transposed, block m's segments sit in lanes m and 8 + m.
constexpr int LaneOf(int segment) { return segment % 2 * 8 + segment / 2; }

// Each segment's lane takes the previous segment's value; the first takes
// first.
AVX2 __m256i FromPrevious(__m256i v, unsigned first) {
  const __m256i swapped = _mm256_permute2x128_si256(v, v, 0x01);
  const __m256i moved = _mm256_blend_epi32(_mm256_bslli_epi128(swapped, 2), swapped, 0xF0);
  return _mm256_or_si256(moved, _mm256_setr_epi16(static_cast<short>(first), 0, 0, 0, 0, 0, 0, 0, 0,
                                                  0, 0, 0, 0, 0, 0, 0));
}

// The value before the pass of pixel t of every segment.
AVX2 __m256i OldValues(const std::uint8_t* run, int t) {
  __m256i bytes = _mm256_setzero_si256();
#pragma GCC unroll 8
  for (int m = 0; m < 8; ++m) {
    // Byte t of each half moves to byte m of that half.
    alignas(32) std::int8_t pick[32];
    for (int k = 0; k < 32; ++k) pick[k] = static_cast<std::int8_t>(k % 16 == m ? t : -128);
    bytes = _mm256_or_si256(
        bytes, _mm256_shuffle_epi8(Load(run + m * kBlock),
                                   _mm256_load_si256(reinterpret_cast<const __m256i*>(pick))));
  }
  return _mm256_unpacklo_epi8(bytes, _mm256_setzero_si256());
}

// One link of every chain: (sum + left) / 16, less the fade when above it,
// that is when left exceeds threshold = 16 * fade + 15 - sum. Comparing left
// alone lets the comparison run beside the sum. Without a fade a link is
// the sum alone, and the chain runs faster.
template <bool kFades>
AVX2 __m256i Link(__m256i sum, __m256i threshold, __m256i left, __m256i fade) {
  const __m256i link = _mm256_srli_epi16(_mm256_add_epi16(sum, left), 4);
  if constexpr (!kFades) return link;
  return _mm256_sub_epi16(link, _mm256_and_si256(_mm256_cmpgt_epi16(left, threshold), fade));
}

// A run of kRun pixels from the final value of the pixel before it; returns
// the run's last value. Every segment but the first starts from a guess: the
// last kWarmUp pixels of the segment before it, chained from their old left
// neighbour. As the chain forgets its start by a factor of 16 a link, the
// guess nearly always comes out true. One step checks all the guesses; where
// one is off, the segments are followed again in order until the true chain
// meets the guessed one, after which the two agree.
template <bool kFades>
[[gnu::target("avx2")]] unsigned ChainRun(std::uint8_t* run, unsigned before, unsigned fade) {
  const __m256i fade_limit = _mm256_set1_epi16(static_cast<short>(16 * fade + 15));
  const __m256i fade_amount = _mm256_set1_epi16(static_cast<short>(fade));
  __m256i sums[kSegment];  // sums[t]: pixel t of every segment
  __m256i thresholds[kSegment];
#pragma GCC unroll 2
  for (int odd = 0; odd < 2; ++odd) {
    __m256i v[8];
#pragma GCC unroll 8
    for (int m = 0; m < 8; ++m) {
      v[m] = Partials(run + m * kBlock + odd);
      // Each block's sums are complete before the next block's loads, so
      // that they are not all held at once.
      asm("" : "+x"(v[m]));
    }
    Transpose(v);
#pragma GCC unroll 8
    for (int k = 0; k < 8; ++k) {
      sums[2 * k + odd] = v[k];
      thresholds[2 * k + odd] = _mm256_sub_epi16(fade_limit, v[k]);
    }
  }

  __m256i guess = OldValues(run, kSegment - kWarmUp - 1);
#pragma GCC unroll 16
  for (int t = kSegment - kWarmUp; t < kSegment; ++t)
    guess = Link<kFades>(sums[t], thresholds[t], guess, fade_amount);
  __m256i left = FromPrevious(guess, before);
  __m256i first = left;
  // Pixels 2k and 2k + 1 of every segment as the two bytes of a word.
  __m256i pairs[8];
#pragma GCC unroll 8
  for (int k = 0; k < 8; ++k) {
    const __m256i even = left = Link<kFades>(sums[2 * k], thresholds[2 * k], left, fade_amount);
    if (k == 0) first = even;
    left = Link<kFades>(sums[2 * k + 1], thresholds[2 * k + 1], left, fade_amount);
    pairs[k] = _mm256_or_si256(even, _mm256_slli_epi16(left, 8));
  }
  const __m256i check =
      Link<kFades>(sums[0], thresholds[0], FromPrevious(left, before), fade_amount);
  const bool guessed_right = _mm256_movemask_epi8(_mm256_cmpeq_epi16(check, first)) == -1;
  Transpose(pairs);
#pragma GCC unroll 8
  for (int m = 0; m < 8; ++m)
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(run + m * kBlock), pairs[m]);
  if (guessed_right) return static_cast<unsigned>(_mm256_extract_epi16(left, 15));

  alignas(32) std::uint16_t sum_at[kSegment][16];
  for (int t = 0; t < kSegment; ++t)
    _mm256_store_si256(reinterpret_cast<__m256i*>(sum_at[t]), sums[t]);
  for (int j = 1; j < 16; ++j) {
    std::uint8_t* const segment = run + j * kSegment;
    unsigned prior = segment[-1];
    for (int t = 0; t < kSegment; ++t) {
      unsigned v = (sum_at[t][LaneOf(j)] + prior) >> 4;
      if (v > fade) v -= fade;
      if (v == segment[t]) break;
      segment[t] = static_cast<std::uint8_t>(v);
      prior = v;
    }
  }
  return run[kRun - 1];
}

template <bool kFades>
[[gnu::target("avx2")]] void BlurInPlace(std::uint8_t* page, unsigned fade) {
  EdgePixels(page, page, kFirst, kFirst + 1, fade);
  unsigned before = page[kFirst];
  std::uint8_t* run = page + kFirst + 1;
  for (int k = 0; k < kRuns; ++k, run += kRun) before = ChainRun<kFades>(run, before, fade);

  // The rest as one run on a copy whose bytes past the page read 0.
  alignas(32) std::uint8_t copy[kPadBefore + kRun + kReadAfter] = {};
  const std::uint8_t* const from = run - kPadBefore;
  std::memcpy(copy, from, static_cast<std::size_t>(page + kPageBytes - from));
  ChainRun<kFades>(copy + kPadBefore, before, fade);
  std::memcpy(run, copy + kPadBefore, kTail);
}

}  // namespace

bool HasAvx2() { return __builtin_cpu_supports("avx2"); }

void BlurInPlaceAvx2(std::uint8_t* page, unsigned fade) {
  if (fade == 0) {
    BlurInPlace<false>(page, fade);
  } else {
    BlurInPlace<true>(page, fade);
  }
}

}  // namespace screen::page_filter

#endif  // PAGE_FILTER_X86
