// The headless machine that keeps what it shows: a folder of frame images,
// a manifest of every frame, and optionally the sound as a WAV file, the
// frames' checksum lines and a video.
//
// Folder layout, frame n numbered from 1 and zero-padded to 6 digits:
//   NNNNNN.png    mode 13h: 8-bit indexed 320x200, PLTE = the DAC as 8 bits,
//                 pixel aspect 5:6 (pHYs)
//                 text mode: RGB 720x400 as the VGA shows it, aspect 20:27
//   NNNNNN.cells  text mode only: the 4000 bytes of text memory
//   frames.tsv    one line a frame: number, virtual milliseconds, mode
//                 ("13h" or "3"), what ended it (WaitCauseName)
// and, optionally, a checksum line a frame (ChecksumLine) ended by "done".
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/frame_checks.h"
#include "platform/frontend.h"

namespace machine {

// Sets what the video encoders want of the whole process: libav's own
// messages off, and memory given back to the system when freed (large
// blocks at once, the rest after each piece of a video). A program's main
// calls it once, before it records.
void PrepareProcessForVideo();

// How a video's frames are scaled to its size: sharp (whole-number
// enlargement, then an area filter) or as the VGA monitor showed them
// (platform/crt_look.h).
enum class VideoScaling { kSharp, kCrt };

// A video's format, by its file name's extension in any case; the standard
// output ("-") takes a Matroska, which can be streamed.
enum class VideoKind { kNone, kMp4, kMkv, kGif };
VideoKind VideoKindOf(const std::filesystem::path& path);

// A GIF's delays are whole hundredths, and viewers show those under 2 as
// 1/10 s: 50 frames a second at most.
inline constexpr int kGifMaxFps = 50;

// A part of the video, in milliseconds of the run.
struct VideoChapter {
  std::string title;
  std::int64_t start_ms = 0;
  std::int64_t end_ms = 0;
};

struct VideoOptions {
  // The format follows the extension: .mp4 (H.264 and AAC), .mkv (FFV1 in
  // RGB and FLAC, lossless), .gif; empty for no video.
  std::filesystem::path path;
  // 0 for the default: 1440x1080 at 70 frames a second, a GIF 640x480 at 50.
  int width = 0;
  int height = 0;
  int fps = 0;
  int crf = 18;                                 // H.264 quality
  VideoScaling scaling = VideoScaling::kSharp;  // not for a GIF, whose colours are the frame's
  // Pieces of an MP4 or MKV encoded at once; 0 chooses by the cores and
  // the memory. The bytes are the same whatever the number.
  int pieces_at_once = 0;
  // The title and chapters of an MP4 or MKV; chapters before the video's
  // start begin with it.
  std::string title;
  std::vector<VideoChapter> chapters;
};

// The options with the format's default size and rate where they are 0.
VideoOptions WithVideoDefaults(VideoOptions options);

struct RecorderOptions {
  // Where the frames and frames.tsv go; empty writes none of them. Frame
  // files of an earlier run in the folder are removed first.
  std::filesystem::path out_dir;
  // The frames whose images (.png, .cells) and video are made; frames.tsv
  // lists all.
  std::int64_t first_image = 1;
  std::int64_t last_image = std::numeric_limits<std::int64_t>::max();
  // The sound as a RIFF WAVE file in the format the audio was first opened
  // with, silent before that so that it starts with the run; empty for none.
  std::filesystem::path wav_path;
  // The checksum lines of every frame; empty for none.
  std::filesystem::path checksums_path;
  // The run's length on the virtual clock, when known (0 when not): the
  // WAV is then exactly that long and written from its header on without a
  // seek, so that it can go to a pipe. "-" as any path is the standard
  // output; a device or pipe is written in place.
  std::int64_t length_ms = 0;
  VideoOptions video;
  TimeOfDay start{12, 0, 0, 0};
  // Workers that encode images and video; -1 has one a core, 0 does the
  // work on the program's thread.
  int threads = -1;
};

// The frames of a video of every frame of a run of length_ms (as the parts
// table gives it, to the millisecond) at fps: one a refresh from the first
// frame's through the one after the last, at the video's rate.
std::int64_t VideoFramesOfRun(std::int64_t length_ms, int fps);

// Where a recording stands, at every refresh.
struct RecorderProgress {
  std::int64_t ms = 0;            // virtual time done (the video encoded)
  std::int64_t frames = 0;        // frames recorded
  std::int64_t video_frames = 0;  // video frames encoded
  std::int64_t video_total = 0;   // the video's frames in all; 0 when not known
  int video_fps = 0;              // 0 without a video
  bool finishing = false;         // every frame is encoded; the files are being completed
};

// The files of a recording. Each is written under a temporary name; Commit
// gives the complete ones their names, and a recording dropped without it
// leaves none of them (nor any half-written frame image).
class Recording {
 public:
  class Files;
  explicit Recording(std::unique_ptr<Files> files);
  ~Recording();

  std::int64_t frames() const;
  // The first failure, naming the file and why; empty while all is well.
  std::string error() const;
  // Completes the video (its final step) and renames every file; returns
  // false, with error() set and the files removed, when anything failed.
  bool Commit();
  // Removes every file, as dropping the recording does.
  void Discard();

  Files& files() { return *files_; }

 private:
  std::unique_ptr<Files> files_;
};

// Frames are those FrameSelector keeps. Output is byte for byte the same for
// the same run, whatever the number of image threads.
//
// The constructor throws std::runtime_error when the folder or a file cannot
// be created. A later failure to write ends the program with exit code 1 at
// the next refresh, after one message on stderr.
class RecorderFrontend : public VirtualFrontend {
 public:
  explicit RecorderFrontend(RecorderOptions options);
  ~RecorderFrontend() override;

  void OpenAudio(const AudioFormat& format, AudioSource source) override;
  // Records a last "exit" frame when the screen changed since the last
  // recorded one, then completes every file under its temporary name.
  // After a signal (QuitSignal) it removes every file instead. RunProgram
  // calls it; the destructor does not, and throws nothing.
  void Finish() override;

  // Outlives the frontend; commit it when the program succeeded.
  std::shared_ptr<Recording> recording() const { return recording_; }
  // Called at every refresh and while the program waits for the video's
  // encoding, on the program's thread.
  void OnProgress(std::function<void(const RecorderProgress&)> progress);

 protected:
  void OnRefresh(WaitCause cause, bool frame_end) override;
  void OnAudio(std::span<const std::uint8_t> samples) override;

 private:
  void Record(WaitCause cause, std::int64_t refresh);
  void ReportProgress();
  void CheckFailure();

  RecorderOptions options_;
  std::shared_ptr<Recording> recording_;
  std::function<void(const RecorderProgress&)> progress_;
  FrameSelector selector_;
  bool failure_reported_ = false;
  bool finished_ = false;
};

}  // namespace machine
