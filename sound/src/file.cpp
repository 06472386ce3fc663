// The kit's file operations on the machine's file service.
#include "sound/file.h"

#include <cerrno>
#include <cstring>

#include "platform/file_service.h"
#include "platform/files.h"
#include "platform/messages.h"

namespace sound {

namespace {

// Turns the errno of a failed open into the kit's code; a value not listed, EINVAL among them,
// becomes kUnableToOpenFile.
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

// Closes a file left open, as when FileExists returns without calling Close; a failure here goes
// unreported.
File::~File() {
  if (fd_ >= 0) machine::file::Close(fd_);
}

ErrorCode File::Open(const std::string& name, FileMode mode) {
  // One object holds one descriptor: a second open would overwrite fd_ and leak the first.
  if (fd_ >= 0) return kInvalidFileHandle;
  machine::file::Access access = machine::file::Access::kRead;
  switch (mode) {
    case FileMode::kRead:
      break;
    case FileMode::kUpdate:
      access = machine::file::Access::kUpdate;
      break;
    case FileMode::kCreate:
      access = machine::file::Access::kCreate;
      break;
  }
  const std::string path =
      mode == FileMode::kRead ? machine::FindFile(name) : machine::FileForWriting(name);
  // Anything but a regular file (EINVAL) counts as one that cannot be opened.
  const int fd = machine::file::Open(path, access);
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

// A short read is an error here, though the bytes that did arrive may already be in data.
ErrorCode File::Read(void* data, std::size_t size) {
  const std::ptrdiff_t n = machine::file::Read(fd_, data, size);
  if (n < 0) return kInvalidFileHandle;
  return static_cast<std::size_t>(n) < size ? kUnexpectedEndOfFile : kOk;
}

// Appends to data chunk by chunk; a chunk less than full ends the file. The limit is tested only
// between chunks, so data can end up longer than max_bytes, which is how LoadModule tells a file
// that is too large. With max_bytes 100000, a 200000-byte file stops after two chunks, at 131072
// bytes.
ErrorCode File::ReadToEnd(std::vector<std::uint8_t>& data, std::size_t max_bytes) {
  std::uint8_t chunk[65536];
  for (std::size_t total = 0; total <= max_bytes;) {
    const std::ptrdiff_t n = machine::file::Read(fd_, chunk, sizeof chunk);
    if (n < 0) return kInvalidFileHandle;
    data.insert(data.end(), chunk, chunk + n);
    if (static_cast<std::size_t>(n) < sizeof chunk) return kOk;
    total += sizeof chunk;
  }
  return kOk;
}

ErrorCode File::Write(const void* data, std::size_t size) {
  const int error = machine::file::Write(fd_, data, size);
  if (error != 0) return error == ENOSPC ? kDiskFull : kInvalidFileHandle;
  return kOk;
}

ErrorCode File::Close() {
  if (fd_ < 0) return kInvalidFileHandle;
  const int result = machine::file::Close(fd_);
  // Cleared even when the close failed, so that the destructor does not close the same number
  // again.
  fd_ = -1;
  return result == 0 ? kOk : kInvalidFileHandle;
}

}  // namespace sound
