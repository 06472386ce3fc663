/*
 * Turns the run's PCM samples into encoded packets that match the video's length. Write queues
 * sample bytes in pending_, and VideoFrames raises allowed_, the limit up to which they may be
 * used. EncodeUpTo then moves the permitted part through Convert into fifo_, from which Send cuts
 * codec-sized frames and Drain collects packets. Close pads or trims the end and flushes the
 * encoder. allowed_ and taken_ count at the source rate, next_pts_ at the encoder's rate, and the
 * first failure stays in error_ and stops further encoding.
 */
#include "sound_encoder.h"

extern "C" {
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <vector>

#include "platform/frontend.h"

namespace machine::recorder {
namespace {

// The rate itself when the encoder takes it, else the nearest it takes
// above (AAC knows a fixed set of rates; the cards' rates are not all in it).
int EncoderRate(const AVCodec* codec, int rate) {
  // A null list means the codec names no restriction; otherwise a 0 ends it. With 22050 and 24000
  // listed, 22222 gives 24000; a rate above the whole list gets the largest.
  if (codec->supported_samplerates == nullptr) return rate;
  int above = 0, largest = 0;
  for (const int* r = codec->supported_samplerates; *r != 0; ++r) {
    if (*r == rate) return rate;
    if (*r > rate && (above == 0 || *r < above)) above = *r;
    largest = std::max(largest, *r);
  }
  return above != 0 ? above : largest;
}

}  // namespace

// kind_ is a reference, so the codec description must outlive this object.
SoundEncoder::SoundEncoder(const SoundCodec& codec) : kind_(codec) {}

SoundEncoder::~SoundEncoder() {
  swr_free(&resampler_);
  if (fifo_ != nullptr) av_audio_fifo_free(fifo_);
}

// Non-negative results pass, so calls that return counts can be checked too. A later failure never
// replaces the first.
bool SoundEncoder::Check(int result) {
  if (result < 0 && error_.empty()) error_ = AvReason(result);
  return result >= 0;
}

// Runs its setup once, on first need, because the sample format must be known by then. Later calls
// only report whether an error is recorded.
bool SoundEncoder::Open() {
  if (codec_ != nullptr || !error_.empty()) return error_.empty();
  const AVCodec* codec = avcodec_find_encoder(kind_.id);
  if (codec == nullptr) {
    error_ = kind_.missing;
    return false;
  }
  codec_.reset(avcodec_alloc_context3(codec));
  AVCodecContext& c = *codec_;
  c.sample_fmt = kind_.samples;
  c.sample_rate = EncoderRate(codec, format().rate);
  av_channel_layout_default(&c.ch_layout, format().channels);
  c.time_base = {1, c.sample_rate};
  if (kind_.bit_rate > 0) c.bit_rate = kind_.bit_rate;
  // The global header flag puts the codec's setup data in the context's extradata instead of in
  // the packets.
  c.flags |= AV_CODEC_FLAG_GLOBAL_HEADER | AV_CODEC_FLAG_BITEXACT;
  if (!Check(avcodec_open2(&c, codec, nullptr))) return false;

  AVChannelLayout in_layout;
  av_channel_layout_default(&in_layout, format().channels);
  const AVSampleFormat in_format = format().bits == 8 ? AV_SAMPLE_FMT_U8 : AV_SAMPLE_FMT_S16;
  if (!Check(swr_alloc_set_opts2(&resampler_, &c.ch_layout, c.sample_fmt, c.sample_rate, &in_layout,
                                 in_format, format().rate, 0, nullptr)) ||
      !Check(swr_init(resampler_)))
    return false;
  fifo_ = av_audio_fifo_alloc(c.sample_fmt, c.ch_layout.nb_channels, c.frame_size);
  frame_.reset(av_frame_alloc());
  packet_.reset(av_packet_alloc());
  if (fifo_ == nullptr || frame_ == nullptr || packet_ == nullptr) return Check(AVERROR(ENOMEM));
  return true;
}

void SoundEncoder::VideoFrames(std::int64_t frames, int fps) {
  if (!HasFormat()) return;
  // Computed from the total, so rounding does not add up: at 11025 Hz and 60 fps, 1 frame allows
  // 183 samples and 4 allow 735.
  allowed_ = frames * format().rate / fps;
  if (Open()) EncodeUpTo(allowed_);
}

bool SoundEncoder::Write(std::span<const std::uint8_t> samples, std::int64_t first) {
  if (!started_ || closed_) return true;
  if (!Open()) return false;
  const std::int64_t start = start_ns_ * format().rate / kSecondNs;
  const std::int64_t count = static_cast<std::int64_t>(samples.size() / FrameBytes());
  // With start 1000, first 900 and 300 samples, 100 are skipped and 200 remain; a block wholly
  // before the start is skipped entirely.
  const std::int64_t skip = std::clamp<std::int64_t>(start - first, 0, count);
  // Sound a second past the last frame given has no frame to come: the
  // video has ended before the run.
  const std::int64_t at = first + skip - start;
  // At 22050 Hz with allowed_ 22050, a block at 44000 has room for 100 samples. The lower bound of
  // 0 keeps the count from going negative.
  const std::int64_t room = std::max<std::int64_t>(0, allowed_ + format().rate - at);
  const std::int64_t keep = std::min(count - skip, room);
  pending_.append(reinterpret_cast<const char*>(samples.data()) + skip * FrameBytes(),
                  static_cast<std::size_t>(keep) * FrameBytes());
  return EncodeUpTo(allowed_);
}

bool SoundEncoder::EncodeUpTo(std::int64_t end) {
  const std::int64_t have = static_cast<std::int64_t>(pending_.size() / FrameBytes());
  const std::int64_t count = std::min(have, end - taken_);
  if (count <= 0 || !error_.empty()) return error_.empty();
  if (!Convert(reinterpret_cast<const std::uint8_t*>(pending_.data()), static_cast<int>(count)))
    return false;
  // Keeps the front of pending_ at sample taken_.
  pending_.erase(0, static_cast<std::size_t>(count) * FrameBytes());
  taken_ += count;
  // Only full frames go out here; the remainder waits in fifo_, since a short frame is acceptable
  // only at the end.
  while (av_audio_fifo_size(fifo_) >= codec_->frame_size)
    if (!Send(codec_->frame_size)) return false;
  return true;
}

// Null samples flush what the resampler still holds.
bool SoundEncoder::Convert(const std::uint8_t* samples, int count) {
  const int room = swr_get_out_samples(resampler_, count);
  if (!Check(room)) return false;
  std::uint8_t** out = nullptr;
  // An allocation of zero samples fails, hence at least 1.
  if (!Check(av_samples_alloc_array_and_samples(&out, nullptr, codec_->ch_layout.nb_channels,
                                                std::max(room, 1), codec_->sample_fmt, 0)))
    return false;
  const int made = swr_convert(resampler_, out, room, samples != nullptr ? &samples : nullptr,
                               samples != nullptr ? count : 0);
  const bool ok =
      Check(made) && Check(av_audio_fifo_write(fifo_, reinterpret_cast<void**>(out), made));
  // The first pointer owns the block for all channels; the pointer array is freed separately, also
  // after a failed conversion.
  av_freep(&out[0]);
  av_freep(&out);
  return ok;
}

bool SoundEncoder::Send(int count) {
  AVFrame& f = *frame_;
  // The encoder may still hold the previous buffer, so each frame gets a new one; its size, format
  // and layout must be set before the buffer is requested.
  av_frame_unref(&f);
  f.nb_samples = count;
  f.format = codec_->sample_fmt;
  f.sample_rate = codec_->sample_rate;
  if (!Check(av_channel_layout_copy(&f.ch_layout, &codec_->ch_layout)) ||
      !Check(av_frame_get_buffer(&f, 0)) ||
      !Check(av_audio_fifo_read(fifo_, reinterpret_cast<void**>(f.data), count)))
    return false;
  f.pts = next_pts_;
  next_pts_ += count;
  return Check(avcodec_send_frame(codec_.get(), &f)) && Drain();
}

bool SoundEncoder::Drain() {
  for (;;) {
    const int result = avcodec_receive_packet(codec_.get(), packet_.get());
    // EAGAIN means the encoder wants more input, EOF that the flush is complete.
    if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return true;
    if (!Check(result)) return false;
    packets_.emplace_back(av_packet_clone(packet_.get()));
    av_packet_unref(packet_.get());
    if (packets_.back() == nullptr) return Check(AVERROR(ENOMEM));
  }
}

std::string SoundEncoder::Close() {
  if (closed_) return error_;
  closed_ = true;
  if (codec_ == nullptr || !error_.empty()) return error_;
  // Silence up to the last frame's end, when the run's sound stopped short.
  if (EncodeUpTo(allowed_) && taken_ < allowed_) {
    // Unsigned 8-bit samples rest at 0x80, signed 16-bit ones at 0.
    const std::vector<std::uint8_t> silence(
        static_cast<std::size_t>(allowed_ - taken_) * FrameBytes(), format().bits == 8 ? 0x80 : 0);
    Convert(silence.data(), static_cast<int>(allowed_ - taken_));
    taken_ = allowed_;
  }
  // What the resampler holds back, then exactly the samples of the video's
  // length at the encoder's rate.
  while (error_.empty() && swr_get_delay(resampler_, codec_->sample_rate) > 0) {
    const int before = av_audio_fifo_size(fifo_);
    // Stops when a flush adds nothing, as the reported delay might never reach 0.
    if (!Convert(nullptr, 0) || av_audio_fifo_size(fifo_) == before) break;
  }
  // For example, 22222 samples at 22222 Hz become 24000 at 24000 Hz; after 23 frames of 1024, 448
  // are left for a short last frame. Surplus samples stay unsent in fifo_.
  const std::int64_t total = av_rescale(allowed_, codec_->sample_rate, format().rate);
  std::int64_t left = total - next_pts_;
  while (error_.empty() && left > 0 && av_audio_fifo_size(fifo_) > 0) {
    const int count = static_cast<int>(
        std::min<std::int64_t>({left, codec_->frame_size, av_audio_fifo_size(fifo_)}));
    Send(count);
    left -= count;
  }
  if (error_.empty() && left > 0) {
    // Short by the resampler's rounding: silence.
    std::uint8_t** zero = nullptr;
    const int count = static_cast<int>(left);
    if (Check(av_samples_alloc_array_and_samples(&zero, nullptr, codec_->ch_layout.nb_channels,
                                                 count, codec_->sample_fmt, 0))) {
      av_samples_set_silence(zero, 0, count, codec_->ch_layout.nb_channels, codec_->sample_fmt);
      av_audio_fifo_write(fifo_, reinterpret_cast<void**>(zero), count);
      av_freep(&zero[0]);
      av_freep(&zero);
      while (error_.empty() && left > 0) {
        const int n = static_cast<int>(std::min<std::int64_t>(left, codec_->frame_size));
        Send(n);
        left -= n;
      }
    }
  }
  // A null frame tells the encoder that the input has ended, so Drain can fetch its delayed
  // packets.
  if (error_.empty() && Check(avcodec_send_frame(codec_.get(), nullptr))) Drain();
  return error_;
}

}  // namespace machine::recorder
