// The kit's file operations on POSIX descriptors.
#include "sound/file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/files.h"
#include "platform/messages.h"

namespace sound {

namespace {

// Wraps a POSIX descriptor in calls that answer with the kit's error codes. Open picks flags and a
// host path from the mode, and a failed open has its errno folded into a few codes here, with
// kUnableToOpenFile for the rest. Read, ReadToEnd and Write then work on the stored descriptor
// from its current position, repeating calls that a signal interrupted. Close or the destructor
// gives the descriptor back, and fd_ below zero means that no file is open.
ErrorCode OpenFailure(int error) {
  switch (error) {
    case ENOENT:
      return kFileDoesNotExist;
    case EACCES:
    case EPERM:
    case EROFS:
      return kAccessDenied;
    case EMFILE:
    case ENFILE:
      return kTooManyOpenFiles;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return kInvalidPath;
    default:
      return kUnableToOpenFile;
  }
}

}  // namespace

File::~File() {
  if (fd_ >= 0) ::close(fd_);
}

ErrorCode File::Open(const std::string& name, FileMode mode) {
  // An object holds one file at a time; opening over a live descriptor would leak it.
  if (fd_ >= 0) return kInvalidFileHandle;
  int flags = 0;
  switch (mode) {
    case FileMode::kRead:
      flags = O_RDONLY;
      break;
    case FileMode::kUpdate:
      // Neither O_CREAT nor O_TRUNC is set, so an update asks for an existing file and keeps its
      // contents.
      flags = O_WRONLY;
      break;
    case FileMode::kCreate:
      flags = O_WRONLY | O_CREAT | O_TRUNC;
      break;
  }
  const std::string path =
      mode == FileMode::kRead ? machine::FindFile(name) : machine::FileForWriting(name);
  // Anything but a regular file (EINVAL) counts as one that cannot be opened.
  const int fd = machine::OpenRegularFile(path, flags);
  if (fd < 0) {
    // Every failed open ends the program with a DOS message; this line,
    // after it, names the file or the places searched.
    const int error = errno;
    const machine::Complaint complaint = mode == FileMode::kRead
                                             ? machine::CannotOpen(name, error)
                                             : machine::Complaint{path, std::strerror(error)};
    machine::ErrorAtEnd(complaint.what, complaint.why);
    return OpenFailure(error);
  }
  fd_ = fd;
  return kOk;
}

// Succeeds only when all size bytes have arrived, looping because read may return fewer. On an
// early end the bytes already read stay in the buffer.
ErrorCode File::Read(void* data, std::size_t size) {
  auto* bytes = static_cast<std::uint8_t*>(data);
  while (size > 0) {
    const ssize_t n = ::read(fd_, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return kInvalidFileHandle;
    if (n == 0) return kUnexpectedEndOfFile;
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return kOk;
}

ErrorCode File::ReadToEnd(std::vector<std::uint8_t>& data, std::size_t max_bytes) {
  std::uint8_t chunk[65536];
  // The limit is tested between chunks, so a longer file stops just past it and still returns kOk;
  // the caller detects this by the size. With LoadModule's limit of 67108864 bytes, at most
  // 67174400 are read. New bytes are appended to what data already holds.
  for (std::size_t total = 0; total <= max_bytes;) {
    const ssize_t n = ::read(fd_, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return kInvalidFileHandle;
    if (n == 0) return kOk;
    data.insert(data.end(), chunk, chunk + n);
    total += static_cast<std::size_t>(n);
  }
  return kOk;
}

ErrorCode File::Write(const void* data, std::size_t size) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd_, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno == ENOSPC ? kDiskFull : kInvalidFileHandle;
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return kOk;
}

ErrorCode File::Close() {
  if (fd_ < 0) return kInvalidFileHandle;
  const int result = ::close(fd_);
  // Cleared even when close fails, so the destructor does not close the same number again.
  fd_ = -1;
  return result == 0 ? kOk : kInvalidFileHandle;
}

}  // namespace sound
