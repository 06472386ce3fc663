// The screen saved as a PNG file: mode 13h as its 320x200 palette indices
// with the DAC's colours, text mode as its 720x400 picture; each with the
// pixel shape that shows it at 4:3.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/render.h"

namespace machine {

// The first PREFIX-NNNN.png (from 0001) that does not exist in the folder.
// Throws std::runtime_error when all are taken.
std::filesystem::path FreeScreenshotPath(const std::filesystem::path& folder,
                                         const std::string& prefix);

// Writes what the screen shows to path: mode 13h's pixels with the DAC's
// colours, or without pixels the text picture as shown.
// Throws std::runtime_error "cannot write PATH: REASON".
void WriteScreenshot(const std::filesystem::path& path, const std::uint8_t* graphics,
                     const Dac& dac, const Picture& text);

}  // namespace machine
