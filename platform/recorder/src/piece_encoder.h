// One piece of a video encoded in this process with FFmpeg's libraries:
// H.264 in MP4 or FFV1 in Matroska, tagged BT.709 limited range.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "video_frame.h"

namespace machine::recorder {

struct PieceFormat {
  bool h264;  // else FFV1, lossless, chroma at full size
  int width;
  int height;
  int fps;
  int crf;
  int threads;
};

class PieceEncoder {
 public:
  // Throws std::runtime_error with the reason when it cannot start.
  PieceEncoder(const std::filesystem::path& path, const PieceFormat& format);
  ~PieceEncoder();
  PieceEncoder(const PieceEncoder&) = delete;
  PieceEncoder& operator=(const PieceEncoder&) = delete;

  // The next frame; false, with Finish giving the reason, when it failed.
  bool Write(const YuvImage& image);
  // Completes the file; returns the reason it failed, or empty.
  std::string Finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace machine::recorder
