#include "screen/picture.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>

namespace screen {

void LoadPicture(const std::string& name, ScreenPage destination) {
  auto buffer = std::make_unique<std::array<std::uint8_t, kPageBytes>>();
  buffer->fill(0);
  std::size_t got = 0;
  if (std::FILE* file = std::fopen(name.c_str(), "rb")) {
    std::array<std::uint8_t, kPicturePixelOffset - kPictureColourTableOffset> colour_table;
    if (std::fseek(file, kPictureColourTableOffset, SEEK_SET) == 0 &&
        std::fread(colour_table.data(), 1, colour_table.size(), file) == colour_table.size()) {
      got = std::fread(buffer->data(), 1, buffer->size(), file);
    }
    std::fclose(file);
  }
  if (got < buffer->size()) {
    std::fprintf(stderr, "warning: picture \"%s\" is missing or short; the rest reads as 0\n",
                 name.c_str());
  }
  std::memcpy(destination, buffer->data(), kPageBytes);
}

}  // namespace screen
