// Full-screen pictures: 320x200 pixels of 8 bits in the layout of an
// uncompressed BMP (pixels from byte 1078, top row first).
#pragma once

#include <string>

#include "screen/screen.h"

namespace screen {

inline constexpr long kPictureColourTableOffset = 54;
inline constexpr long kPicturePixelOffset = 1078;

// Copies the file's 64000 pixel bytes to destination in one pass once the
// whole file is read. The palette is left alone. What a missing or short file
// does not supply reads as 0; a warning naming the file goes to stderr.
void LoadPicture(const std::string& name, ScreenPage destination);

}  // namespace screen
