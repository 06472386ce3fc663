// A file written under a temporary name beside its own and renamed to it
// when complete, so that a failed run leaves the old file or none. Devices
// and pipes (not regular files) are written in place.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace machine::recorder {

class OutputFile {
 public:
  // Opens the temporary file; throws std::runtime_error
  // "cannot write PATH: REASON" when it cannot.
  explicit OutputFile(std::filesystem::path path);
  ~OutputFile();  // removes the temporary file unless committed
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Where the file is until committed.
  const std::filesystem::path& written_path() const {
    return temporary_.empty() || committed_ ? path_ : temporary_;
  }

  // False once any write failed; the first failure's reason is kept.
  bool Write(const void* data, std::size_t bytes);
  bool Write(std::string_view text) { return Write(text.data(), text.size()); }
  bool Seek(long offset);
  bool failed() const { return !error_.empty(); }

  // Closes the file; returns "cannot write PATH: REASON" for the first
  // failure so far, else empty. The file keeps its temporary name.
  std::string Close();
  // Closes the file if still open, then renames it to its own name.
  std::string Commit();
  // Closes and removes the temporary file.
  void Discard();

  // "cannot write PATH: REASON" for the file and an errno value.
  std::string Error(int error) const;

 private:
  std::filesystem::path path_;
  std::filesystem::path temporary_;  // empty when written in place
  std::FILE* file_ = nullptr;
  std::string error_;
  bool committed_ = false;
};

}  // namespace machine::recorder
