#include "scaler.h"

#include <gtest/gtest.h>

#include <vector>

namespace machine {
namespace {

std::vector<std::uint32_t> ScaleRow(const std::vector<std::uint32_t>& src, int width) {
  Scaler scaler;
  std::vector<std::uint32_t> out(static_cast<std::size_t>(width));
  scaler.Scale({src.data(), nullptr, static_cast<int>(src.size()), 1},
               reinterpret_cast<std::uint8_t*>(out.data()), width * 4, width, 1, {0, 1});
  return out;
}

TEST(Scaler, WholeMultiplesRepeatPixelsExactly) {
  const std::vector<std::uint32_t> src = {0x00102030, 0x00FFFFFF, 0x00000000};
  const auto out = ScaleRow(src, 9);
  for (int x = 0; x < 9; ++x) EXPECT_EQ(out[x], src[x / 3]) << x;
}

TEST(Scaler, BlendsOnlyWhereUpscaledPixelsMeet) {
  // 4 -> 8 (twice) -> 6: pixels inside one source pixel stay exact, the two
  // that straddle a boundary are the mean of their neighbours.
  const std::vector<std::uint32_t> src = {0x00000000, 0x00C8C8C8, 0x00FF0000, 0x000000FF};
  const auto out = ScaleRow(src, 6);
  const std::vector<std::uint32_t> want = {0x00000000, 0x00646464, 0x00C8C8C8,
                                           0x00FF0000, 0x007F007F, 0x000000FF};
  EXPECT_EQ(out, want);
}

TEST(Scaler, RedrawsJustTheRowsThatShowChangedSourceRows) {
  // A column of 4 -> 6 rows, as above: 0, 0|1, 1, 2, 2|3, 3. The new source
  // makes every row differ, so a row drawn when it needs not shows too.
  const std::vector<std::uint32_t> before = {0x00000000, 0x00C8C8C8, 0x00FF0000, 0x000000FF};
  const std::vector<std::uint32_t> after = {0x00202020, 0x00404040, 0x00606060, 0x00808080};
  const std::vector<std::uint32_t> want = {0x00202020, 0x00303030, 0x00404040,
                                           0x00606060, 0x00707070, 0x00808080};
  struct Case {
    Rows changed;
    int first, last;  // the rows that show them
  } const cases[] = {{{0, 1}, 0, 2}, {{1, 2}, 1, 3}, {{2, 3}, 3, 5},
                     {{3, 4}, 4, 6}, {{1, 3}, 1, 5}, {{0, 4}, 0, 6}};
  for (const Case& c : cases) {
    Scaler scaler;
    std::vector<std::uint32_t> out(6);
    auto* dst = reinterpret_cast<std::uint8_t*>(out.data());
    scaler.Scale({before.data(), nullptr, 1, 4}, dst, 4, 1, 6, {0, 4});
    const std::vector<std::uint32_t> old = out;
    const Rows drawn = scaler.Scale({after.data(), nullptr, 1, 4}, dst, 4, 1, 6, c.changed);
    EXPECT_EQ(drawn.first, c.first) << c.changed.first;
    EXPECT_EQ(drawn.last, c.last) << c.changed.first;
    for (int y = 0; y < 6; ++y)
      EXPECT_EQ(out[y], y >= c.first && y < c.last ? want[y] : old[y])
          << c.changed.first << " " << y;
  }
}

}  // namespace
}  // namespace machine
