// A reader of PNG files, through libpng and exactly as stored (no
// transforms), independent of the code that writes them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace test_support {

// IHDR's colour types.
inline constexpr int kPngRgb = 2;
inline constexpr int kPngIndexed = 3;

struct Png {
  bool valid = false;
  std::uint32_t width = 0, height = 0;
  int bit_depth = 0, colour_type = 0;
  std::vector<std::uint8_t> palette;             // RGB triplets
  std::vector<std::uint8_t> pixels;              // rows packed without padding
  std::uint32_t x_per_unit = 0, y_per_unit = 0;  // pHYs, 0 when absent
};

// valid is false when the file is missing or no complete PNG.
Png ReadPng(const std::filesystem::path& path);

}  // namespace test_support
