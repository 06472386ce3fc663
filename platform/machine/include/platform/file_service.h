// The machine's file service: files of the host opened by their UTF-8 path,
// read, positioned, written and closed, and whole files replaced in one
// step. The host half implements it. Failures answer -1 (or an errno
// value, where it says so) with errno set.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace machine::file {

enum class Access {
  kRead,    // an existing file, for reading
  kUpdate,  // an existing file, for writing, its length kept
  kCreate,  // a new or emptied file, for writing
};

// Opens a regular file without waiting for the other end of a FIFO. Returns
// a handle, or -1: EINVAL for anything that is not a regular file.
int Open(const std::string& path, Access access);
// Reads until size bytes came or the file ended; returns how many came, or
// -1 when the host refused.
std::ptrdiff_t Read(int file, void* data, std::size_t size);
// Moves to offset bytes from the start; returns the new position or -1.
std::int64_t Seek(int file, std::int64_t offset);
// Writes all of data; returns 0 or the errno value.
int Write(int file, const void* data, std::size_t size);
// Returns 0, or -1 when closing reported a failure.
int Close(int file);

// Whether a file or folder is at path (through a link, where it leads).
bool Exists(const std::string& path);

// Replaces the file at path with bytes, synced to the disk, under a
// temporary name that is renamed over it (through a link, the file it names).
// With make_folder the folders above it are made first. A link is followed
// only where that is safe (EPERM otherwise: a link of another user's in a
// folder everyone can write), and a device or pipe is refused (EINVAL),
// without waiting for a FIFO's reader. Returns 0 or the errno value.
int WriteWhole(const std::string& path, std::span<const std::uint8_t> bytes, bool make_folder);
// Whether an errno value of a write means the disk (or the quota) is full.
bool IsDiskFull(int error);
// The path made absolute against the current folder, for messages.
std::string AbsolutePath(const std::string& path);

}  // namespace machine::file
