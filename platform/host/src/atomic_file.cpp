#include "platform/atomic_file.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <optional>
#include <system_error>

#include "host_files.h"
#include "platform/host_io.h"

namespace machine {
namespace {

namespace fs = std::filesystem;

// Links followed at most, as the kernel's own limit for a path.
constexpr int kMaxLinks = 40;
// Names tried before giving up when every one is taken.
constexpr unsigned kMaxAttempts = 1000;

std::atomic<unsigned> temporary_counter{0};

[[noreturn]] void Throw(int error, const fs::path& path) {
  throw std::system_error(error, std::generic_category(),
                          "cannot write " + host::Utf8FromPath(path));
}

fs::path FolderOf(const fs::path& path) {
  return path.has_parent_path() ? path.parent_path() : fs::path(".");
}

// The file a chain of links at path ends at (which need not exist).
int FollowLinks(const fs::path& path, fs::path& target) {
  target = path;
  for (int links = 0;; ++links) {
    host::FileInfo info;
    if (const int error = host::Inspect(target, false, info); error != 0) return error;
    if (info.type != host::FileType::kLink) return 0;
    if (links == kMaxLinks) return ELOOP;
    std::error_code ec;
    const fs::path next = fs::read_symlink(target, ec);
    if (ec) return ec.value();
    target = next.is_absolute() ? next : target.parent_path() / next;
  }
}

std::optional<long> Number(std::string_view digits) {
  long value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
    return std::nullopt;
  return value;
}

struct Leftover {
  std::string_view destination;
  long pid;
};

// Reads ".NAME.PID.N.tmp".
std::optional<Leftover> ParseTemporaryName(std::string_view name) {
  constexpr std::string_view kSuffix = ".tmp";
  if (name.size() <= kSuffix.size() || name.front() != '.' || !name.ends_with(kSuffix))
    return std::nullopt;
  name.remove_prefix(1);
  name.remove_suffix(kSuffix.size());
  const std::size_t counter_dot = name.rfind('.');
  if (counter_dot == std::string_view::npos || !Number(name.substr(counter_dot + 1)))
    return std::nullopt;
  name = name.substr(0, counter_dot);
  const std::size_t pid_dot = name.rfind('.');
  if (pid_dot == std::string_view::npos || pid_dot == 0) return std::nullopt;
  const std::optional<long> pid = Number(name.substr(pid_dot + 1));
  if (!pid) return std::nullopt;
  return Leftover{name.substr(0, pid_dot), *pid};
}

}  // namespace

fs::path TemporaryName(const fs::path& destination, long pid, unsigned n) {
  fs::path name = destination;
  fs::path leaf = ".";
  leaf += destination.filename();
  leaf += "." + std::to_string(pid) + "." + std::to_string(n) + ".tmp";
  name.replace_filename(leaf);
  return name;
}

AtomicFile::AtomicFile(fs::path path, WriteOptions options)
    : path_(std::move(path)), target_(path_), options_(options) {
  if (options_.follow_link) {
    if (const int error = FollowLinks(path_, target_); error != 0) Throw(error, path_);
  }
  host::FileInfo shown;  // what a link at the destination leads to
  if (const int error = host::Inspect(target_, true, shown); error != 0) Throw(error, path_);
  if (shown.type == host::FileType::kFolder) Throw(EISDIR, path_);
  if (shown.type == host::FileType::kOther) {
    if (const int error = host::OpenForWriting(target_, file_); error != 0) Throw(error, path_);
    return;
  }
  host::FileInfo own;
  if (const int error = host::Inspect(target_, false, own); error != 0) Throw(error, path_);
  int error = EEXIST;
  for (unsigned attempt = 0; error == EEXIST && attempt < kMaxAttempts; ++attempt) {
    temporary_ = TemporaryName(target_, host::ProcessId(), temporary_counter++);
    error = host::CreateNewFile(temporary_, file_, options_.readable);
  }
  if (error != 0) {
    temporary_.clear();
    Throw(error, path_);
  }
  if (own.type == host::FileType::kRegular) host::SetRights(file_, own.rights);
}

AtomicFile::~AtomicFile() {
  if (!committed_) Discard();
}

void AtomicFile::Fail(int error) {
  if (error_ == 0) error_ = error != 0 ? error : EIO;
}

std::string AtomicFile::Message() const {
  if (error_ == 0) return {};
  return "cannot write " + host::Utf8FromPath(path_) + ": " + std::strerror(error_);
}

bool AtomicFile::Write(const void* data, std::size_t bytes) {
  if (error_ != 0 || file_ == nullptr) return false;
  errno = 0;
  if (std::fwrite(data, 1, bytes, file_) != bytes) Fail(errno);
  return error_ == 0;
}

bool AtomicFile::Seek(std::uint64_t offset) {
  if (error_ != 0 || file_ == nullptr) return false;
  if (offset > static_cast<std::uint64_t>(INT64_MAX) ||
      host::SeekStream(file_, static_cast<std::int64_t>(offset), SEEK_SET) != 0)
    Fail(offset > static_cast<std::uint64_t>(INT64_MAX) ? EOVERFLOW : errno);
  return error_ == 0;
}

std::string AtomicFile::Close() {
  if (file_ != nullptr) {
    if (options_.sync && !temporary_.empty() && error_ == 0) {
      if (const int error = host::SyncFile(file_); error != 0) Fail(error);
    }
    errno = 0;
    if (std::fclose(file_) != 0) Fail(errno);
    file_ = nullptr;
  }
  return Message();
}

std::string AtomicFile::Commit() {
  if (committed_) return {};
  Close();
  if (error_ == 0 && !temporary_.empty()) {
    if (const int error = host::ReplaceWith(temporary_, target_); error != 0) Fail(error);
  }
  if (error_ != 0) {
    Discard();
    return Message();
  }
  committed_ = true;
  // The rename itself reaches the disk with the folder.
  if (options_.sync && !temporary_.empty()) host::SyncFolder(FolderOf(target_));
  return {};
}

void AtomicFile::Discard() {
  Close();
  if (!temporary_.empty() && !committed_) {
    std::error_code ignored;
    fs::remove(temporary_, ignored);
  }
}

int WriteFileAtomically(const fs::path& path, std::span<const std::uint8_t> bytes,
                        WriteOptions options) {
  try {
    AtomicFile file(path, options);
    file.Write(bytes.data(), bytes.size());
    file.Commit();
    return file.error();
  } catch (const std::system_error& e) {
    return e.code().value();
  }
}

TemporaryFolder::TemporaryFolder(const fs::path& destination) : destination_(destination) {
  int error = EEXIST;
  for (unsigned attempt = 0; error == EEXIST && attempt < kMaxAttempts; ++attempt) {
    path_ = TemporaryName(destination, host::ProcessId(), temporary_counter++);
    error = host::CreatePrivateFolder(path_);
  }
  if (error != 0) Throw(error, destination);
}

TemporaryFolder::~TemporaryFolder() {
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

std::string TemporaryFolder::Commit(const fs::path& file) const {
  const int error = host::ReplaceWith(file, destination_);
  if (error == 0) return {};
  return "cannot write " + host::Utf8FromPath(destination_) + ": " + std::strerror(error);
}

void RemoveLeftovers(const fs::path& folder, std::string_view destination) {
  const long own = host::ProcessId();
  std::error_code ec;
  for (const fs::directory_entry& entry :
       fs::directory_iterator(folder.empty() ? fs::path(".") : folder, ec)) {
    const std::string name = host::Utf8FromPath(entry.path().filename());
    const std::optional<Leftover> leftover = ParseTemporaryName(name);
    if (!leftover || (!destination.empty() && leftover->destination != destination)) continue;
    if (leftover->pid == own || !host::ProcessGone(leftover->pid)) continue;
    std::error_code ignored;
    const fs::file_type type = entry.symlink_status(ignored).type();
    if (type == fs::file_type::regular) fs::remove(entry.path(), ignored);
    if (type == fs::file_type::directory) fs::remove_all(entry.path(), ignored);
  }
}

}  // namespace machine
