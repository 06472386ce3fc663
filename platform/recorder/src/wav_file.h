// Sound samples in one format, fixed by the first SetFormat: a WAV file, or
// the sound of a video.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "platform/atomic_file.h"
#include "platform/machine.h"

namespace machine::recorder {

class SampleSink {
 public:
  virtual ~SampleSink() = default;

  // 8-bit unsigned or 16-bit signed little-endian; returns false for a
  // format other than the first.
  bool SetFormat(const AudioFormat& format);
  bool HasFormat() const { return format_.rate > 0; }
  const AudioFormat& format() const { return format_; }
  // Sample frames appended so far.
  std::int64_t Frames() const { return frames_; }

  // Append sample bytes / silent frames; false when writing failed.
  bool Append(std::span<const std::uint8_t> samples);
  bool AppendSilence(std::int64_t frames);

  // Completes the samples; returns the first failure, or empty.
  virtual std::string Close() = 0;

 protected:
  // Samples from sample frame first on.
  virtual bool Write(std::span<const std::uint8_t> samples, std::int64_t first) = 0;
  std::size_t FrameBytes() const {
    return static_cast<std::size_t>(format_.channels * (format_.bits / 8));
  }

 private:
  AudioFormat format_{0, 1, 16};
  std::int64_t frames_ = 0;
};

// A RIFF WAVE file of PCM samples, written as they come under a temporary
// name (or in place, to a pipe), and named by Commit. When the run's length
// is known the header comes first, complete, and the samples are exactly
// that long (cut, or padded with silence): nothing is sought, so that a
// pipe gets the bytes a file gets. Otherwise Close fills in the sizes.
class WavFile : public SampleSink {
 public:
  // Creates the file; throws std::runtime_error when it cannot. length_ms:
  // the run's length, or 0 when it is not known.
  WavFile(const std::filesystem::path& path, std::int64_t length_ms);

  std::string Close() override;
  std::string Commit() { return file_.Commit(); }

 protected:
  bool Write(std::span<const std::uint8_t> samples, std::int64_t first) override;

 private:
  void WriteHeader(std::uint32_t data_bytes);

  AtomicFile file_;
  std::int64_t length_ms_;
  std::uint32_t data_bytes_ = 0;  // written so far
  std::uint32_t data_limit_;      // in the header, when it comes first
  bool header_written_ = false;
  bool closed_ = false;
};

}  // namespace machine::recorder
