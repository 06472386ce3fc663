#include "icon_image.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

using icon_image::Image;

// A grey image: one value a pixel, repeated for red, green and blue.
Image Grey(int width, int height, const std::vector<int>& values) {
  Image image{width, height, {}};
  for (int v : values)
    for (int c = 0; c < 3; ++c) image.rgb.push_back(static_cast<std::uint8_t>(v));
  return image;
}

std::vector<int> Values(const Image& image) {
  std::vector<int> values;
  for (std::size_t i = 0; i < image.rgb.size(); i += 3) {
    EXPECT_EQ(image.rgb[i], image.rgb[i + 1]);
    EXPECT_EQ(image.rgb[i], image.rgb[i + 2]);
    values.push_back(image.rgb[i]);
  }
  return values;
}

TEST(IconImageTest, ScaleSharpRepeatsWholeThenAveragesAreas) {
  struct Case {
    Image from;
    int width, height;
    std::vector<int> to;
  };
  const Case cases[] = {
      // Whole-number enlargement repeats pixels.
      {Grey(2, 1, {0, 255}), 4, 2, {0, 0, 255, 255, 0, 0, 255, 255}},
      // Reduction averages the covered area.
      {Grey(2, 2, {0, 100, 200, 60}), 1, 1, {90}},
      {Grey(4, 1, {0, 40, 80, 120}), 2, 1, {20, 100}},
      // Between whole numbers: enlarged by 2 to 4 pixels, then 4 to 3; one
      // blended pixel at the edge, no ringing.
      {Grey(2, 1, {0, 255}), 3, 1, {0, 128, 255}},
      {Grey(3, 1, {30, 30, 30}), 7, 1, {30, 30, 30, 30, 30, 30, 30}},
  };
  for (const Case& c : cases) {
    const Image out = icon_image::ScaleSharp(c.from, c.width, c.height);
    EXPECT_EQ(out.width, c.width);
    EXPECT_EQ(out.height, c.height);
    EXPECT_EQ(Values(out), c.to) << c.from.width << "x" << c.from.height << " to " << c.width << "x"
                                 << c.height;
  }
}

TEST(IconImageTest, CropTakesTheBoxAndRefusesOneOutside) {
  const Image picture = Grey(4, 3, {0, 1, 2, 3, 10, 11, 12, 13, 20, 21, 22, 23});
  EXPECT_EQ(Values(icon_image::Crop(picture.rgb, 4, {1, 1, 2, 2})),
            (std::vector<int>{11, 12, 21, 22}));
  EXPECT_THROW(icon_image::Crop(picture.rgb, 4, {3, 0, 2, 1}), std::invalid_argument);
  EXPECT_THROW(icon_image::Crop(picture.rgb, 4, {0, 2, 1, 2}), std::invalid_argument);
}

}  // namespace
