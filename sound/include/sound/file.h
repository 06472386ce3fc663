// The kit's file operations: every step answers with an error code, kOk for
// success, so callers hand failures straight to SoundError.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sound/sound.h"

namespace sound {

enum class FileMode {
  kRead,    // an existing file, for reading
  kUpdate,  // an existing file, for writing, its length kept
  kCreate,  // a new or emptied file, for writing
};

// Only regular files open. The file is closed when the object goes, on
// every path; Close reports what closing said.
class File {
 public:
  File() = default;
  ~File();
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // kFileDoesNotExist, kAccessDenied, kTooManyOpenFiles, kInvalidPath, or
  // kUnableToOpenFile for anything else that cannot be opened.
  ErrorCode Open(const std::string& name, FileMode mode);
  // kUnexpectedEndOfFile when the file ends first, kInvalidFileHandle when
  // the system refuses.
  ErrorCode Read(void* data, std::size_t size);
  // Appends the rest of the file to data, but stops once more than
  // max_bytes were read.
  ErrorCode ReadToEnd(std::vector<std::uint8_t>& data, std::size_t max_bytes);
  // kDiskFull, or kInvalidFileHandle for any other refusal.
  ErrorCode Write(const void* data, std::size_t size);
  ErrorCode Close();

 private:
  int fd_ = -1;
};

}  // namespace sound
