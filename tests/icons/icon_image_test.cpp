/*
 * Checks that cropping an RGB image picks the right pixels and rejects a box that reaches past an
 * edge.
 */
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

// Undoes Grey, checking on the way that the three channels agree.
std::vector<int> Values(const Image& image) {
  std::vector<int> values;
  for (std::size_t i = 0; i < image.rgb.size(); i += 3) {
    EXPECT_EQ(image.rgb[i], image.rgb[i + 1]);
    EXPECT_EQ(image.rgb[i], image.rgb[i + 2]);
    values.push_back(image.rgb[i]);
  }
  return values;
}

TEST(IconImageTest, CropTakesTheBoxAndRefusesOneOutside) {
  const Image picture = Grey(4, 3, {0, 1, 2, 3, 10, 11, 12, 13, 20, 21, 22, 23});
  EXPECT_EQ(Values(icon_image::Crop(picture.rgb, 4, {1, 1, 2, 2})),
            (std::vector<int>{11, 12, 21, 22}));
  // Column 3 plus width 2 makes 5, past the 4 columns; below, row 2 plus height 2 makes 4, past
  // the 3 rows.
  EXPECT_THROW(icon_image::Crop(picture.rgb, 4, {3, 0, 2, 1}), std::invalid_argument);
  EXPECT_THROW(icon_image::Crop(picture.rgb, 4, {0, 2, 1, 2}), std::invalid_argument);
}

}  // namespace
