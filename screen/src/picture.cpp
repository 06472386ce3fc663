#include "screen/picture.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/files.h"
#include "platform/messages.h"

namespace screen {
namespace {

// Reads up to size bytes; returns how many came before the end or an error.
std::size_t ReadUpTo(int fd, std::uint8_t* data, std::size_t size) {
  std::size_t got = 0;
  while (got < size) {
    const ssize_t n = ::read(fd, data + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  return got;
}

}  // namespace

void LoadPicture(const std::string& name, ScreenPage destination) {
  auto buffer = std::make_unique<std::array<std::uint8_t, kPageBytes>>();
  buffer->fill(0);
  std::size_t got = 0;
  // Only a regular file is read; anything else (a FIFO, a device) would
  // block or never end, and counts as missing.
  const std::string path = machine::FindFile(name);
  const int fd = machine::OpenRegularFile(path, O_RDONLY);
  if (fd < 0) {
    const machine::Complaint complaint = machine::CannotOpen(name, errno);
    machine::Warn(complaint.what, complaint.why + "; the picture reads as 0");
  } else {
    if (::lseek(fd, kPictureColourTableOffset, SEEK_SET) == kPictureColourTableOffset) {
      std::array<std::uint8_t, kPicturePixelOffset - kPictureColourTableOffset> colour_table;
      if (ReadUpTo(fd, colour_table.data(), colour_table.size()) == colour_table.size())
        got = ReadUpTo(fd, buffer->data(), buffer->size());
    }
    ::close(fd);
    if (got < buffer->size()) machine::Warn(path, "short; the rest reads as 0");
  }
  std::memcpy(destination, buffer->data(), kPageBytes);
}

}  // namespace screen
