/*
 * Fills a page from a picture file through a zeroed buffer, so that a missing or short file costs
 * only a warning and leaves 0 in what was not read.
 */
#include "screen/picture.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/file_service.h"
#include "platform/files.h"
#include "platform/messages.h"

namespace screen {

void LoadPicture(const std::string& name, ScreenPage destination) {
  auto buffer = std::make_unique<std::array<std::uint8_t, kPageBytes>>();
  buffer->fill(0);
  std::size_t got = 0;
  // Only a regular file is read; anything else (a FIFO, a device) would
  // block or never end, and counts as missing.
  const std::string path = machine::FindFile(name);
  const int file = machine::file::Open(path, machine::file::Access::kRead);
  if (file < 0) {
    // errno is taken before any other call can overwrite it.
    const machine::Complaint complaint = machine::CannotOpen(name, errno);
    machine::Warn(complaint.what, complaint.why + "; the picture reads as 0");
  } else {
    if (machine::file::Seek(file, kPictureColourTableOffset) == kPictureColourTableOffset) {
      // The table's bytes are dropped; reading them in full moves the file on to
      // kPicturePixelOffset, where the pixels are read from.
      std::array<std::uint8_t, kPicturePixelOffset - kPictureColourTableOffset> colour_table;
      const auto table_size = static_cast<std::ptrdiff_t>(colour_table.size());
      if (machine::file::Read(file, colour_table.data(), colour_table.size()) == table_size)
        got = static_cast<std::size_t>(
            std::max<std::ptrdiff_t>(0, machine::file::Read(file, buffer->data(), buffer->size())));
    }
    machine::file::Close(file);
    // A failed seek, a cut colour table or a negative read result leaves got at 0, so those warn
    // here too.
    if (got < buffer->size()) machine::Warn(path, "short; the rest reads as 0");
  }
  // Reached on every path, so the destination's old contents are replaced even when the file did
  // not open.
  std::memcpy(destination, buffer->data(), kPageBytes);
}

}  // namespace screen
