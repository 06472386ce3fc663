// RGB images for the icons: the crop around the letter.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace icon_image {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // rows top to bottom, 3 bytes a pixel
};

struct Box {
  int x, y, width, height;
};

// The box of an RGB picture width pixels wide.
Image Crop(std::span<const std::uint8_t> rgb, int width, const Box& box);

}  // namespace icon_image
