// One piece of a video, encoded in memory with FFmpeg's libraries in the
// picture codec of its kind (media_format.h). Every
// piece starts with a key frame and is encoded alike whatever else runs, so
// that pieces joined in order make the same stream on every machine.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "av_packet.h"
#include "media_format.h"
#include "video_frame.h"

namespace machine::recorder {

struct PieceFormat {
  const PictureCodec* codec;
  int width;
  int height;
  int fps;
  int crf;
  int frames;  // in a piece
  VideoScaling scaling;
};

// The settings a stream of these pieces has (codec, size, tags, extradata),
// for the muxer; throws std::runtime_error when the encoder cannot start.
Codec OpenPieceCodec(const PieceFormat& format);

struct EncodedPiece {
  // pts and dts in frames from the piece's first.
  std::vector<Packet> packets;
  std::string error;
};

// Encodes the frames; stop is read between frames and ends the piece early.
// encoded counts the frames as the encoder gives them out.
EncodedPiece EncodePiece(const PieceFormat& format, const std::vector<VideoFrame>& frames,
                         const std::atomic<bool>& stop, std::atomic<std::int64_t>& encoded);

}  // namespace machine::recorder
