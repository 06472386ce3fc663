#include "scaler.h"

#include <gtest/gtest.h>

#include <vector>

namespace machine {
namespace {

std::vector<std::uint32_t> ScaleRow(const std::vector<std::uint32_t>& src, int width) {
  Scaler scaler;
  std::vector<std::uint32_t> out(static_cast<std::size_t>(width));
  scaler.Scale(src.data(), static_cast<int>(src.size()), 1,
               reinterpret_cast<std::uint8_t*>(out.data()), width * 4, width, 1);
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

}  // namespace
}  // namespace machine
