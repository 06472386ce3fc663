// Picture files as the picture reader takes them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

#include "screen/picture.h"

namespace test_support {

// header_byte fills the bytes before the pixels.
inline void WritePicture(const std::filesystem::path& path, const std::vector<std::uint8_t>& pixels,
                         std::uint8_t header_byte = 0) {
  std::ofstream file(path, std::ios::binary);
  const std::vector<char> header(screen::kPicturePixelOffset, static_cast<char>(header_byte));
  file.write(header.data(), static_cast<std::streamsize>(header.size()));
  file.write(reinterpret_cast<const char*>(pixels.data()),
             static_cast<std::streamsize>(pixels.size()));
}

}  // namespace test_support
