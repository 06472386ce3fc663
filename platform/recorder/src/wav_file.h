// A RIFF WAVE file of PCM samples, written as they come; the header's sizes
// are filled in by Close.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>

#include "platform/machine.h"

namespace machine::recorder {

class WavFile {
 public:
  // Creates the file; throws std::runtime_error when it cannot.
  explicit WavFile(const std::filesystem::path& path);
  ~WavFile();
  WavFile(const WavFile&) = delete;
  WavFile& operator=(const WavFile&) = delete;

  // The sample format, fixed by the first call (8-bit unsigned or 16-bit
  // signed little-endian). Returns false for a different later format.
  bool SetFormat(const AudioFormat& format);
  bool HasFormat() const { return format_.rate > 0; }
  // Sample frames written so far.
  std::int64_t Frames() const;

  // Append sample bytes / silent frames; false when the write failed.
  bool Append(std::span<const std::uint8_t> samples);
  bool AppendSilence(std::int64_t frames);

  // Completes the header; false when the file could not be finished.
  bool Close();

 private:
  std::filesystem::path path_;
  std::FILE* file_ = nullptr;
  AudioFormat format_{0, 1, 16};
  std::uint32_t data_bytes_ = 0;
  bool failed_ = false;
};

}  // namespace machine::recorder
