/*
 * Refuses video options that are valid one by one but that the chosen format cannot meet. The file
 * name decides the format, and the first broken rule gives the message; an empty string lets main
 * go on to create the recorder.
 */
#include "video_checks.h"

#include "platform/atomic_file.h"

namespace capture {

std::string VideoProblem(const machine::VideoOptions& video) {
  const machine::VideoKind kind = machine::VideoKindOf(video.path);
  if (kind == machine::VideoKind::kMp4 && machine::WrittenInPlace(video.path))
    return "option '--video': an MP4 has its index at the front, which needs a file it can "
           "read back; to stream, name a .mkv or .gif";
  if (kind == machine::VideoKind::kGif && video.scaling == machine::VideoScaling::kCrt)
    return "option '--scaling': a GIF keeps the screen's own colours, which the monitor's "
           "look leaves; make a .mp4 or .mkv";
  if (kind == machine::VideoKind::kGif && video.fps > machine::kGifMaxFps)
    return "option '--fps': a GIF plays at most " + std::to_string(machine::kGifMaxFps) +
           " frames a second (delays of 2/100 s); use --fps " +
           std::to_string(machine::kGifMaxFps) + " or less, or a .mp4";
  if (kind == machine::VideoKind::kMp4) {
    // Defaults are filled in first, since a size of 0 would count as no macroblocks and pass.
    const machine::VideoOptions chosen = machine::WithVideoDefaults(video);
    // Sides round up to whole blocks of 16: 1920x1080 is 120 x 68, or 8160.
    const long macroblocks =
        static_cast<long>((chosen.width + 15) / 16) * ((chosen.height + 15) / 16);
    if (macroblocks > kH264MaxMacroblocks)
      return "option '--video-size': " + std::to_string(chosen.width) + "x" +
             std::to_string(chosen.height) +
             " is beyond H.264's highest level (6.2), which takes at most " +
             std::to_string(kH264MaxMacroblocks) + " macroblocks a frame (8192x4320 is " +
             "138240)";
    // 8192x4320 has 138240 macroblocks, so 120 frames a second fit and 121 do not.
    if (macroblocks * chosen.fps > kH264MaxMacroblocksPerSecond)
      return "option '--fps': " + std::to_string(chosen.width) + "x" +
             std::to_string(chosen.height) + " at " + std::to_string(chosen.fps) +
             " frames a second is beyond H.264's highest level (6.2), which takes at most " +
             std::to_string(kH264MaxMacroblocksPerSecond) + " macroblocks a second";
  }
  return {};
}

}  // namespace capture
