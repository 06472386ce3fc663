// Files that are complete or absent: the bytes go to a new temporary file in
// the destination's folder, which is renamed over the destination when
// complete. A failure at any step (a full disk, no rights, an exception
// while streaming) leaves the old file as it was and removes the temporary.
//
// The temporary of FOLDER/NAME is FOLDER/.NAME.PID.N.tmp: PID is the writing
// process and N a counter of that process. It is always created new
// (O_CREAT|O_EXCL), never opened through a link or over an existing file.
// A run that is killed leaves it behind; RemoveLeftovers takes away those of
// processes that are gone. A private folder (TemporaryFolder) has a name of
// the same form.
//
// A destination that is a device or a pipe (/dev/stdout, /dev/null) is
// written in place; a folder is refused.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace machine {

struct WriteOptions {
  // Flush the file and the rename to the disk before reporting success: for
  // the user's own files, which a crash must not lose.
  bool sync = false;
  // A symbolic link at the destination is followed: the file it names is
  // replaced and the link stays.
  bool follow_link = false;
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

  // Completes the bytes under the temporary name; returns Message().
  std::string Close();
  // Closes the file if still open, flushes it when asked, and renames it to
  // the destination; returns Message(). On a failure the temporary is
  // removed.
  std::string Commit();
  // Closes and removes the temporary file.
  void Discard();

 private:
  void Fail(int error);

  std::filesystem::path path_;
  std::filesystem::path target_;     // the file replaced: path_, or what its link names
  std::filesystem::path temporary_;  // empty when written in place
  WriteOptions options_;
  std::FILE* file_ = nullptr;
  int error_ = 0;
  bool committed_ = false;
};

// Replaces the file at path with bytes, or creates it, as AtomicFile does.
// Returns 0, or the errno value that stopped it.
int WriteFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                        WriteOptions options = {});

// A private folder (rights 0700) for the temporary files of one output,
// named like that output's temporary file and made new, beside it. A file
// made in it (by a library that writes to a path of its own) becomes the
// output by Commit. The folder is removed with everything in it when the
// object goes.
class TemporaryFolder {
 public:
  // Throws std::system_error "cannot write DESTINATION: REASON".
  explicit TemporaryFolder(const std::filesystem::path& destination);
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

  // Renames the complete file (in this folder) over the destination; returns
  // "cannot write DESTINATION: REASON", or empty.
  std::string Commit(const std::filesystem::path& file) const;

 private:
  std::filesystem::path destination_;
  std::filesystem::path path_;
};

// The temporary name of destination for process pid and counter n.
std::filesystem::path TemporaryName(const std::filesystem::path& destination, long pid, unsigned n);

// Removes from folder the temporary files and folders of writers whose
// process no longer exists. Only names of the form above are touched, and
// only regular files and folders, never links. When destination is given,
// only its own temporaries are looked at.
void RemoveLeftovers(const std::filesystem::path& folder, std::string_view destination = {});

}  // namespace machine
