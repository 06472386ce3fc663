// The machine's file service on the host's descriptors.
#include "platform/file_service.h"

#include <fcntl.h>
#include <cerrno>

#include <system_error>

#include "platform/atomic_file.h"
#include "platform/files.h"
#include "platform/host_io.h"

namespace machine::file {

int Open(const std::string& path, Access access) {
  switch (access) {
    case Access::kRead:
      return OpenRegularFile(path, O_RDONLY);
    case Access::kUpdate:
      return OpenRegularFile(path, O_WRONLY);
    case Access::kCreate:
      return OpenRegularFile(path, O_WRONLY | O_CREAT | O_TRUNC);
  }
  errno = EINVAL;
  return -1;
}

std::ptrdiff_t Read(int file, void* data, std::size_t size) {
  auto* bytes = static_cast<std::uint8_t*>(data);
  std::size_t got = 0;
  while (got < size) {
    const std::ptrdiff_t n = host::ReadSome(file, bytes + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return static_cast<std::ptrdiff_t>(got);
}

std::int64_t Seek(int file, std::int64_t offset) { return host::SeekTo(file, offset); }

int Write(int file, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  while (size > 0) {
    const std::ptrdiff_t n = host::WriteSome(file, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return 0;
}

int Close(int file) { return host::Close(file) == 0 ? 0 : -1; }

bool Exists(const std::string& path) {
  std::error_code error;
  return std::filesystem::exists(host::PathFromUtf8(path), error);
}

int WriteWhole(const std::string& path, std::span<const std::uint8_t> bytes, bool make_folder) {
  const std::filesystem::path target = host::PathFromUtf8(path);
  if (make_folder) {
    std::error_code ignored;
    std::filesystem::create_directories(target.parent_path(), ignored);
  }
  return WriteFileAtomically(target, bytes,
                             {.sync = true, .follow_link = true, .regular_only = true});
}

bool IsDiskFull(int error) { return host::IsDiskFull(error); }

std::string AbsolutePath(const std::string& path) {
  std::error_code ignored;
  return host::Utf8FromPath(std::filesystem::absolute(host::PathFromUtf8(path), ignored));
}

}  // namespace machine::file
