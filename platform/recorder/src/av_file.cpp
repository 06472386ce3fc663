/*
 * Gives libavformat callbacks that write to and read from one open FILE. The writer and each
 * reader keep a position of their own: a seek changes only that number, and the FILE itself is
 * moved just before the transfer. Attach comes before the format writes, and Flush at the end,
 * since it pushes out what is still buffered and reports the first error.
 */
#include "av_file.h"

#include <cerrno>
#include <cstring>
#include <new>

#include "platform/host_io.h"

namespace machine::recorder {
namespace {

constexpr int kBufferBytes = 1 << 16;

// Leaves the FILE at its end; that does no harm, because a transfer on a seekable file moves it
// first.
std::int64_t FileSize(std::FILE* file) {
  if (host::SeekStream(file, 0, SEEK_END) != 0) return AVERROR(errno);
  return host::TellStream(file);
}

// A seek of libavformat's on a position of our own; AVSEEK_SIZE asks for the
// file's size and leaves the position.
std::int64_t MovePosition(std::FILE* file, std::int64_t& position, std::int64_t offset,
                          int whence) {
  // AVSEEK_FORCE is a flag that may be added to whence, so it is masked off before the comparison.
  switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE:
      return FileSize(file);
    case SEEK_SET:
      position = offset;
      break;
    case SEEK_CUR:
      position += offset;
      break;
    case SEEK_END: {
      const std::int64_t size = FileSize(file);
      if (size < 0) return size;
      // The offset counts from the end: size 1000 and offset -8 give 992.
      position = size + offset;
      break;
    }
    default:
      return AVERROR(EINVAL);
  }
  return position;
}

}  // namespace

AvFile::AvFile(std::FILE* file, bool stream) : file_(file), stream_(stream) {
  auto* buffer = static_cast<std::uint8_t*>(av_malloc(kBufferBytes));
  context_ = buffer != nullptr ? avio_alloc_context(buffer, kBufferBytes, 1, this, nullptr,
                                                    WritePacket, stream ? nullptr : Seek)
                               : nullptr;
  if (context_ == nullptr) {
    // The destructor does not run when the constructor throws, so the buffer is freed here;
    // av_free accepts null.
    av_free(buffer);
    throw std::bad_alloc();
  }
  if (stream) context_->seekable = 0;
}

AvFile::~AvFile() {
  // Freed through the context, as libavformat may have replaced the buffer it was given, and
  // avio_context_free leaves it alone.
  if (context_ != nullptr) av_freep(&context_->buffer);
  avio_context_free(&context_);
}

void AvFile::Attach(AVFormatContext* format) {
  format->pb = context_;
  format->flags |= AVFMT_FLAG_CUSTOM_IO;
  // io_open receives only the format, so this pointer leads OpenReader back to the file.
  format->opaque = this;
  format->io_open = OpenReader;
  format->io_close2 = CloseReader;
}

std::string AvFile::Flush() {
  // First libavformat's buffer goes to the FILE, then the FILE's to the system; the other order
  // would leave bytes behind.
  avio_flush(context_);
  if (error_ == 0 && std::fflush(file_) != 0) error_ = errno != 0 ? errno : EIO;
  if (error_ == 0 && context_->error < 0) error_ = EIO;
  return error_ != 0 ? std::strerror(error_) : std::string();
}

bool AvFile::At(std::int64_t position) {
  // Reads and writes take turns on one stream, with a seek between.
  return host::SeekStream(file_, position, SEEK_SET) == 0;
}

int AvFile::WritePacket(void* opaque, std::uint8_t* data, int size) {
  auto* file = static_cast<AvFile*>(opaque);
  // fwrite need not set errno, so an old value is cleared and EIO stands in when none is set.
  errno = 0;
  if ((!file->stream_ && !file->At(file->position_)) ||
      std::fwrite(data, 1, static_cast<std::size_t>(size), file->file_) !=
          static_cast<std::size_t>(size)) {
    if (file->error_ == 0) file->error_ = errno != 0 ? errno : EIO;
    return AVERROR(file->error_);
  }
  // Moves on only after a full write.
  file->position_ += size;
  return size;
}

std::int64_t AvFile::Seek(void* opaque, std::int64_t offset, int whence) {
  auto* file = static_cast<AvFile*>(opaque);
  return MovePosition(file->file_, file->position_, offset, whence);
}

int AvFile::ReadPacket(void* opaque, std::uint8_t* data, int size) {
  auto* reader = static_cast<Reader*>(opaque);
  std::FILE* file = reader->file->file_;
  if (!reader->file->At(reader->position)) return AVERROR(errno);
  const std::size_t n = std::fread(data, 1, static_cast<std::size_t>(size), file);
  // Zero bytes must be told apart as an error or the end. A short read is neither: with 1000 bytes
  // left, a request for 65536 returns 1000, and the next one AVERROR_EOF.
  if (n == 0) return std::ferror(file) ? AVERROR(EIO) : AVERROR_EOF;
  reader->position += static_cast<std::int64_t>(n);
  return static_cast<int>(n);
}

std::int64_t AvFile::SeekReader(void* opaque, std::int64_t offset, int whence) {
  auto* reader = static_cast<Reader*>(opaque);
  return MovePosition(reader->file->file_, reader->position, offset, whence);
}

int AvFile::OpenReader(AVFormatContext* format, AVIOContext** pb, const char*, int flags,
                       AVDictionary**) {
  // Only the file being written is ever opened again, and only to read it.
  if (flags & AVIO_FLAG_WRITE) return AVERROR(EPERM);
  // Owned by the context through its opaque pointer until CloseReader deletes it; it starts at
  // byte 0, whatever the writer's position.
  auto* reader = new Reader{static_cast<AvFile*>(format->opaque)};
  auto* buffer = static_cast<std::uint8_t*>(av_malloc(kBufferBytes));
  *pb = buffer != nullptr
            ? avio_alloc_context(buffer, kBufferBytes, 0, reader, ReadPacket, nullptr, SeekReader)
            : nullptr;
  if (*pb == nullptr) {
    av_free(buffer);
    delete reader;
    return AVERROR(ENOMEM);
  }
  return 0;
}

int AvFile::CloseReader(AVFormatContext*, AVIOContext* pb) {
  if (pb == nullptr) return 0;
  // The reader is reached through the context, so it goes first and the context last.
  delete static_cast<Reader*>(pb->opaque);
  av_freep(&pb->buffer);
  avio_context_free(&pb);
  return 0;
}

}  // namespace machine::recorder
