/*
 * Checks how a height map becomes two pages of signed pixel shifts, one for x and one for y. The
 * slope conversion is tested alone first; the page tests then use flat, single-peak and irregular
 * height maps. Shifts are stored as unsigned bytes, so the tests reinterpret them as signed before
 * comparing them with negative values.
 */
#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

#include "light_scene.h"

namespace {

using demo::light::BuildShiftPages;
using demo::light::ShiftFromSlope;

constexpr int kW = 320;

std::int8_t Signed(std::uint8_t b) { return static_cast<std::int8_t>(b); }

TEST(ShiftFromSlope, FollowsOnePointFourAndFoldsOverPast91) {
  // The slope is first cut to a signed byte, then multiplied by 1.4, rounded and cut to a byte
  // again. So 92 gives 129, which reads as -127, while 128 becomes -128, then -179, which reads as
  // 77.
  const std::pair<int, int> cases[] = {{0, 0},      {5, 7},     {-5, -7},    {63, 88},
                                       {85, 119},   {91, 127},  {-91, -127}, {92, -127},
                                       {100, -116}, {127, -78}, {128, 77},   {200, -78},
                                       {255, -1},   {-255, 1},  {-128, 77},  {340, 118}};
  for (const auto& [v, expected] : cases) EXPECT_EQ(Signed(ShiftFromSlope(v)), expected) << v;
}

struct Pages {
  std::vector<std::uint8_t> bump = std::vector<std::uint8_t>(64000, 0);
  std::vector<std::uint8_t> x = std::vector<std::uint8_t>(64000, 0);
  std::vector<std::uint8_t> y = std::vector<std::uint8_t>(64000, 0);
  void Build() { BuildShiftPages(bump.data(), x.data(), y.data()); }
};

// Equal neighbours must cancel out at any height, so brightness alone never moves a pixel.
TEST(BuildShiftPages, UniformHeightsGiveNoShifts) {
  for (const int height : {0, 1, 128, 255}) {
    Pages p;
    p.bump.assign(64000, static_cast<std::uint8_t>(height));
    p.Build();
    for (int i = 0; i < 64000; ++i) {
      ASSERT_EQ(p.x[i], 0) << height << " at " << i;
      ASSERT_EQ(p.y[i], 0) << height << " at " << i;
    }
  }
}

TEST(BuildShiftPages, SinglePeak) {
  Pages p;
  p.bump[100 * kW + 100] = 255;
  p.Build();
  // The value 88 is the shift for slope 63, which is 255 / 4 without its fraction; 119 below is
  // the shift for 85, or 255 / 3.
  const std::map<std::pair<int, int>, int> expect_x = {
      {{99, 99}, -88}, {{100, 99}, -88}, {{99, 100}, -88}, {{99, 101}, -88},
      {{101, 99}, 88}, {{101, 100}, 88}, {{100, 101}, 88}, {{101, 101}, 88}};
  const std::map<std::pair<int, int>, int> expect_y = {
      {{99, 99}, -119}, {{100, 99}, -119}, {{101, 99}, -119}, {{101, 100}, -119},
      {{99, 100}, 119}, {{99, 101}, 119},  {{100, 101}, 119}, {{101, 101}, 119}};
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < kW; ++x) {
      const auto at = [&](const auto& m) {
        const auto it = m.find({x, y});
        // Pixels not listed must be 0, which includes the peak itself.
        return it == m.end() ? 0 : it->second;
      };
      ASSERT_EQ(Signed(p.x[y * kW + x]), at(expect_x)) << x << "," << y;
      ASSERT_EQ(Signed(p.y[y * kW + x]), at(expect_y)) << x << "," << y;
    }
  }
}

TEST(BuildShiftPages, LeavesTheBorderAlone) {
  Pages p;
  // The heights vary right up to the edge, so a border pixel that was computed would hardly keep
  // 0x5A.
  for (int i = 0; i < 64000; ++i) p.bump[i] = static_cast<std::uint8_t>((i * 37) % 251);
  p.x.assign(64000, 0x5A);
  p.y.assign(64000, 0x5A);
  p.Build();
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < kW; ++x) {
      if (x != 0 && x != 319 && y != 0 && y != 199) continue;
      ASSERT_EQ(p.x[y * kW + x], 0x5A) << x << "," << y;
      ASSERT_EQ(p.y[y * kW + x], 0x5A) << x << "," << y;
    }
  }
}

}  // namespace
