// The sound of a video, encoded in this process as it comes, in the sound
// codec of its kind (media_format.h). It covers exactly the video's frames: samples
// before its start are dropped, and it ends, padded with silence if need
// be, with the last frame.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "av_packet.h"
#include "media_format.h"
#include "wav_file.h"

struct SwrContext;
struct AVAudioFifo;

namespace machine::recorder {

class SoundEncoder : public SampleSink {
 public:
  explicit SoundEncoder(const SoundCodec& codec);
  ~SoundEncoder() override;

  // The video starts at this time of the run.
  void Start(std::int64_t ns) {
    start_ns_ = ns;
    started_ = true;
  }
  std::int64_t start_ns() const { return start_ns_; }
  // The video has this many frames so far, fps a second: sound up to their
  // end may be encoded.
  void VideoFrames(std::int64_t frames, int fps);

  // The encoder once the format is known (its time base is 1/rate), else
  // null.
  const AVCodecContext* codec() const { return codec_.get(); }
  // Encoded packets not yet taken, in order; complete once Close returned.
  std::deque<Packet>& packets() { return packets_; }
  bool closed() const { return closed_; }
  // The first failure, or empty.
  const std::string& error() const { return error_; }

  // Ends the sound with the video's last frame and drains the encoder.
  std::string Close() override;

 protected:
  bool Write(std::span<const std::uint8_t> samples, std::int64_t first) override;

 private:
  bool Open();
  // Encodes the pending samples up to the video's end so far.
  bool EncodeUpTo(std::int64_t end);
  bool Convert(const std::uint8_t* samples, int count);
  bool Send(int count);
  bool Drain();
  bool Check(int result);

  const SoundCodec& kind_;
  bool started_ = false;
  std::int64_t start_ns_ = 0;
  std::int64_t allowed_ = 0;  // sample frames from the start the video covers
  std::int64_t taken_ = 0;    // sample frames converted
  std::string pending_;       // sample bytes after taken_, not yet allowed
  Codec codec_;
  SwrContext* resampler_ = nullptr;
  AVAudioFifo* fifo_ = nullptr;
  Frame frame_;
  Packet packet_;
  std::int64_t next_pts_ = 0;
  std::deque<Packet> packets_;
  bool closed_ = false;
  std::string error_;
};

}  // namespace machine::recorder
