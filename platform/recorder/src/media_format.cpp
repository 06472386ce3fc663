#include "media_format.h"

namespace machine::recorder {
namespace {

void H264Settings(AVDictionary** settings, int, int crf) {
  av_dict_set(settings, "preset", "veryfast", 0);
  av_dict_set_int(settings, "crf", crf, 0);
  // The lookahead's analysis in slices on threads of its own: with one, the
  // frame threads wait on it.
  av_dict_set(settings, "x264-params", "lookahead-threads=4", 0);
}

void Ffv1Settings(AVDictionary** settings, int frames, int) {
  av_dict_set_int(settings, "g", frames, 0);  // one key frame, at the piece's start
  av_dict_set_int(settings, "level", 3, 0);
  av_dict_set_int(settings, "slices", 16, 0);
}

// H.264 pieces of two seconds; FFV1 has no references across frames to gain
// from long pieces, but each piece's encoder allocates (and clears) buffers
// for the largest frames there could be, so its pieces are one second.
constexpr MediaFormat kFormats[] = {
    {VideoKind::kMp4,
     "mp4",
     "+faststart",
     {"libx264", "no H.264 encoder (libx264)", AV_PIX_FMT_YUV420P, PlaneFormat::kYuv420,
      AVCOL_RANGE_MPEG, AVCOL_SPC_BT709, AVCOL_TRC_BT709, 6, H264Settings, 2, 0},
     {AV_CODEC_ID_AAC, "no AAC encoder", AV_SAMPLE_FMT_FLTP, 192'000}},
    {VideoKind::kMkv,
     "matroska",
     nullptr,
     {"ffv1", "no FFV1 encoder", AV_PIX_FMT_0RGB32, PlaneFormat::kBgr0, AVCOL_RANGE_JPEG,
      AVCOL_SPC_RGB, AVCOL_TRC_IEC61966_2_1, 8 /* a slice each; the slices are fixed */,
      Ffv1Settings, 0, 70},
     {AV_CODEC_ID_FLAC, "no FLAC encoder", AV_SAMPLE_FMT_S16, 0}},
};

}  // namespace

const MediaFormat* MediaFormatOf(VideoKind kind) {
  for (const MediaFormat& format : kFormats)
    if (format.kind == kind) return &format;
  return nullptr;
}

}  // namespace machine::recorder
