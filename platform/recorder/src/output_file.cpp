/*
 * Writes go to a temporary file that Commit renames over the target, so a regular target keeps its
 * old content until then. The first failure stays in error_, makes later writes and seeks return
 * false, and stops Commit before the rename. Destruction without a successful Commit removes the
 * temporary.
 */
#include "output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace machine::recorder {
namespace {

// A name that no other file of this or another running process uses.
std::filesystem::path TemporaryName(const std::filesystem::path& path) {
  static std::atomic<unsigned> counter{0};
  std::filesystem::path name = path;
  // Same directory as the target, because rename cannot cross file systems.
  name.replace_filename("." + path.filename().string() + "." + std::to_string(getpid()) + "." +
                        std::to_string(counter++) + ".tmp");
  return name;
}

}  // namespace

OutputFile::OutputFile(std::filesystem::path path) : path_(std::move(path)) {
  struct stat info;
  // An existing device or pipe is written directly, since a rename would replace it; temporary_
  // then stays empty, which later skips rename and unlink.
  const bool in_place = stat(path_.c_str(), &info) == 0 && !S_ISREG(info.st_mode);
  int fd;
  if (in_place) {
    fd = open(path_.c_str(), O_WRONLY | O_CLOEXEC);
  } else {
    temporary_ = TemporaryName(path_);
    fd = open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  }
  if (fd < 0) throw std::runtime_error(Error(errno));
  file_ = fdopen(fd, "wb");
  if (file_ == nullptr) {
    // Saved first, as close and unlink may change errno. The destructor does not run when the
    // constructor throws, so the temporary is removed here.
    const int error = errno;
    close(fd);
    if (!temporary_.empty()) unlink(temporary_.c_str());
    throw std::runtime_error(Error(error));
  }
}

OutputFile::~OutputFile() {
  if (!committed_) Discard();
}

std::string OutputFile::Error(int error) const {
  return "cannot write " + path_.string() + ": " + std::strerror(error);
}

bool OutputFile::Write(const void* data, std::size_t bytes) {
  if (!error_.empty() || file_ == nullptr) return false;
  if (std::fwrite(data, 1, bytes, file_) != bytes) error_ = Error(errno != 0 ? errno : EIO);
  return error_.empty();
}

bool OutputFile::Seek(long offset) {
  if (!error_.empty() || file_ == nullptr) return false;
  if (std::fseek(file_, offset, SEEK_SET) != 0) error_ = Error(errno);
  return error_.empty();
}

std::string OutputFile::Close() {
  if (file_ != nullptr) {
    // fclose flushes buffered data, so a full disk may show only here.
    if (std::fclose(file_) != 0 && error_.empty()) error_ = Error(errno);
    file_ = nullptr;
  }
  return error_;
}

std::string OutputFile::Commit() {
  if (!Close().empty()) return error_;
  if (!temporary_.empty() && std::rename(temporary_.c_str(), path_.c_str()) != 0) {
    error_ = Error(errno);
    return error_;
  }
  committed_ = true;
  return {};
}

void OutputFile::Discard() {
  Close();
  if (!temporary_.empty() && !committed_) unlink(temporary_.c_str());
}

}  // namespace machine::recorder
