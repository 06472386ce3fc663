// One piece of a video, encoded in memory with FFmpeg's libraries: H.264
// (4:2:0, tagged BT.709 limited range) or FFV1 (planar RGB, exact). Every
// piece starts with a key frame and is encoded alike whatever else runs, so
// that pieces joined in order make the same stream on every machine.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "av_packet.h"
#include "video_frame.h"

namespace machine::recorder {

struct PieceFormat {
  bool h264;  // else FFV1
  int width;
  int height;
  int fps;
  int crf;
  int frames;  // in a piece
};

// The encoder's threads for a piece: fixed, since x264's output depends on
// them.
inline constexpr int kH264Threads = 6;
inline constexpr char kH264Lookahead[] = "lookahead-threads=4";  // x264's own settings
inline constexpr int kFfv1Threads = 8;

// The settings a stream of these pieces has (codec, size, tags, extradata),
// for the muxer; throws std::runtime_error when the encoder cannot start.
Codec OpenPieceCodec(const PieceFormat& format);

struct EncodedPiece {
  // pts and dts in frames from the piece's first.
  std::vector<Packet> packets;
  std::string error;
};

// Encodes the frames; stop is read between frames and ends the piece early.
EncodedPiece EncodePiece(const PieceFormat& format, const std::vector<VideoFrame>& frames,
                         const std::atomic<bool>& stop);

}  // namespace machine::recorder
