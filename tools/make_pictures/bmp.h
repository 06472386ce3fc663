// Writes 320x200 8-bit pictures as uncompressed top-down BMPs.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace pictures {

inline constexpr int kWidth = 320;
inline constexpr int kHeight = 200;

struct Rgb {
  std::uint8_t red, green, blue;
};
using ColourTable = std::array<Rgb, 256>;

// pixels: 64000 palette indices, top row first. Returns 0, or the errno
// value that kept the file from being written.
int WriteBmp(const std::string& path, const std::vector<std::uint8_t>& pixels,
             const ColourTable& colours);

}  // namespace pictures
