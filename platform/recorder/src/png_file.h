// PNG files written for speed: zlib level 1, no row filters.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

namespace machine::recorder {

// 8-bit indexed image; palette holds 256 RGB triplets of 8 bits.
// Throws std::runtime_error when the file cannot be written.
void WriteIndexedPng(const std::filesystem::path& path, int width, int height,
                     std::span<const std::uint8_t> pixels, std::span<const std::uint8_t> palette);

// 8-bit RGB image, rows of width * 3 bytes.
void WriteRgbPng(const std::filesystem::path& path, int width, int height,
                 std::span<const std::uint8_t> rgb);

}  // namespace machine::recorder
