#include "screen/page_filter.h"

#include <cstring>
#include <type_traits>

namespace screen {
namespace {

constexpr int kFirst = 320;
constexpr int kLast = 63680;
constexpr int kLanes = 8;
// Pixels kBulkBegin .. kBulkEnd - 1 have all eight neighbours on the page and
// are a whole number of vectors; the others go through EdgePixel.
constexpr int kBulkBegin = kFirst + 1;
constexpr int kBulkEnd = kBulkBegin + (kLast - 1 - kBulkBegin) / kLanes * kLanes;
// In place, a run of at most 319 pixels has all its upper neighbours before
// its first pixel, so they are final when the run begins.
constexpr int kRun = 38 * kLanes;

using Bytes = std::uint8_t __attribute__((vector_size(kLanes)));
using Words = std::uint16_t __attribute__((vector_size(2 * kLanes)));

// Pixels outside the page read as 0.
inline unsigned At(const std::uint8_t* page, int i) {
  return (i < 0 || i >= kPageBytes) ? 0u : page[i];
}

// One pixel, or kLanes pixels widened to 16 bits.
template <typename T>
inline T Load(const std::uint8_t* p) {
  if constexpr (std::is_same_v<T, Words>) {
    Bytes b;
    std::memcpy(&b, p, sizeof b);
    return __builtin_convertvector(b, Words);
  } else {
    return *p;
  }
}

// 8 * p plus the seven neighbours other than the left one. With the left
// neighbour added, (sum >> 4) is (4p + n/2) / 8.
template <typename T>
inline T Partial(const std::uint8_t* q) {
  return Load<T>(q) * 8 + Load<T>(q - 321) + Load<T>(q - 320) + Load<T>(q - 319) + Load<T>(q + 1) +
         Load<T>(q + 319) + Load<T>(q + 320) + Load<T>(q + 321);
}

template <typename T>
inline T Fade(T v, unsigned fade) {
  if constexpr (std::is_same_v<T, Words>) {
    const auto f = static_cast<std::uint16_t>(fade);
    return v - (reinterpret_cast<Words>(v > f) & f);
  } else {
    return v > fade ? v - fade : v;
  }
}

void EdgePixel(const std::uint8_t* source, std::uint8_t* destination, int i, unsigned fade) {
  const unsigned n = At(source, i - 321) + At(source, i - 320) + At(source, i - 319) +
                     At(source, i - 1) + At(source, i + 1) + At(source, i + 319) +
                     At(source, i + 320) + At(source, i + 321);
  destination[i] = static_cast<std::uint8_t>(Fade((8 * source[i] + n) >> 4, fade));
}

void EdgePixels(const std::uint8_t* source, std::uint8_t* destination, int begin, int end,
                unsigned fade) {
  for (int i = begin; i < end; ++i) EdgePixel(source, destination, i, fade);
}

// Every pixel reads only the source: one vector of pixels at a time.
void BlurSeparate(const std::uint8_t* source, std::uint8_t* destination, unsigned fade) {
  EdgePixels(source, destination, kFirst, kBulkBegin, fade);
  for (int i = kBulkBegin; i < kBulkEnd; i += kLanes) {
    const std::uint8_t* q = source + i;
    const Words v = (Partial<Words>(q) + Load<Words>(q - 1)) >> 4;
    const Bytes out = __builtin_convertvector(Fade(v, fade), Bytes);
    std::memcpy(destination + i, &out, sizeof out);
  }
  EdgePixels(source, destination, kBulkEnd, kLast + 1, fade);
}

// Each pixel waits only for its left neighbour once the row above is final:
// the other seven are summed for a run with vectors, then the run is chained.
void BlurInPlace(std::uint8_t* page, unsigned fade) {
  EdgePixels(page, page, kFirst, kBulkBegin, fade);
  alignas(16) std::uint16_t partial[kRun];
  for (int begin = kBulkBegin; begin < kBulkEnd; begin += kRun) {
    const int count = kBulkEnd - begin < kRun ? kBulkEnd - begin : kRun;
    for (int k = 0; k < count; k += kLanes) {
      const Words sum = Partial<Words>(page + begin + k);
      std::memcpy(partial + k, &sum, sizeof sum);
    }
    unsigned left = page[begin - 1];
    for (int k = 0; k < count; ++k) {
      left = Fade((partial[k] + left) >> 4, fade);
      page[begin + k] = static_cast<std::uint8_t>(left);
    }
  }
  EdgePixels(page, page, kBulkEnd, kLast + 1, fade);
}

}  // namespace

void BlurFadePage(const std::uint8_t* source, ScreenPage destination, std::uint8_t fade) {
  if (source == destination) {
    BlurInPlace(destination, fade);
  } else {
    BlurSeparate(source, destination, fade);
  }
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
