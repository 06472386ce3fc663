#include "screen/page_filter.h"

#include <cstring>
#include <type_traits>

#include "page_filter_paths.h"

namespace screen {
namespace page_filter {
namespace {

// Offsets of the neighbours above; those below are their negatives.
constexpr int kUpLeft = -kWidth - 1;
constexpr int kUp = -kWidth;
constexpr int kUpRight = -kWidth + 1;
constexpr int kLanes = 8;
// Pixels kBulkBegin .. kBulkEnd - 1 have all eight neighbours on the page and
// are a whole number of vectors; the others go through EdgePixel.
constexpr int kBulkBegin = kFirst + 1;
constexpr int kBulkEnd = kBulkBegin + (kLast - 1 - kBulkBegin) / kLanes * kLanes;
// In place, a run of at most kWidth - 1 pixels has all its upper neighbours before
// its first pixel, so they are final when the run begins. A run is chained
// as kLanes segments side by side, one in each lane of a vector.
constexpr int kSegment = 4 * kLanes;
constexpr int kRun = kLanes * kSegment;
static_assert(kRun < kWidth);
constexpr int kWarmUp = 6;

using Words = std::uint16_t __attribute__((vector_size(2 * kLanes)));
using Wide = std::uint8_t __attribute__((vector_size(2 * kLanes)));
using Quads = std::uint64_t __attribute__((vector_size(2 * kLanes)));

// Pixels outside the page read as 0.
inline unsigned At(const std::uint8_t* page, int i) {
  return (i < 0 || i >= kPageBytes) ? 0u : page[i];
}

// In each lane, value where v > limit, else 0. Sums stay below 32768, so the
// signed comparison that SSE2 has serves.
inline Words Above(Words v, std::uint16_t limit, std::uint16_t value) {
  using Shorts = std::int16_t __attribute__((vector_size(2 * kLanes)));
  const Shorts above = reinterpret_cast<Shorts>(v) > static_cast<std::int16_t>(limit);
  return reinterpret_cast<Words>(above) & value;
}

// One pixel, or kLanes pixels widened to 16 bits.
template <typename T>
inline T Load(const std::uint8_t* p) {
  if constexpr (std::is_same_v<T, Words>) {
    // Eight bytes into the low half, then interleaved with zeros.
    std::uint64_t bytes;
    std::memcpy(&bytes, p, sizeof bytes);
    const Wide b = reinterpret_cast<Wide>(Quads{bytes, 0});
    return reinterpret_cast<Words>(
        __builtin_shufflevector(b, Wide{}, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23));
  } else {
    return *p;
  }
}

// The low bytes of kLanes words, which all hold values below 256.
inline void StoreBytes(std::uint8_t* p, Words v) {
  using Bytes = std::uint8_t __attribute__((vector_size(kLanes)));
  const Bytes bytes = __builtin_convertvector(v, Bytes);
  std::memcpy(p, &bytes, sizeof bytes);
}

// 8 * p plus the seven neighbours other than the left one. With the left
// neighbour added, (sum >> 4) is (4p + n/2) / 8.
template <typename T>
inline T Partial(const std::uint8_t* q) {
  return Load<T>(q) * 8 + Load<T>(q + kUpLeft) + Load<T>(q + kUp) + Load<T>(q + kUpRight) +
         Load<T>(q + 1) + Load<T>(q - kUpRight) + Load<T>(q - kUp) + Load<T>(q - kUpLeft);
}

template <typename T>
inline T Fade(T v, unsigned fade) {
  if constexpr (std::is_same_v<T, Words>) {
    return v - Above(v, static_cast<std::uint16_t>(fade), static_cast<std::uint16_t>(fade));
  } else {
    return v > fade ? v - fade : v;
  }
}

inline void EdgePixel(const std::uint8_t* source, std::uint8_t* destination, int i, unsigned fade) {
  const unsigned n = At(source, i + kUpLeft) + At(source, i + kUp) + At(source, i + kUpRight) +
                     At(source, i - 1) + At(source, i + 1) + At(source, i - kUpRight) +
                     At(source, i - kUp) + At(source, i - kUpLeft);
  destination[i] = static_cast<std::uint8_t>(Fade((8 * source[i] + n) >> 4, fade));
}

}  // namespace

void EdgePixels(const std::uint8_t* source, std::uint8_t* destination, int begin, int end,
                unsigned fade) {
  for (int i = begin; i < end; ++i) EdgePixel(source, destination, i, fade);
}

namespace {

// Every pixel reads only the source: one vector of pixels at a time.
void BlurSeparate(const std::uint8_t* source, std::uint8_t* destination, unsigned fade) {
  EdgePixels(source, destination, kFirst, kBulkBegin, fade);
  for (int i = kBulkBegin; i < kBulkEnd; i += kLanes) {
    const std::uint8_t* q = source + i;
    const Words v = (Partial<Words>(q) + Load<Words>(q - 1)) >> 4;
    StoreBytes(destination + i, Fade(v, fade));
  }
  EdgePixels(source, destination, kBulkEnd, kLast + 1, fade);
}

// One link of the chain: the sum with the left neighbour, halved four times,
// less the fade when above it.
inline unsigned Link(unsigned sum, unsigned left, unsigned fade) {
  return Fade((sum + left) >> 4, fade);
}

// A serial run: the sums as vectors, then one link after another.
void ChainRun(std::uint8_t* page, int begin, int count, unsigned fade) {
  alignas(16) std::uint16_t sums[kRun];
  for (int k = 0; k < count; k += kLanes) {
    const Words sum = Partial<Words>(page + begin + k);
    std::memcpy(sums + k, &sum, sizeof sum);
  }
  unsigned left = page[begin - 1];
  for (int k = 0; k < count; ++k) {
    left = Link(sums[k], left, fade);
    page[begin + k] = static_cast<std::uint8_t>(left);
  }
}

// Rows become columns: element t of m[j] moves to element j of m[t].
[[gnu::always_inline]] inline void Transpose(Words (&m)[kLanes]) {
  Words a[kLanes], b[kLanes];
#pragma GCC unroll 8
  for (int k = 0; k < kLanes; k += 2) {
    a[k] = __builtin_shufflevector(m[k], m[k + 1], 0, 8, 1, 9, 2, 10, 3, 11);
    a[k + 1] = __builtin_shufflevector(m[k], m[k + 1], 4, 12, 5, 13, 6, 14, 7, 15);
  }
#pragma GCC unroll 8
  for (int k = 0; k < kLanes; k += 4) {
#pragma GCC unroll 8
    for (int h = 0; h < 2; ++h) {
      b[k + 2 * h] = __builtin_shufflevector(a[k + h], a[k + h + 2], 0, 1, 8, 9, 2, 3, 10, 11);
      b[k + 2 * h + 1] =
          __builtin_shufflevector(a[k + h], a[k + h + 2], 4, 5, 12, 13, 6, 7, 14, 15);
    }
  }
#pragma GCC unroll 8
  for (int k = 0; k < 4; ++k) {
    m[2 * k] = __builtin_shufflevector(b[k], b[k + 4], 0, 1, 2, 3, 8, 9, 10, 11);
    m[2 * k + 1] = __builtin_shufflevector(b[k], b[k + 4], 4, 5, 6, 7, 12, 13, 14, 15);
  }
}

// A run of kRun pixels as kLanes segments chained at once, from the final
// value of the pixel before it; returns the run's last value. Every segment
// but the first starts from a guess: the last kWarmUp pixels of the segment
// before it run from their old left neighbour, and as the chain forgets its
// start by a factor of 16 a link, the guess nearly always comes out true.
// One vector step checks all the guesses; where one is off, the segments are
// followed again in order until the true chain meets the guessed one, after
// which the two agree.
unsigned ChainLanes(std::uint8_t* page, int begin, unsigned before, unsigned fade) {
  std::uint8_t* const run = page + begin;
  Words sums[kSegment];  // sums[t][j]: pixel t of segment j
  for (int t = 0; t < kSegment; t += kLanes) {
    Words block[kLanes];
#pragma GCC unroll 8
    for (int j = 0; j < kLanes; ++j) block[j] = Partial<Words>(run + j * kSegment + t);
    Transpose(block);
#pragma GCC unroll 8
    for (int k = 0; k < kLanes; ++k) sums[t + k] = block[k];
  }

  const auto threshold = static_cast<std::uint16_t>(16 * fade + 15);
  const auto f = static_cast<std::uint16_t>(fade);
  auto link = [&](Words sum, Words left) {
    const Words with_left = sum + left;
    return (with_left >> 4) - Above(with_left, threshold, f);
  };
  // Lane j takes lane j - 1.
  auto from_previous = [](Words v) {
    return __builtin_shufflevector(v, v, 0, 0, 1, 2, 3, 4, 5, 6);
  };

  Words left;
#pragma GCC unroll 8
  for (int j = 0; j < kLanes; ++j) left[j] = run[j * kSegment - kWarmUp - 1];
  for (int t = kSegment - kWarmUp; t < kSegment; ++t) left = link(from_previous(sums[t]), left);
  left[0] = static_cast<std::uint16_t>(before);
  Words first{};
  for (int t = 0; t < kSegment; t += kLanes) {
    Words block[kLanes];
#pragma GCC unroll 8
    for (int k = 0; k < kLanes; ++k) block[k] = left = link(sums[t + k], left);
    if (t == 0) first = block[0];
    Transpose(block);
#pragma GCC unroll 8
    for (int j = 0; j < kLanes; ++j) StoreBytes(run + j * kSegment + t, block[j]);
  }

  Words carried = from_previous(left);
  carried[0] = static_cast<std::uint16_t>(before);
  const Quads off = reinterpret_cast<Quads>(link(sums[0], carried) != first);
  if ((off[0] | off[1]) == 0) return left[kLanes - 1];
  for (int j = 1; j < kLanes; ++j) {
    std::uint8_t* const segment = run + j * kSegment;
    unsigned prior = segment[-1];
    for (int t = 0; t < kSegment; ++t) {
      const unsigned v = Link(sums[t][j], prior, fade);
      if (v == segment[t]) break;
      segment[t] = static_cast<std::uint8_t>(v);
      prior = v;
    }
  }
  return run[kRun - 1];
}

// Each pixel waits only for its left neighbour once the row above is final:
// the other seven are summed with vectors, and the chain of left neighbours
// is followed in segments.
void BlurInPlace(std::uint8_t* page, unsigned fade) {
  EdgePixels(page, page, kFirst, kBulkBegin, fade);
  int begin = kBulkBegin;
  unsigned before = page[begin - 1];
  for (; begin + kRun <= kBulkEnd; begin += kRun) before = ChainLanes(page, begin, before, fade);
  if (begin < kBulkEnd) ChainRun(page, begin, kBulkEnd - begin, fade);
  EdgePixels(page, page, kBulkEnd, kLast + 1, fade);
}

}  // namespace
}  // namespace page_filter

bool BlurFadePathAvailable(BlurFadePath path) {
#if PAGE_FILTER_X86
  if (path == BlurFadePath::kAvx2) return page_filter::HasAvx2();
#endif
  return path == BlurFadePath::kGeneric;
}

void BlurFadePage(const std::uint8_t* source, ScreenPage destination, std::uint8_t fade,
                  [[maybe_unused]] BlurFadePath path) {
  if (source != destination) {
    page_filter::BlurSeparate(source, destination, fade);
#if PAGE_FILTER_X86
  } else if (path == BlurFadePath::kAvx2) {
    page_filter::BlurInPlaceAvx2(destination, fade);
#endif
  } else {
    page_filter::BlurInPlace(destination, fade);
  }
}

void BlurFadePage(const std::uint8_t* source, ScreenPage destination, std::uint8_t fade) {
  static const BlurFadePath fastest =
      BlurFadePathAvailable(BlurFadePath::kAvx2) ? BlurFadePath::kAvx2 : BlurFadePath::kGeneric;
  BlurFadePage(source, destination, fade, fastest);
}

void DrawDisc(std::int16_t x, std::int16_t y, std::uint8_t colour) {
  // Half-widths of rows y-13 .. y; row y+d has the half-width of row y+1-d.
  static constexpr std::int16_t kHalf[14] = {2, 5, 7, 8, 9, 10, 11, 12, 12, 13, 13, 13, 14, 14};
  for (int k = 0; k < 14; ++k) {
    const auto row = static_cast<std::int16_t>(y - 13 + k);
    HLine(static_cast<std::int16_t>(x - kHalf[k]), static_cast<std::int16_t>(x + kHalf[k]), row,
          colour, WorkPage);
  }
  for (int k = 0; k < 14; ++k) {
    const auto row = static_cast<std::int16_t>(y + 14 - k);
    HLine(static_cast<std::int16_t>(x - kHalf[k]), static_cast<std::int16_t>(x + kHalf[k]), row,
          colour, WorkPage);
  }
}

}  // namespace screen
