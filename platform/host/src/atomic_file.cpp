/*
 * Writes an output under a temporary name beside its destination and moves it into place once
 * complete. The AtomicFile constructor picks one of two paths: a device, pipe or "-" is opened
 * directly and leaves temporary_ empty, and the later steps test that to skip sync, rename and
 * removal. Write and Seek record the first failure in error_, and Commit reads it to choose
 * between rename and Discard. TemporaryFolder does the same for a folder. Both take their numbers
 * from temporary_counter, and RemoveLeftovers recognises their names by hash.
 */
#include "platform/atomic_file.h"

#include <atomic>
#include <cerrno>
#include <cinttypes>
#include <cstdint>
#include <cstring>
#include <system_error>

#include "host_files.h"
#include "platform/host_io.h"
#include "platform/messages.h"

namespace machine {
namespace {

namespace fs = std::filesystem;

// Links followed at most, as the kernel's own limit for a path.
constexpr int kMaxLinks = 40;
// Names tried before giving up when every one is taken.
constexpr unsigned kMaxAttempts = 1000;
// TemporaryName builds names from these two and IsTemporaryOf takes them apart. Changing either
// strands the temporaries that earlier runs left behind.
constexpr std::string_view kPrefix = ".bumpshow-";
constexpr std::string_view kSuffix = ".tmp";

// Where each writer starts looking for a free name.
std::atomic<unsigned> temporary_counter{0};

// The errno value travels in the exception's code, where WriteFileAtomically picks it up again.
[[noreturn]] void Throw(int error, const fs::path& path) {
  throw std::system_error(error, std::generic_category(), "cannot write " + host::QuotedPath(path));
}

// A bare name such as "a.wav" has an empty parent path, which cannot be opened as a folder.
fs::path FolderOf(const fs::path& path) {
  return path.has_parent_path() ? path.parent_path() : fs::path(".");
}

// The file a chain of links at path ends at (which need not exist).
int FollowLinks(const fs::path& path, fs::path& target) {
  target = path;
  // Counts the links already followed: a chain of 40 resolves, and a 41st link gives ELOOP, which
  // also ends a loop of links.
  for (int links = 0;; ++links) {
    host::FileInfo info;
    if (const int error = host::Inspect(target, false, info); error != 0) return error;
    if (info.type != host::FileType::kLink) return 0;
    if (links == kMaxLinks) return ELOOP;
    if (!host::IsSafeLink(target)) return EPERM;
    std::error_code ec;
    const fs::path next = fs::read_symlink(target, ec);
    if (ec) return ec.value();
    // A relative link counts from the folder that holds it, not from the current one: /a/l naming
    // b/f leads to /a/b/f.
    target = next.is_absolute() ? next : target.parent_path() / next;
  }
}

// 16 hexadecimal digits of a name (FNV-1a, 64 bits).
std::string NameHash(std::string_view name) {
  std::uint64_t hash = 14695981039346656037ull;
  for (const char c : name) {
    // Without the cast, a UTF-8 byte above 127 would be sign-extended where char is signed, and
    // the same name would hash differently there.
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  char text[17];
  std::snprintf(text, sizeof text, "%016" PRIx64, hash);
  return text;
}

// Whether name is TemporaryName's for the destination of that hash.
bool IsTemporaryOf(std::string_view name, std::string_view hash) {
  if (!name.starts_with(kPrefix) || !name.ends_with(kSuffix)) return false;
  // Both removals fit: the prefix ends in "-", which the suffix lacks, so the two matches cannot
  // overlap.
  name.remove_prefix(kPrefix.size());
  name.remove_suffix(kSuffix.size());
  // At least two characters must follow the hash, the "-" and one digit. The size is tested first,
  // so the index stays in range.
  if (!name.starts_with(hash) || name.size() < hash.size() + 2 || name[hash.size()] != '-')
    return false;
  name.remove_prefix(hash.size() + 1);
  // std::to_string writes no leading zeros, so "0" and "10" pass while "07" is somebody else's
  // file.
  if (name.size() > 1 && name.front() == '0') return false;
  for (const char c : name)
    if (c < '0' || c > '9') return false;
  return true;
}

// Compared as a whole path, so "./-" still names an ordinary file called "-".
const fs::path kStandardOutput = "-";

}  // namespace

// Only the last component is hashed and replaced, so the temporary stays in the destination's
// folder and the later move is a rename within it.
fs::path TemporaryName(const fs::path& destination, unsigned n) {
  fs::path name = destination;
  name.replace_filename(std::string(kPrefix) +
                        NameHash(host::Utf8FromPath(destination.filename())) + "-" +
                        std::to_string(n) + std::string(kSuffix));
  return name;
}

// target_ is copied from path_, not from the moved-from parameter, which relies on path_ being
// declared first. The destructor does not run when a constructor throws, so no Throw may come once
// the temporary exists.
AtomicFile::AtomicFile(fs::path path, WriteOptions options)
    : path_(std::move(path)), target_(path_), options_(options) {
  if (path_ == kStandardOutput) {
    if (const int error = host::OpenStandardOutput(file_); error != 0) Throw(error, path_);
    return;
  }
  if (options_.follow_link) {
    if (const int error = FollowLinks(path_, target_); error != 0) Throw(error, path_);
  }
  if (host::IsDeviceOrPipe(target_)) {
    if (options_.regular_only) Throw(EINVAL, path_);
    if (const int error = host::OpenInPlace(target_, file_); error != 0) Throw(error, path_);
    return;
  }
  host::FileInfo shown;  // what a link at the destination leads to
  if (const int error = host::Inspect(target_, true, shown); error != 0) Throw(error, path_);
  if (shown.type == host::FileType::kFolder) Throw(EISDIR, path_);
  host::FileInfo own;
  // Looks at the entry itself this time. A link that was not followed is no regular file, so its
  // target's rights are not copied to the file that replaces it.
  if (const int error = host::Inspect(target_, false, own); error != 0) Throw(error, path_);
  int error = EEXIST;
  // Only a taken name leads to another try; other errors end the loop at once. The shared counter
  // gives numbers 0 to 999, and after 1000 taken names EEXIST itself is reported.
  for (unsigned attempt = 0; error == EEXIST && attempt < kMaxAttempts; ++attempt) {
    temporary_ = TemporaryName(target_, temporary_counter++ % kMaxAttempts);
    error = host::CreateLockedFile(temporary_, file_, options_.readable);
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
  // A failed stdio call may leave errno at 0, which here would read as success, so EIO stands in.
  if (error_ == 0) error_ = error != 0 ? error : EIO;
}

std::string AtomicFile::Message() const {
  if (error_ == 0) return {};
  return "cannot write " + host::QuotedPath(path_) + ": " + std::strerror(error_);
}

bool AtomicFile::Write(const void* data, std::size_t bytes) {
  if (error_ != 0 || file_ == nullptr || closed_) return false;
  // Cleared so that a value left by an earlier call is not taken for this failure's reason. The
  // stream buffers, so a full disk may show only in a later Write or in Close.
  errno = 0;
  if (std::fwrite(data, 1, bytes, file_) != bytes) Fail(errno);
  return error_ == 0;
}

bool AtomicFile::Seek(std::uint64_t offset) {
  if (error_ != 0 || file_ == nullptr || closed_) return false;
  if (offset > static_cast<std::uint64_t>(INT64_MAX) ||
      host::SeekStream(file_, static_cast<std::int64_t>(offset), SEEK_SET) != 0)
    Fail(offset > static_cast<std::uint64_t>(INT64_MAX) ? EOVERFLOW : errno);
  return error_ == 0;
}

std::string AtomicFile::Close() {
  if (file_ != nullptr && !closed_) {
    // Set before the flush, so Write and Seek refuse from here on and a second Close only repeats
    // the message.
    closed_ = true;
    errno = 0;
    if (std::fflush(file_) != 0) Fail(errno);
    if (options_.sync && !temporary_.empty() && error_ == 0) {
      if (const int error = host::SyncFile(file_); error != 0) Fail(error);
    }
    // A device or pipe has nothing to keep locked.
    if (temporary_.empty()) CloseFile();
  }
  return Message();
}

std::string AtomicFile::Commit() {
  if (committed_) return {};
  Close();
  // Renamed while still open where the host allows it, so that its lock
  // holds until it has its name.
  if (!host::kRenamesOpenFiles) CloseFile();
  if (error_ == 0 && !temporary_.empty()) {
    if (const int error = host::ReplaceWith(temporary_, target_); error != 0) Fail(error);
  }
  if (error_ != 0) {
    // Discard leaves error_ alone, so the message still gives the first failure.
    Discard();
    return Message();
  }
  committed_ = true;
  CloseFile();
  // The rename itself reaches the disk with the folder.
  if (options_.sync && !temporary_.empty()) host::SyncFolder(FolderOf(target_));
  return Message();
}

void AtomicFile::CloseFile() {
  if (file_ == nullptr) return;
  errno = 0;
  if (std::fclose(file_) != 0) Fail(errno);
  // The stream is gone even when fclose fails, so the pointer must not be used again.
  file_ = nullptr;
}

// Close errors are ignored because the bytes are unwanted. What was written in place stays
// written, as there is no temporary to remove.
void AtomicFile::Discard() {
  // Removed before it is closed where the host allows it, so that no
  // cleaner meets it unlocked.
  if (!host::kRenamesOpenFiles && file_ != nullptr) {
    std::fclose(file_);
    file_ = nullptr;
  }
  if (!temporary_.empty() && !committed_) {
    std::error_code ignored;
    fs::remove(temporary_, ignored);
  }
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  closed_ = true;
}

bool WrittenInPlace(const fs::path& path) {
  return path == kStandardOutput || host::IsDeviceOrPipe(path);
}

int WriteFileAtomically(const fs::path& path, std::span<const std::uint8_t> bytes,
                        WriteOptions options) {
  try {
    AtomicFile file(path, options);
    // The result can be dropped: a failed write stays in error_, and Commit then discards instead
    // of renaming.
    file.Write(bytes.data(), bytes.size());
    file.Commit();
    return file.error();
  } catch (const std::system_error& e) {
    return e.code().value();
  }
}

TemporaryFolder::TemporaryFolder(const fs::path& destination, bool only_one)
    : destination_(destination) {
  int error = EEXIST;
  for (unsigned attempt = 0; error == EEXIST && attempt < kMaxAttempts; ++attempt) {
    // With only_one each writer of a destination competes for number 0. If the name is still taken
    // after the clean-up below, EBUSY ends the loop on its first pass.
    path_ = TemporaryName(destination, only_one ? 0 : temporary_counter++ % kMaxAttempts);
    error = host::CreateLockedFolder(path_, lock_);
    if (only_one && error == EEXIST) {
      // A killed writer's goes; a running one's stays.
      host::RemoveIfUnlocked(path_);
      error = host::CreateLockedFolder(path_, lock_);
      if (error == EEXIST) error = EBUSY;
    }
  }
  if (error != 0) Throw(error, destination);
}

TemporaryFolder::~TemporaryFolder() {
  // Where this runs, lock_ is released a second time below, so ReleaseFolder has to accept a lock
  // already released.
  if (!host::kRenamesOpenFiles) host::ReleaseFolder(lock_);
  if (!committed_) {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  host::ReleaseFolder(lock_);
}

// Leaves committed_ false, so the destructor still removes the folder and whatever else the
// library left in it.
std::string TemporaryFolder::Commit(const fs::path& file) const {
  const int error = host::ReplaceWith(file, destination_);
  if (error == 0) return {};
  return "cannot write " + host::QuotedPath(destination_) + ": " + std::strerror(error);
}

int TemporaryFolder::CommitFolder(const std::function<void(const fs::path&)>& empty_earlier) {
  if (!host::kRenamesOpenFiles) host::ReleaseFolder(lock_);
  host::FileInfo there;
  if (const int error = host::Inspect(destination_, false, there); error != 0) return error;
  if (there.type != host::FileType::kFolder) {
    if (const int error = host::MoveFolder(path_, destination_); error != 0) return error;
    committed_ = true;
    host::ReleaseFolder(lock_);
    return 0;
  }
  // The earlier folder goes aside under a name of its own, with its lock,
  // so that no cleaner takes it meanwhile.
  host::FolderLock earlier_lock = host::kNoFolderLock;
  if (const int error = host::LockFolder(destination_, earlier_lock); error != 0) return error;
  fs::path aside;
  host::FolderLock reserved = host::kNoFolderLock;
  int error = EEXIST;
  // Creating a locked folder claims a free name. The empty placeholder is then removed to let the
  // earlier folder move to that name.
  for (unsigned attempt = 0; error == EEXIST && attempt < kMaxAttempts; ++attempt) {
    aside = TemporaryName(destination_, temporary_counter++ % kMaxAttempts);
    error = host::CreateLockedFolder(aside, reserved);
  }
  std::error_code ignored;
  if (error == 0) {
    host::ReleaseFolder(reserved);
    fs::remove(aside, ignored);
    error = host::MoveFolder(destination_, aside);
  }
  if (error == 0) {
    error = host::MoveFolder(path_, destination_);
    // The new folder could not take the name, so the earlier one is moved back and the caller gets
    // the first move's error.
    if (error != 0) host::MoveFolder(aside, destination_);
  }
  if (error == 0) {
    // Set before the callback runs, so that the destructor no longer treats path_ as its own to
    // delete.
    committed_ = true;
    host::ReleaseFolder(lock_);
    empty_earlier(aside);
    fs::remove(aside, ignored);  // only when empty
  }
  host::ReleaseFolder(earlier_lock);
  return error;
}

// destination is the bare file name in UTF-8, as TemporaryName hashes it; with a folder in front
// nothing would match. A folder that cannot be opened yields no entries.
void RemoveLeftovers(const fs::path& folder, std::string_view destination) {
  const std::string hash = NameHash(destination);
  std::error_code ec;
  for (const fs::directory_entry& entry :
       fs::directory_iterator(folder.empty() ? fs::path(".") : folder, ec)) {
    if (IsTemporaryOf(host::Utf8FromPath(entry.path().filename()), hash))
      host::RemoveIfUnlocked(entry.path());
  }
}

}  // namespace machine
