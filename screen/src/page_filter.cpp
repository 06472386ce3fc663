#include "screen/page_filter.h"

namespace screen {
namespace {

constexpr int kFirst = 320;
constexpr int kLast = 63680;

// Pixels outside the page read as 0.
inline unsigned At(const std::uint8_t* page, int i) {
  return (i < 0 || i >= kPageBytes) ? 0u : page[i];
}

}  // namespace

void BlurFadePage(const std::uint8_t* source, ScreenPage destination, std::uint8_t fade) {
  for (int i = kFirst; i <= kLast; ++i) {
    const unsigned p = source[i];
    const unsigned n = At(source, i - 321) + source[i - 320] + source[i - 319] + source[i - 1] +
                       source[i + 1] + source[i + 319] + At(source, i + 320) + At(source, i + 321);
    unsigned v = (4 * p + n / 2) / 8;
    if (v > fade) v -= fade;
    destination[i] = static_cast<std::uint8_t>(v);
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
