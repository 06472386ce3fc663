// Files that are complete or absent: the bytes go to a new temporary file in
// the destination's folder, which is renamed over the destination when
// complete. A failure at any step (a full disk, no rights, an exception
// while streaming) leaves the old file as it was and removes the temporary.
//
// The temporary of FOLDER/NAME is FOLDER/.bumpshow-HASH-N.tmp, short
// whatever NAME's length: HASH is 16 hexadecimal digits of NAME, N the first
// number free. It is always created new (O_CREAT|O_EXCL), never opened
// through a link or over an existing file, and it holds a lock of its open
// file while it is written. A run that is killed leaves it behind;
// RemoveLeftovers takes away those whose lock is free. A private folder
// (TemporaryFolder) has a name of the same form and a lock of its own.
//
// A destination that is a device or a pipe (/dev/stdout, /dev/null, a FIFO)
// is written in place, never renamed over; "-" is the standard output; a
// folder is refused.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace machine {

struct WriteOptions {
  // Flush the file and the rename to the disk before reporting success: for
  // the user's own files, which a crash must not lose.
  bool sync = false;
  // A symbolic link at the destination is followed: the file it names is
  // replaced and the link stays. Only a link that is safe to follow is
  // (EPERM otherwise): one of the user's or root's, or one in a folder that
  // not everyone can write. The rename goes to the link's target, so the
  // kernel's protection of links in sticky folders would never apply.
  bool follow_link = false;
  // A device or pipe at the destination is refused (EINVAL) instead of
  // written in place; a FIFO is never opened, so nothing waits for it.
  bool regular_only = false;
  // The temporary can be read back while it is written (a muxer that moves
  // its index to the front reads what it wrote).
  bool readable = false;
};

// A file written by streaming.
class AtomicFile {
 public:
  // Creates the temporary file (or opens a device in place); throws
  // std::system_error "cannot write PATH: REASON" when it cannot. When a
  // regular file is replaced, the new one gets its permission bits.
  explicit AtomicFile(std::filesystem::path path, WriteOptions options = {});
  ~AtomicFile();  // discards the bytes unless committed
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // The destination as named.
  const std::filesystem::path& path() const { return path_; }
  // Whether the bytes go straight to the destination (a device, a pipe):
  // nothing can be sought or read back.
  bool in_place() const { return temporary_.empty(); }
  // Where the bytes are until committed.
  const std::filesystem::path& written_path() const {
    return temporary_.empty() || committed_ ? path_ : temporary_;
  }

  // The open file, for a writer that seeks, writes and reads it itself
  // instead of through Write; null once closed.
  std::FILE* stream() const { return file_; }

  // False once any write failed; the first failure is kept.
  bool Write(const void* data, std::size_t bytes);
  bool Write(std::string_view text) { return Write(text.data(), text.size()); }
  bool Seek(std::uint64_t offset);
  bool failed() const { return error_ != 0; }
  // The errno value of the first failure, or 0.
  int error() const { return error_; }
  // "cannot write PATH: REASON" for the first failure, or empty.
  std::string Message() const;

  // Completes the bytes under the temporary name (the file stays open and
  // locked until Commit or Discard); returns Message().
  std::string Close();
  // Closes the file if still open, flushes it when asked, and renames it to
  // the destination; returns Message(). On a failure the temporary is
  // removed.
  std::string Commit();
  // Closes and removes the temporary file.
  void Discard();

 private:
  void Fail(int error);
  void CloseFile();

  std::filesystem::path path_;
  std::filesystem::path target_;     // the file replaced: path_, or what its link names
  std::filesystem::path temporary_;  // empty when written in place
  WriteOptions options_;
  std::FILE* file_ = nullptr;
  bool closed_ = false;  // complete; file_ stays open to keep the lock
  int error_ = 0;
  bool committed_ = false;
};

// Whether AtomicFile writes path in place: "-", a device or a pipe.
bool WrittenInPlace(const std::filesystem::path& path);

// Replaces the file at path with bytes, or creates it, as AtomicFile does.
// Returns 0, or the errno value that stopped it.
int WriteFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                        WriteOptions options = {});

// A private folder (rights 0700) for the files of one output, named like
// that output's temporary file and made new, beside it. A file made in it
// (by a library that writes to a path of its own) becomes the output by
// Commit; or the folder itself becomes the output folder (CommitFolder).
// The folder is removed with everything in it when the object goes.
class TemporaryFolder {
 public:
  // Throws std::system_error "cannot write DESTINATION: REASON". With
  // only_one, the folder's name is always the first of its form: a second
  // writer of the same destination finds it in use (EBUSY).
  explicit TemporaryFolder(const std::filesystem::path& destination, bool only_one = false);
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

  // Renames the complete file (in this folder) over the destination; returns
  // "cannot write DESTINATION: REASON", or empty.
  std::string Commit(const std::filesystem::path& file) const;
  // Gives the folder the destination's name. An earlier folder of that name
  // is taken aside, locked, under a temporary name; empty_earlier gets its
  // path, to move back what is to stay and remove the rest, and the folder
  // goes once empty. Returns 0 or an errno value (the earlier folder then
  // stays as it was).
  int CommitFolder(const std::function<void(const std::filesystem::path&)>& empty_earlier);

 private:
  std::filesystem::path destination_;
  std::filesystem::path path_;
  std::intptr_t lock_ = -1;  // the host's lock of the folder
  bool committed_ = false;
};

// The temporary name of destination with number n.
std::filesystem::path TemporaryName(const std::filesystem::path& destination, unsigned n);

// Removes from folder the temporary files and folders of destination
// (exactly the names TemporaryName gives it) whose lock no writer holds:
// those of a run that was killed. Only regular files and folders, never
// links.
void RemoveLeftovers(const std::filesystem::path& folder, std::string_view destination);

}  // namespace machine
