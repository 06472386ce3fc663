/*
 * Cuts a box out of a packed RGB picture, taking the height from the buffer's size and throwing
 * when the box does not fit.
 */
#include "icon_image.h"

#include <cstdint>
#include <stdexcept>

namespace icon_image {

Image Crop(std::span<const std::uint8_t> rgb, int width, const Box& box) {
  // width must be above 0, as it divides here.
  const std::size_t height = rgb.size() / 3 / static_cast<std::size_t>(width);
  if (box.x < 0 || box.y < 0 || box.x + box.width > width ||
      static_cast<std::size_t>(box.y + box.height) > height)
    throw std::invalid_argument("crop box outside the picture");
  Image out{box.width, box.height, {}};
  for (int y = box.y; y < box.y + box.height; ++y) {
    // Three bytes a pixel: at width 320, x 13 and y 44 start at byte 42279.
    const auto row = rgb.begin() + (static_cast<std::ptrdiff_t>(y) * width + box.x) * 3;
    out.rgb.insert(out.rgb.end(), row, row + box.width * 3);
  }
  return out;
}

}  // namespace icon_image
