#include "platform/sharp_scaler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

// A grey RGB image: one value a pixel, repeated for red, green and blue.
std::vector<std::uint8_t> Grey(const std::vector<int>& values) {
  std::vector<std::uint8_t> rgb;
  for (int v : values)
    for (int c = 0; c < 3; ++c) rgb.push_back(static_cast<std::uint8_t>(v));
  return rgb;
}

std::vector<int> Values(const std::vector<std::uint8_t>& rgb) {
  std::vector<int> values;
  for (std::size_t i = 0; i < rgb.size(); i += 3) {
    EXPECT_EQ(rgb[i], rgb[i + 1]);
    EXPECT_EQ(rgb[i], rgb[i + 2]);
    values.push_back(rgb[i]);
  }
  return values;
}

TEST(SharpScalerTest, RepeatsWholeThenAveragesAreas) {
  struct Case {
    int from_width, from_height;
    std::vector<int> from;
    int width, height;
    std::vector<int> to;
  };
  const Case cases[] = {
      // Whole-number enlargement repeats pixels.
      {2, 1, {0, 255}, 4, 2, {0, 0, 255, 255, 0, 0, 255, 255}},
      // Reduction averages the covered area.
      {2, 2, {0, 100, 200, 60}, 1, 1, {90}},
      {4, 1, {0, 40, 80, 120}, 2, 1, {20, 100}},
      // Between whole numbers: enlarged by 2 to 4 pixels, then 4 to 3; one
      // blended pixel at the edge, no ringing.
      {2, 1, {0, 255}, 3, 1, {0, 128, 255}},
      {3, 1, {30, 30, 30}, 7, 1, {30, 30, 30, 30, 30, 30, 30}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.from_width << "x" << c.from_height << " to " << c.width << "x" << c.height);
    EXPECT_EQ(Values(machine::ScaleSharpRgb(Grey(c.from), c.from_width, c.from_height, c.width,
                                            c.height)),
              c.to);
  }
}

// The video's fast scaler against the exact one: within a few steps (its
// weights are whole 1/64ths; a reduction blends more pixels and errs more),
// and exact wherever an output pixel lies inside one source pixel.
TEST(SharpScalerTest, TheFastScalerFollowsTheExactOne) {
  struct Case {
    int from_width, from_height, width, height;
    int tolerance;
  };
  const Case cases[] = {{320, 200, 1440, 1080, 2},
                        {720, 400, 1440, 1080, 2},
                        {320, 200, 640, 480, 2},
                        {320, 200, 1600, 1200, 2},
                        {720, 400, 160, 120, 3}};
  std::mt19937 random(7);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.from_width << "x" << c.from_height << " to " << c.width << "x" << c.height);
    const std::size_t count = static_cast<std::size_t>(c.from_width) * c.from_height;
    std::vector<std::uint8_t> rgb(count * 3);
    std::vector<std::uint16_t> plane(count);
    for (std::size_t i = 0; i < count; ++i) {
      const auto v = static_cast<std::uint8_t>(random() & 0xFF);
      rgb[i * 3] = rgb[i * 3 + 1] = rgb[i * 3 + 2] = v;
      plane[i] = static_cast<std::uint16_t>(v << (machine::SharpScaler::kValueBits - 8));
    }
    const std::vector<int> exact =
        Values(machine::ScaleSharpRgb(rgb, c.from_width, c.from_height, c.width, c.height));
    const machine::SharpScaler scaler(c.from_width, c.from_height, c.width, c.height);
    std::vector<std::uint8_t> fast(static_cast<std::size_t>(c.width) * c.height);
    scaler.Scale(plane.data(), fast.data(), c.width);
    const auto columns = machine::SharpAreaShares(c.from_width, c.width);
    const auto rows = machine::SharpAreaShares(c.from_height, c.height);
    int worst = 0, inside_wrong = 0;
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) {
        const std::size_t at = static_cast<std::size_t>(y) * c.width + x;
        const int difference = std::abs(fast[at] - exact[at]);
        worst = std::max(worst, difference);
        if (rows[y].size() == 1 && columns[x].size() == 1 && difference != 0) ++inside_wrong;
      }
    }
    EXPECT_LE(worst, c.tolerance);
    EXPECT_EQ(inside_wrong, 0);
  }
}

}  // namespace
