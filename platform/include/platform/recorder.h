// The headless machine that keeps what it shows: a folder of frame images,
// a manifest of every frame and, optionally, the sound as a WAV file.
//
// Folder layout, frame n numbered from 1 and zero-padded to 6 digits:
//   NNNNNN.png    mode 13h: 8-bit indexed 320x200, PLTE = the DAC as 8 bits
//                 text mode: RGB 720x400 as the VGA shows it
//   NNNNNN.cells  text mode only: the 4000 bytes of text memory
//   frames.tsv    one line a frame: number, virtual milliseconds, mode
//                 ("13h" or "3"), what ended it (WaitCauseName)
// and, optionally, a checksum line a frame (ChecksumLine) ended by "done".
#pragma once

#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>

#include "platform/frame_checks.h"
#include "platform/frontend.h"

namespace machine {

struct RecorderOptions {
  // Where the frames and frames.tsv go; empty writes none of them.
  std::filesystem::path out_dir;
  // The frames whose images (.png, .cells) are written; frames.tsv lists all.
  std::int64_t first_image = 1;
  std::int64_t last_image = std::numeric_limits<std::int64_t>::max();
  // The sound as a RIFF WAVE file in the format the audio was first opened
  // with, silent before that so that it starts with the run; empty for none.
  std::filesystem::path wav_path;
  // The checksum lines of every frame; empty for none.
  std::filesystem::path checksums_path;
  TimeOfDay start{12, 0, 0, 0};
  // Threads that encode images; 0 encodes on the program's thread.
  int image_threads = 4;
};

// What a recording did, readable after the frontend is gone.
struct RecorderReport {
  std::int64_t frames = 0;  // frames recorded (lines of frames.tsv)
  std::string error;        // the first failure, or empty
};

// Frames are those FrameSelector keeps. Output is byte for byte
// the same for the same run, whatever the number of image threads.
//
// The constructor throws std::runtime_error when the folder or a file cannot
// be created. A later failure to write ends the program
// with exit code 1 at the next refresh, after one message on stderr; one in
// Finish is only reported.
class RecorderFrontend : public VirtualFrontend {
 public:
  explicit RecorderFrontend(RecorderOptions options);
  ~RecorderFrontend() override;

  void OpenAudio(const AudioFormat& format, AudioSource source) override;
  // Records a last "exit" frame when the screen changed since the last
  // recorded one, then completes every file.
  void Finish() override;

  std::shared_ptr<const RecorderReport> report() const { return report_; }

 protected:
  void OnRefresh(WaitCause cause, bool frame_end) override;
  void OnAudio(std::span<const std::uint8_t> samples) override;

 private:
  class Output;

  void Record(WaitCause cause);
  void CheckFailure();

  RecorderOptions options_;
  std::unique_ptr<Output> output_;
  std::shared_ptr<RecorderReport> report_;
  FrameSelector selector_;
  bool wav_usable_ = false;  // the audio opened in the WAV's format
  bool failure_reported_ = false;
  bool finished_ = false;
};

}  // namespace machine
