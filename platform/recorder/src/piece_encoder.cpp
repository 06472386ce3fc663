#include "piece_encoder.h"

#include <cstring>
#include <numeric>
#include <stdexcept>

namespace machine::recorder {

Codec OpenPieceCodec(const PieceFormat& piece) {
  const PictureCodec& picture = *piece.codec;
  const AVCodec* codec = avcodec_find_encoder_by_name(picture.encoder);
  if (codec == nullptr) throw std::runtime_error(picture.missing);
  Codec context(avcodec_alloc_context3(codec));
  AVCodecContext& c = *context;
  c.width = piece.width;
  c.height = piece.height;
  c.time_base = {1, piece.fps};
  c.framerate = {piece.fps, 1};
  // Square pixels at 4:3 sizes; others are shown at 4:3.
  const int a = 4 * piece.height, b = 3 * piece.width, g = std::gcd(a, b);
  c.sample_aspect_ratio = {a / g, b / g};
  c.color_primaries = AVCOL_PRI_BT709;
  c.pix_fmt = picture.pixels;
  c.color_range = picture.range;
  c.colorspace = picture.space;
  c.color_trc = picture.transfer;
  c.thread_count = picture.threads;
  c.flags |= AV_CODEC_FLAG_GLOBAL_HEADER | AV_CODEC_FLAG_BITEXACT;
  AVDictionary* settings = nullptr;
  picture.settings(&settings, piece.frames, piece.crf);
  const int opened = avcodec_open2(&c, codec, &settings);
  av_dict_free(&settings);
  if (opened < 0) throw std::runtime_error(AvReason(opened));
  return context;
}

EncodedPiece EncodePiece(const PieceFormat& format, const std::vector<VideoFrame>& frames,
                         const std::atomic<bool>& stop, std::atomic<std::int64_t>& encoded) {
  EncodedPiece piece;
  const auto check = [&](int result) {
    if (result < 0 && piece.error.empty()) piece.error = AvReason(result);
    return result >= 0;
  };
  try {
    Codec codec = OpenPieceCodec(format);
    Frame frame(av_frame_alloc());
    Packet packet(av_packet_alloc());
    if (frame == nullptr || packet == nullptr) throw std::bad_alloc();
    PlaneConverter converter(format.width, format.height, format.codec->planes, format.scaling);
    const VideoFrame* filled = nullptr;  // the frame the encoder's frame holds
    const auto drain = [&] {
      for (;;) {
        const int result = avcodec_receive_packet(codec.get(), packet.get());
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return true;
        if (!check(result)) return false;
        if (packet->duration == 0) packet->duration = 1;  // one frame, which the muxer needs
        // A copy of its own size: FFV1 leaves each packet in a buffer for
        // the largest frame there could be.
        Packet kept(av_packet_alloc());
        if (kept == nullptr || !check(av_new_packet(kept.get(), packet->size)) ||
            !check(av_packet_copy_props(kept.get(), packet.get())))
          return false;
        std::memcpy(kept->data, packet->data, static_cast<std::size_t>(packet->size));
        av_packet_unref(packet.get());
        piece.packets.push_back(std::move(kept));
        encoded.fetch_add(1, std::memory_order_relaxed);
      }
    };
    std::int64_t pts = 0;
    for (const VideoFrame& next : frames) {
      if (stop) return piece;
      // A frame of the encoder's own, every byte set: its rows' padding and
      // the buffer's tail are read by the encoder's vector code, and
      // whatever they held would reach the stream. It is used again while
      // the encoder keeps no reference to it.
      if (!av_frame_is_writable(frame.get())) {
        av_frame_unref(frame.get());
        frame->format = codec->pix_fmt;
        frame->width = format.width;
        frame->height = format.height;
        if (!check(av_frame_get_buffer(frame.get(), 0))) return piece;
        for (AVBufferRef* buffer : frame->buf)
          if (buffer != nullptr) std::memset(buffer->data, 0, buffer->size);
        filled = nullptr;
      }
      if (filled == nullptr || !(next == *filled)) {
        Planes planes;
        for (int p = 0; p < 3 && frame->data[p] != nullptr; ++p) {
          planes.plane[p] = frame->data[p];
          planes.stride[p] = frame->linesize[p];
        }
        converter.Convert(next, planes);
        filled = &next;
      }
      frame->sample_aspect_ratio = codec->sample_aspect_ratio;
      frame->color_range = codec->color_range;
      frame->colorspace = codec->colorspace;
      frame->color_primaries = codec->color_primaries;
      frame->color_trc = codec->color_trc;
      frame->pts = pts++;
      if (!check(avcodec_send_frame(codec.get(), frame.get())) || !drain()) return piece;
    }
    if (check(avcodec_send_frame(codec.get(), nullptr))) drain();
  } catch (const std::exception& e) {
    piece.error = e.what();
  }
  return piece;
}

}  // namespace machine::recorder
