#include "icon_image.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

namespace icon_image {
namespace {

// Each target pixel's share of the source pixels along one axis, in units of
// 1/target of a source pixel: weights[t] lists (source index, units) pairs
// that sum to source.
std::vector<std::vector<std::pair<int, std::int64_t>>> AreaWeights(int source, int target) {
  std::vector<std::vector<std::pair<int, std::int64_t>>> weights(static_cast<std::size_t>(target));
  for (int t = 0; t < target; ++t) {
    const std::int64_t begin = std::int64_t{t} * source, end = begin + source;
    for (std::int64_t s = begin / target; s * target < end; ++s) {
      const std::int64_t covered = std::min(end, (s + 1) * target) - std::max(begin, s * target);
      weights[static_cast<std::size_t>(t)].push_back({static_cast<int>(s), covered});
    }
  }
  return weights;
}

}  // namespace

Image Crop(std::span<const std::uint8_t> rgb, int width, const Box& box) {
  const std::size_t height = rgb.size() / 3 / static_cast<std::size_t>(width);
  if (box.x < 0 || box.y < 0 || box.x + box.width > width ||
      static_cast<std::size_t>(box.y + box.height) > height)
    throw std::invalid_argument("crop box outside the picture");
  Image out{box.width, box.height, {}};
  for (int y = box.y; y < box.y + box.height; ++y) {
    const auto row = rgb.begin() + (static_cast<std::ptrdiff_t>(y) * width + box.x) * 3;
    out.rgb.insert(out.rgb.end(), row, row + box.width * 3);
  }
  return out;
}

Image ScaleSharp(const Image& image, int width, int height) {
  const int kx = (width + image.width - 1) / image.width;
  const int ky = (height + image.height - 1) / image.height;
  const auto columns = AreaWeights(image.width * kx, width);
  const auto rows = AreaWeights(image.height * ky, height);
  Image out{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 3)};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::int64_t sum[3] = {0, 0, 0};
      for (const auto& [sy, wy] : rows[static_cast<std::size_t>(y)]) {
        for (const auto& [sx, wx] : columns[static_cast<std::size_t>(x)]) {
          const std::size_t at = (static_cast<std::size_t>(sy / ky) * image.width + sx / kx) * 3;
          for (int c = 0; c < 3; ++c) sum[c] += wx * wy * image.rgb[at + c];
        }
      }
      // The weights sum to the area, and halves round up.
      const std::int64_t area = std::int64_t{image.width} * kx * image.height * ky;
      for (int c = 0; c < 3; ++c)
        out.rgb[(static_cast<std::size_t>(y) * width + x) * 3 + c] =
            static_cast<std::uint8_t>((2 * sum[c] + area) / (2 * area));
    }
  }
  return out;
}

}  // namespace icon_image
