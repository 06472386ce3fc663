// What each kind of video libav makes is: its container, and the codecs and
// settings of its pictures and its sound. An encoder reads its kind's row;
// a new kind is a new row (and its extension in VideoKindOf).
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <cstdint>

#include "platform/recorder.h"
#include "video_frame.h"

namespace machine::recorder {

struct PictureCodec {
  const char* encoder;  // libav's name for it
  const char* missing;  // the failure when libav has none
  AVPixelFormat pixels;
  PlaneFormat planes;  // what the frames are converted to
  AVColorRange range;
  AVColorSpace space;
  AVColorTransferCharacteristic transfer;
  // The encoder's threads for a piece: fixed, since the output of some
  // encoders depends on them.
  int threads;
  // The encoder's own settings for a piece of that many frames at that
  // quality (the crf of VideoOptions).
  void (*settings)(AVDictionary** settings, int frames, int crf);
  // A piece's length: seconds of frames when piece_seconds is set, else
  // piece_frames.
  int piece_seconds;
  int piece_frames;
};

struct SoundCodec {
  AVCodecID id;
  const char* missing;  // the failure when libav has none
  AVSampleFormat samples;
  std::int64_t bit_rate;  // 0 for a lossless codec
};

struct MediaFormat {
  VideoKind kind;
  const char* muxer;        // libav's name of the container
  const char* muxer_flags;  // the muxer's "movflags", or null
  PictureCodec picture;
  SoundCodec sound;
};

// The row of an MP4 or a Matroska file; null for any other kind.
const MediaFormat* MediaFormatOf(VideoKind kind);

}  // namespace machine::recorder
