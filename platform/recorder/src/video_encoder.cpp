#include "video_encoder.h"

#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <stdexcept>

namespace machine::recorder {
namespace {

#if BUMPSHOW_VIDEO
bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream entries(path != nullptr ? path : "");
  for (std::string entry; std::getline(entries, entry, ':');) {
    const std::filesystem::path candidate =
        std::filesystem::path(entry.empty() ? "." : entry) / program;
    std::error_code ec;
    if (std::filesystem::is_regular_file(candidate, ec) && access(candidate.c_str(), X_OK) == 0)
      return true;
  }
  return false;
}
#endif

bool IsGif(const VideoOptions& options) { return options.path.extension() == ".gif"; }

}  // namespace

VideoOptions WithDefaults(VideoOptions options) {
  // A GIF is for sharing: smaller, and at a rate whose delays are whole
  // hundredths of at least 2 (browsers show shorter delays as 1/10 s).
  const bool gif = IsGif(options);
  if (options.width <= 0 || options.height <= 0) {
    options.width = gif ? 640 : 1440;
    options.height = gif ? 480 : 1080;
  }
  if (options.fps <= 0) options.fps = gif ? 50 : 70;
  return options;
}

std::unique_ptr<VideoEncoder> VideoEncoder::Create(const VideoOptions& options) {
  const VideoOptions chosen = WithDefaults(options);
  if (IsGif(chosen)) return MakeGifEncoder(chosen);
#if BUMPSHOW_VIDEO
  if (!OnPath("ffmpeg"))
    throw std::runtime_error("ffmpeg is not installed (not on PATH): cannot make " +
                             chosen.path.string());
  return MakeFfmpegEncoder(chosen);
#else
  throw std::runtime_error("built without ffmpeg's libraries (GIF videos only): cannot make " +
                           chosen.path.string());
#endif
}

}  // namespace machine::recorder
