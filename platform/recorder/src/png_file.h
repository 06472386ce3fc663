// PNG files written for speed: zlib level 1, no row filters.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

namespace machine::recorder {

struct PixelAspect {
  int width;  // a pixel's width : height
  int height;
};
// The shapes that show mode 13h's 320x200 and text mode's 720x400 at 4:3.
inline constexpr PixelAspect kGraphicsAspect{5, 6};
inline constexpr PixelAspect kTextAspect{20, 27};

// 8-bit indexed image; palette holds 256 RGB triplets of 8 bits. Written
// under a temporary name and renamed when complete. Throws
// std::runtime_error "cannot write PATH: REASON" when it cannot be written.
void WriteIndexedPng(const std::filesystem::path& path, int width, int height,
                     std::span<const std::uint8_t> pixels, std::span<const std::uint8_t> palette,
                     PixelAspect aspect = {1, 1});

// 8-bit RGB image, rows of width * 3 bytes.
void WriteRgbPng(const std::filesystem::path& path, int width, int height,
                 std::span<const std::uint8_t> rgb, PixelAspect aspect = {1, 1});

}  // namespace machine::recorder
