#include "wav_file.h"

#include <cerrno>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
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

WavFile::WavFile(const std::filesystem::path& path) : path_(path) {
  file_ = std::fopen(path.c_str(), "wb");
  if (file_ == nullptr)
    throw std::runtime_error("cannot write " + path.string() + ": " + std::strerror(errno));
  const std::uint8_t placeholder[kHeaderBytes] = {};
  failed_ = std::fwrite(placeholder, 1, kHeaderBytes, file_) != kHeaderBytes;
}

WavFile::~WavFile() { Close(); }

bool WavFile::SetFormat(const AudioFormat& format) {
  if (!HasFormat()) {
    format_ = format;
    return true;
  }
  return format.rate == format_.rate && format.channels == format_.channels &&
         format.bits == format_.bits;
}

std::int64_t WavFile::Frames() const {
  return data_bytes_ / static_cast<std::uint32_t>(format_.channels * (format_.bits / 8));
}

bool WavFile::Append(std::span<const std::uint8_t> samples) {
  if (file_ == nullptr || failed_) return false;
  const std::size_t room = kMaxDataBytes - data_bytes_;
  const std::size_t bytes = samples.size() < room ? samples.size() : room;
  if (std::fwrite(samples.data(), 1, bytes, file_) != bytes) failed_ = true;
  data_bytes_ += static_cast<std::uint32_t>(bytes);
  return !failed_;
}

bool WavFile::AppendSilence(std::int64_t frames) {
  const std::size_t frame_bytes = static_cast<std::size_t>(format_.channels * (format_.bits / 8));
  const std::uint8_t silence = format_.bits == 8 ? 0x80 : 0x00;
  std::vector<std::uint8_t> block(4096 * frame_bytes, silence);
  while (frames > 0) {
    const std::int64_t n = frames < 4096 ? frames : 4096;
    if (!Append(std::span(block).first(static_cast<std::size_t>(n) * frame_bytes))) return false;
    frames -= n;
  }
  return true;
}

bool WavFile::Close() {
  if (file_ == nullptr) return !failed_;
  if (data_bytes_ % 2 != 0 && std::fputc(0, file_) == EOF) failed_ = true;  // chunk padding
  const unsigned channels = static_cast<unsigned>(format_.channels);
  const unsigned bits = static_cast<unsigned>(format_.bits);
  const std::uint32_t rate = static_cast<std::uint32_t>(format_.rate > 0 ? format_.rate : 44100);
  std::uint8_t h[kHeaderBytes];
  std::memcpy(h, "RIFF", 4);
  Put32(h + 4, 36 + data_bytes_ + data_bytes_ % 2);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  Put32(h + 16, 16);
  Put16(h + 20, 1);  // PCM
  Put16(h + 22, channels);
  Put32(h + 24, rate);
  Put32(h + 28, rate * channels * bits / 8);
  Put16(h + 32, channels * bits / 8);
  Put16(h + 34, bits);
  std::memcpy(h + 36, "data", 4);
  Put32(h + 40, data_bytes_);
  if (std::fseek(file_, 0, SEEK_SET) != 0 || std::fwrite(h, 1, kHeaderBytes, file_) != kHeaderBytes)
    failed_ = true;
  if (std::fclose(file_) != 0) failed_ = true;
  file_ = nullptr;
  return !failed_;
}

}  // namespace machine::recorder
