// libavformat's output through a file of ours: no name is read as a
// protocol or an option, and the file is never opened again by name (the
// MP4 muxer reads its own output back through io_open).
#pragma once

extern "C" {
#include <libavformat/avformat.h>
}

#include <cstdio>
#include <string>

namespace machine::recorder {

class AvFile {
 public:
  // file stays open and ours; it must outlive this object. Reading it back
  // needs it opened for reading too. A stream (a pipe) is written straight
  // on, and libavformat told it cannot seek. Throws std::bad_alloc when
  // libavformat cannot make its I/O context.
  AvFile(std::FILE* file, bool stream);
  ~AvFile();
  AvFile(const AvFile&) = delete;
  AvFile& operator=(const AvFile&) = delete;

  // Makes the format write to this file and read it back from it.
  void Attach(AVFormatContext* format);
  // Flushes what the format wrote; returns the reason of the first failure,
  // or empty.
  std::string Flush();

 private:
  static int WritePacket(void* opaque, std::uint8_t* data, int size);
  static int ReadPacket(void* opaque, std::uint8_t* data, int size);
  static std::int64_t Seek(void* opaque, std::int64_t offset, int whence);
  static std::int64_t SeekReader(void* opaque, std::int64_t offset, int whence);
  static int OpenReader(AVFormatContext* format, AVIOContext** pb, const char* url, int flags,
                        AVDictionary** options);
  static int CloseReader(AVFormatContext* format, AVIOContext* pb);

  struct Reader {
    AvFile* file;
    std::int64_t position = 0;
  };

  // Moves to position, for a read or a write there.
  bool At(std::int64_t position);

  std::FILE* file_;
  std::int64_t position_ = 0;  // the writer's
  bool stream_ = false;
  AVIOContext* context_ = nullptr;
  int error_ = 0;  // errno of the first failure
};

}  // namespace machine::recorder
