/*
 * Takes sound samples in one fixed format and writes them as a PCM WAV file. SampleSink counts the
 * frames and hands the bytes to the virtual Write; WavFile cuts them at a data limit. With a known
 * length the header goes out before the first samples and Close pads up to it; otherwise a
 * placeholder holds its place until Close knows the size. SetFormat has to come before the first
 * Append, which needs the frame size.
 */
#include "wav_file.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace machine::recorder {
namespace {

constexpr std::size_t kHeaderBytes = 44;
// RIFF sizes are 32 bits; samples past this point are dropped.
constexpr std::uint32_t kMaxDataBytes = std::numeric_limits<std::uint32_t>::max() - 64;

void Put16(std::uint8_t* p, unsigned v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(std::uint8_t* p, std::uint32_t v) {
  Put16(p, v & 0xFFFF);
  Put16(p + 2, v >> 16);
}

}  // namespace

bool SampleSink::SetFormat(const AudioFormat& format) {
  if (!HasFormat()) {
    format_ = format;
    return true;
  }
  return format.rate == format_.rate && format.channels == format_.channels &&
         format.bits == format_.bits;
}

// The count moves on before the write and whatever its outcome, so Frames() also includes samples
// that WavFile cuts off at its limit.
bool SampleSink::Append(std::span<const std::uint8_t> samples) {
  const std::int64_t first = frames_;
  frames_ += static_cast<std::int64_t>(samples.size() / FrameBytes());
  return Write(samples, first);
}

bool SampleSink::AppendSilence(std::int64_t frames) {
  const std::size_t frame_bytes = FrameBytes();
  // Unsigned 8-bit samples rest at their middle, 0x80; signed ones at 0.
  const std::uint8_t silence = format_.bits == 8 ? 0x80 : 0x00;
  std::vector<std::uint8_t> block(4096 * frame_bytes, silence);
  while (frames > 0) {
    const std::int64_t n = frames < 4096 ? frames : 4096;
    if (!Append(std::span(block).first(static_cast<std::size_t>(n) * frame_bytes))) return false;
    frames -= n;
  }
  return true;
}

WavFile::WavFile(const std::filesystem::path& path, std::int64_t length_ms)
    : file_(path), length_ms_(length_ms), data_limit_(kMaxDataBytes) {
  if (length_ms_ <= 0) {
    const std::uint8_t placeholder[kHeaderBytes] = {};
    file_.Write(placeholder, kHeaderBytes);
    header_written_ = true;
  }
}

void WavFile::WriteHeader(std::uint32_t data_bytes) {
  const unsigned channels = static_cast<unsigned>(format().channels);
  const unsigned bits = static_cast<unsigned>(format().bits);
  const std::uint32_t rate = static_cast<std::uint32_t>(HasFormat() ? format().rate : 44100);
  std::uint8_t h[kHeaderBytes];
  std::memcpy(h, "RIFF", 4);
  // The RIFF size covers the padding byte, while the data size leaves it out: 3 data bytes give 40
  // and 3.
  Put32(h + 4, 36 + data_bytes + data_bytes % 2);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  Put32(h + 16, 16);
  Put16(h + 20, 1);  // PCM
  Put16(h + 22, channels);
  Put32(h + 24, rate);
  Put32(h + 28, rate * channels * bits / 8);
  Put16(h + 32, channels * bits / 8);
  Put16(h + 34, bits);
  std::memcpy(h + 36, "data", 4);
  Put32(h + 40, data_bytes);
  file_.Write(h, kHeaderBytes);
}

bool WavFile::Write(std::span<const std::uint8_t> samples, std::int64_t) {
  if (!header_written_) {
    // The format is known with the first samples: the whole length too.
    const std::int64_t frames = length_ms_ * format().rate / 1000;
    // 1500 ms at 44100 Hz are 66150 frames, or 264600 bytes in 16-bit stereo. Counting whole
    // frames first keeps the length from ending inside one.
    const std::int64_t bytes = frames * static_cast<std::int64_t>(FrameBytes());
    data_limit_ = static_cast<std::uint32_t>(std::min<std::int64_t>(bytes, kMaxDataBytes));
    WriteHeader(data_limit_);
    header_written_ = true;
  }
  const std::size_t room = data_limit_ - data_bytes_;
  // Bytes past the limit are dropped without counting as a failure.
  const std::size_t bytes = samples.size() < room ? samples.size() : room;
  data_bytes_ += static_cast<std::uint32_t>(bytes);
  return file_.Write(samples.data(), bytes);
}

std::string WavFile::Close() {
  // A second call must not pad or rewrite the header again.
  if (closed_) return file_.Close();
  closed_ = true;
  if (!header_written_) {
    WriteHeader(0);  // no sound at all
  } else if (length_ms_ > 0) {
    if (HasFormat() && data_bytes_ < data_limit_)
      AppendSilence((data_limit_ - data_bytes_) / static_cast<std::uint32_t>(FrameBytes()));
  } else if (!file_.Seek(0)) {
    return file_.Close();
  } else {
    WriteHeader(data_bytes_);
    // Back to the end of the samples, or the padding byte would overwrite the first of them.
    file_.Seek(kHeaderBytes + data_bytes_);
  }
  if (data_bytes_ % 2 != 0) file_.Write("", 1);  // chunk padding
  return file_.Close();
}

}  // namespace machine::recorder
