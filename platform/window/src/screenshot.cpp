/*
 * Finds an unused numbered name for a screenshot and writes the screen there, as palette graphics
 * or as an RGB text picture. The two steps are separate: the caller passes the path from the first
 * to the second.
 */
#include "screenshot.h"

#include <cstdio>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "platform/png_file.h"

namespace machine {

std::filesystem::path FreeScreenshotPath(const std::filesystem::path& folder,
                                         const std::string& prefix) {
  for (int n = 1; n <= 9999; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "-%04d.png", n);
    const std::filesystem::path path = folder / (prefix + name);
    std::error_code error;
    // The link itself is examined, so a dangling symbolic link counts as taken. A name whose
    // status cannot be read is skipped too, because its type is not not_found.
    if (std::filesystem::symlink_status(path, error).type() ==
        std::filesystem::file_type::not_found)
      return path;
  }
  throw std::runtime_error("every name from " + prefix + "-0001.png to " + prefix +
                           "-9999.png is taken");
}

void WriteScreenshot(const std::filesystem::path& path, const std::uint8_t* graphics,
                     const Dac& dac, const Picture& text) {
  if (graphics) {
    // graphics must point to kGraphicsBytes indices; null selects the text picture, and the DAC is
    // then not used.
    WriteGraphicsPng(path, {graphics, static_cast<std::size_t>(kGraphicsBytes)}, dac);
  } else {
    WriteRgbPng(path, text.width, text.height, text.rgb, kTextAspect);
  }
}

}  // namespace machine
