#include "piece_encoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

#include <numeric>
#include <stdexcept>

namespace machine::recorder {
namespace {

std::string Reason(int error) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(error, text, sizeof text);
  return text;
}

}  // namespace

struct PieceEncoder::State {
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  AVStream* stream = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  std::int64_t next_pts = 0;
  std::string error;
  bool header_written = false;

  ~State() {
    if (format != nullptr && format->pb != nullptr) avio_closep(&format->pb);
    avformat_free_context(format);
    avcodec_free_context(&codec);
    av_frame_free(&frame);
    av_packet_free(&packet);
  }

  bool Check(int result) {
    if (result < 0 && error.empty()) error = Reason(result);
    return result >= 0;
  }

  // Passes on every packet the encoder has ready.
  bool Drain() {
    for (;;) {
      const int result = avcodec_receive_packet(codec, packet);
      if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return true;
      if (!Check(result)) return false;
      if (packet->duration == 0) packet->duration = 1;  // one frame, which the muxer needs
      av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
      packet->stream_index = stream->index;
      if (!Check(av_interleaved_write_frame(format, packet))) return false;
    }
  }
};

PieceEncoder::PieceEncoder(const std::filesystem::path& path, const PieceFormat& piece)
    : state_(std::make_unique<State>()) {
  // Failures are reported by their codes; the libraries say nothing.
  av_log_set_level(AV_LOG_QUIET);
  State& s = *state_;
  const auto fail = [&](const std::string& what) { throw std::runtime_error(what); };
  const char* muxer = piece.h264 ? "mp4" : "matroska";
  if (avformat_alloc_output_context2(&s.format, nullptr, muxer, path.c_str()) < 0)
    fail("no " + std::string(muxer) + " muxer");
  const AVCodec* codec = avcodec_find_encoder_by_name(piece.h264 ? "libx264" : "ffv1");
  if (codec == nullptr) fail(piece.h264 ? "no H.264 encoder (libx264)" : "no FFV1 encoder");
  s.codec = avcodec_alloc_context3(codec);
  s.codec->width = piece.width;
  s.codec->height = piece.height;
  s.codec->pix_fmt = piece.h264 ? AV_PIX_FMT_YUV420P : AV_PIX_FMT_YUV444P;
  s.codec->time_base = {1, piece.fps};
  s.codec->framerate = {piece.fps, 1};
  // Square pixels at 4:3 sizes; others are shown at 4:3.
  const int a = 4 * piece.height, b = 3 * piece.width, g = std::gcd(a, b);
  s.codec->sample_aspect_ratio = {a / g, b / g};
  s.codec->color_range = AVCOL_RANGE_MPEG;
  s.codec->colorspace = AVCOL_SPC_BT709;
  s.codec->color_primaries = AVCOL_PRI_BT709;
  s.codec->color_trc = AVCOL_TRC_BT709;
  s.codec->thread_count = piece.threads;
  if (s.format->oformat->flags & AVFMT_GLOBALHEADER) s.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  AVDictionary* settings = nullptr;
  if (piece.h264) {
    av_dict_set(&settings, "preset", "veryfast", 0);
    av_dict_set_int(&settings, "crf", piece.crf, 0);
  } else {
    av_dict_set_int(&settings, "level", 3, 0);
    av_dict_set_int(&settings, "slices", 16, 0);
  }
  const int opened = avcodec_open2(s.codec, codec, &settings);
  av_dict_free(&settings);
  if (opened < 0) fail(Reason(opened));
  s.stream = avformat_new_stream(s.format, nullptr);
  s.stream->time_base = s.codec->time_base;
  s.stream->avg_frame_rate = s.stream->r_frame_rate = s.codec->framerate;
  s.stream->sample_aspect_ratio = s.codec->sample_aspect_ratio;
  avcodec_parameters_from_context(s.stream->codecpar, s.codec);
  if (const int result = avio_open(&s.format->pb, path.c_str(), AVIO_FLAG_WRITE); result < 0)
    fail(Reason(result));
  if (const int result = avformat_write_header(s.format, nullptr); result < 0) fail(Reason(result));
  s.header_written = true;
  s.frame = av_frame_alloc();
  s.packet = av_packet_alloc();
  s.frame->format = s.codec->pix_fmt;
  s.frame->width = piece.width;
  s.frame->height = piece.height;
  s.frame->sample_aspect_ratio = s.codec->sample_aspect_ratio;
  s.frame->color_range = s.codec->color_range;
  s.frame->colorspace = s.codec->colorspace;
  s.frame->color_primaries = s.codec->color_primaries;
  s.frame->color_trc = s.codec->color_trc;
}

PieceEncoder::~PieceEncoder() = default;

bool PieceEncoder::Write(const YuvImage& image) {
  State& s = *state_;
  if (!s.error.empty()) return false;
  // The encoder only reads the planes; they stay ours.
  auto* bytes = const_cast<std::uint8_t*>(image.bytes.data());
  const std::size_t luma = static_cast<std::size_t>(image.width) * image.height;
  const std::size_t chroma = static_cast<std::size_t>(image.chroma_width) * image.chroma_height;
  s.frame->data[0] = bytes;
  s.frame->data[1] = bytes + luma;
  s.frame->data[2] = bytes + luma + chroma;
  s.frame->linesize[0] = image.width;
  s.frame->linesize[1] = s.frame->linesize[2] = image.chroma_width;
  s.frame->pts = s.next_pts++;
  return s.Check(avcodec_send_frame(s.codec, s.frame)) && s.Drain();
}

std::string PieceEncoder::Finish() {
  State& s = *state_;
  if (s.error.empty() && s.Check(avcodec_send_frame(s.codec, nullptr)) && s.Drain())
    s.Check(av_write_trailer(s.format));
  if (s.format->pb != nullptr) {
    s.Check(avio_closep(&s.format->pb));
  }
  return s.error;
}

}  // namespace machine::recorder
