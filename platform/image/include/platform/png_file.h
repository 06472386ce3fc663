// PNG files written for speed (zlib level 1, no row filters), under a
// temporary name and renamed when complete (platform/atomic_file.h). Each
// writer throws std::runtime_error "cannot write PATH: REASON" when the file
// cannot be written.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

#include "platform/render.h"

namespace machine {

struct PixelAspect {
  int width;  // a pixel's width : height
  int height;
};
// The shapes that show mode 13h's 320x200 and text mode's 720x400 at 4:3.
inline constexpr PixelAspect kGraphicsAspect{5, 6};
inline constexpr PixelAspect kTextAspect{20, 27};

// A mode 13h screen (kGraphicsBytes indices) as an 8-bit indexed image whose
// palette is the DAC expanded to 8 bits, shown at 4:3.
void WriteGraphicsPng(const std::filesystem::path& path, std::span<const std::uint8_t> pixels,
                      const Dac& dac);

// 8-bit indexed image of 256 colours.
void WriteIndexedPng(const std::filesystem::path& path, int width, int height,
                     std::span<const std::uint8_t> pixels, const Palette& palette,
                     PixelAspect aspect = {1, 1});

// 8-bit RGB image, rows of width * 3 bytes.
void WriteRgbPng(const std::filesystem::path& path, int width, int height,
                 std::span<const std::uint8_t> rgb, PixelAspect aspect = {1, 1});

}  // namespace machine
