#include "video_encoder.h"

#if BUMPSHOW_VIDEO
extern "C" {
#include <libavutil/log.h>
}
#endif
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "platform/host_io.h"

namespace machine {

#if defined(__GLIBC__)
namespace {
bool trim_heaps = false;  // set by PrepareProcessForVideo
}  // namespace
#endif

void PrepareProcessForVideo() {
#if defined(__GLIBC__)
  trim_heaps = true;
  // Allocations from 128 KiB on are mapped, and unmapped when freed: with
  // glibc's sliding threshold the hundreds of megabytes each piece's encoder
  // allocates and frees on threads of its own would stay in their heaps.
  mallopt(M_MMAP_THRESHOLD, 128 << 10);
#endif
#if BUMPSHOW_VIDEO
  // libav's own messages stay quiet; failures are reported by their codes.
  av_log_set_level(AV_LOG_QUIET);
#endif
}

VideoKind VideoKindOf(const std::filesystem::path& path) {
  if (path == "-") return VideoKind::kMkv;  // the format that streams
  const std::string name = machine::host::Utf8FromPath(path.filename());
  std::string extension = machine::host::Utf8FromPath(path.extension());
  if (extension.size() >= name.size()) return VideoKind::kNone;  // ".mp4" alone is no name
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (extension == ".mp4") return VideoKind::kMp4;
  if (extension == ".mkv") return VideoKind::kMkv;
  if (extension == ".gif") return VideoKind::kGif;
  return VideoKind::kNone;
}

VideoOptions WithVideoDefaults(VideoOptions options) {
  // A GIF is for sharing: smaller, and at a rate whose delays are whole
  // hundredths of at least 2 (browsers show shorter delays as 1/10 s).
  const bool gif = VideoKindOf(options.path) == VideoKind::kGif;
  if (options.width <= 0 || options.height <= 0) {
    options.width = gif ? 640 : 1440;
    options.height = gif ? 480 : 1080;
  }
  if (options.fps <= 0) options.fps = gif ? kGifMaxFps : 70;
  return options;
}

namespace recorder {

void ReleaseFreedMemory() {
#if defined(__GLIBC__)
  if (trim_heaps) malloc_trim(0);
#endif
}

std::unique_ptr<VideoEncoder> VideoEncoder::Create(const VideoOptions& options, TaskPool& pool) {
  const VideoOptions chosen = WithVideoDefaults(options);
  if (VideoKindOf(chosen.path) == VideoKind::kGif) return MakeGifEncoder(chosen);
#if BUMPSHOW_VIDEO
  return MakeMediaEncoder(chosen, pool);
#else
  (void)pool;
  throw std::runtime_error("cannot make " + machine::host::QuotedPath(chosen.path) +
                           ": built without FFmpeg's libraries (GIF videos only)");
#endif
}

}  // namespace recorder
}  // namespace machine
