#include "platform/recorder.h"

#if defined(__linux__)
#include <sched.h>
#endif

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <regex>
#include <set>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/host_io.h"
#include "platform/messages.h"
#include "platform/png_file.h"
#include "platform/render.h"
#include "platform/run.h"
#include "task_pool.h"
#include "video_encoder.h"
#include "wav_file.h"

namespace machine {

namespace {

namespace fs = std::filesystem;

std::string FrameStem(std::int64_t frame) {
  char name[32];
  std::snprintf(name, sizeof name, "%06" PRId64, frame);
  return name;
}

// Writes one frame's images from a copy of the screen.
void WriteGraphicsFrame(const fs::path& stem, const std::vector<std::uint8_t>& pixels,
                        const Dac& dac) {
  WriteGraphicsPng(fs::path(stem) += ".png", pixels, dac);
}

void WriteTextFrame(const fs::path& stem, const std::vector<std::uint8_t>& cells, int cursor_column,
                    int cursor_row, bool blink_on) {
  AtomicFile file(fs::path(stem) += ".cells");
  file.Write(cells.data(), cells.size());
  if (const std::string error = file.Commit(); !error.empty()) throw std::runtime_error(error);
  std::vector<std::uint8_t> rgb(kTextRgbBytes);
  RenderText({cells.data(), cursor_column, cursor_row, blink_on}, VgaFont(), rgb);
  WriteRgbPng(fs::path(stem) += ".png", kTextPixelWidth, kTextPixelHeight, rgb, kTextAspect);
}

// The folder as named, without a trailing separator; "." and ".." by their
// own names.
fs::path FolderName(fs::path dir) {
  if (dir.empty()) return dir;
  if (dir.filename() == "." || dir.filename() == "..") dir = fs::absolute(dir).lexically_normal();
  if (!dir.has_filename() && dir.has_parent_path()) dir = dir.parent_path();
  return dir;
}

bool IsFrameName(const std::string& name) {
  static const std::regex kFrame(R"(\d{6}\.(png|cells))");
  return std::regex_match(name, kFrame);
}

// What an earlier recording made in the folder, as its frames.tsv lists it:
// frames.tsv and the frame files of its numbers. Throws when the folder
// holds frame files that no frames.tsv accounts for: they are not a
// recording's to replace.
std::set<std::string> EarlierFrames(const fs::path& dir) {
  std::set<std::string> made;
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return made;
  std::ifstream manifest(dir / "frames.tsv");
  if (manifest) {
    made.insert("frames.tsv");
    std::int64_t frame = 0;
    std::string rest;
    while (manifest >> frame && std::getline(manifest, rest)) {
      made.insert(FrameStem(frame) + ".png");
      made.insert(FrameStem(frame) + ".cells");
    }
  }
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    const std::string name = host::Utf8FromPath(entry.path().filename());
    if (IsFrameName(name) && !made.contains(name))
      throw std::runtime_error(
          "cannot write " + host::QuotedPath(dir) + ": it holds frame files (" + Quoted(name) +
          ") that no capture's frames.tsv lists; choose another folder or move them away");
  }
  return made;
}

// One worker a core the program may run on.
int Workers(int threads) {
  if (threads >= 0) return threads;
#if defined(__linux__)
  cpu_set_t cores;
  if (sched_getaffinity(0, sizeof cores, &cores) == 0) return std::max(1, CPU_COUNT(&cores));
#endif
  return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

}  // namespace

std::int64_t VideoFramesOfRun(std::int64_t length_ms, int fps) {
  const std::int64_t refreshes = (length_ms * kRefreshHz + 500) / 1000 + 1;
  return (refreshes * fps + kRefreshHz - 1) / kRefreshHz;
}

// Every file of one recording; every failure is kept as the first error.
class Recording::Files {
 public:
  explicit Files(const RecorderOptions& options)
      : dir_(FolderName(options.out_dir)),
        first_image_(options.first_image),
        last_image_(options.last_image),
        pool_(Workers(options.threads)) {
    // What runs that are gone left beside the output files.
    for (const fs::path& output : {options.video.path, options.wav_path, options.checksums_path})
      if (!output.empty())
        RemoveLeftovers(output.parent_path(), host::Utf8FromPath(output.filename()));
    if (!options.video.path.empty()) {
      video_ = recorder::VideoEncoder::Create(options.video, pool_);
      video_fps_ = WithVideoDefaults(options.video).fps;
      // Known when the video has every frame of a run of known length.
      if (options.length_ms > 0 && first_image_ == 1 &&
          last_image_ == std::numeric_limits<std::int64_t>::max())
        video_total_ = VideoFramesOfRun(options.length_ms, video_fps_);
    }
    if (!dir_.empty()) {
      // The frames go to a private folder beside the folder named, which
      // takes its place when the run is complete. The folders above it
      // that this run makes go again when it fails.
      std::error_code ec;
      const fs::path parent = dir_.has_parent_path() ? dir_.parent_path() : fs::path(".");
      for (fs::path missing = dir_.parent_path();
           !missing.empty() && !fs::exists(fs::symlink_status(missing));
           missing = missing.parent_path())
        made_.push_back(missing);
      if (!fs::create_directories(parent, ec) && ec) {
        RemoveMadeFolders();
        throw std::runtime_error("cannot create " + host::QuotedPath(parent) + ": " + ec.message());
      }
      try {
        earlier_ = EarlierFrames(dir_);
        RemoveLeftovers(parent, host::Utf8FromPath(dir_.filename()));
        staging_ = std::make_unique<TemporaryFolder>(dir_, true);
      } catch (const std::system_error& e) {
        RemoveMadeFolders();
        if (e.code().value() == EBUSY)
          throw std::runtime_error("cannot write " + host::QuotedPath(dir_) +
                                   ": another capture is writing it");
        throw;
      } catch (...) {
        RemoveMadeFolders();
        throw;
      }
      manifest_ = std::make_unique<AtomicFile>(staging_->path() / "frames.tsv");
    }
    if (!options.wav_path.empty())
      wav_ = std::make_unique<recorder::WavFile>(options.wav_path, options.length_ms);
    if (!options.checksums_path.empty())
      checksums_ = std::make_unique<AtomicFile>(options.checksums_path);
  }

  // A recording neither committed nor discarded goes, as best it can: what
  // cannot be removed now is a leftover the next run in the folder removes.
  ~Files() {
    if (committed_) return;
    try {
      Discard();
    } catch (const std::exception&) {
    }
  }

  // Where the frames are written until the run is complete; empty for none.
  fs::path dir() const { return staging_ != nullptr ? staging_->path() : fs::path(); }
  recorder::TaskPool& pool() { return pool_; }
  AtomicFile* manifest() { return manifest_.get(); }
  AtomicFile* checksums() { return checksums_.get(); }

  // The sound, into the WAV and the video's sound.
  void OpenAudio(const AudioFormat& format, std::int64_t now_ns) {
    for (Sound& sound : Sounds()) {
      if (!sound.file->SetFormat(format)) {
        if (sound.usable) Warn("audio reopened in another format", "the WAV keeps the first one");
        sound.usable = false;
        continue;
      }
      sound.usable = true;
      // Silence up to now keeps the samples in step with the frames.
      const std::int64_t due = now_ns * format.rate / kSecondNs;
      if (!sound.file->AppendSilence(due - sound.file->Frames())) Fail(sound.file->Close());
    }
  }
  void Audio(std::span<const std::uint8_t> samples) {
    for (Sound& sound : Sounds())
      if (sound.usable && !sound.file->Append(samples)) Fail(sound.file->Close());
  }

  // A frame was recorded at the refresh.
  void VideoFrameRecorded(std::int64_t frame, std::int64_t refresh) {
    if (video_ == nullptr) return;
    if (video_state_ == kVideoBefore && frame >= first_image_) {
      video_state_ = kVideoOn;
      video_start_refresh_ = refresh;
      video_->Start(RefreshStartNs(refresh));
    }
    if (video_state_ != kVideoOn) return;
    if (frame > last_image_) {
      VideoUntil(refresh);
      video_state_ = kVideoDone;
      return;
    }
    video_screen_ = recorder::ScreenCopy::Take();
  }
  // Every video frame whose instant falls before the end of the refresh.
  void VideoThrough(std::int64_t refresh) { VideoUntil(refresh + 1); }

  // How far the run has come: the virtual time, or the video's encoding
  // when that lags behind.
  std::int64_t DoneMs(std::int64_t now_ms) {
    if (video_ == nullptr || video_state_ == kVideoBefore) return now_ms;
    const std::int64_t encoded = RefreshStartNs(video_start_refresh_) / 1'000'000 +
                                 video_->FramesEncoded() * 1000 / video_fps_;
    return std::min(now_ms, encoded);
  }
  std::int64_t VideoFramesEncoded() { return video_ != nullptr ? video_->FramesEncoded() : 0; }
  std::int64_t video_total() const { return video_total_; }
  // Whether every video frame given is encoded (or there is no video).
  bool VideoEncoded() { return video_ == nullptr || video_->FramesEncoded() >= video_frames_; }
  int video_fps() const { return video_ != nullptr ? video_fps_ : 0; }
  void OnVideoWait(std::function<bool()> hook) {
    if (video_ != nullptr) video_->OnWait(std::move(hook));
  }

  // A failure of this thread while the current frame is recorded.
  void Fail(const std::string& message) { Fail(message, {frames, kAfterImage}); }
  // The failure that is reported: the earliest by frame, a frame's image
  // before what this thread writes then, the completion of the files last.
  // Once any failure is known, the images already submitted are waited for,
  // so that the choice does not depend on how far the image threads are.
  std::string Error() {
    if (video_ != nullptr) Fail(video_->Error());
    if (error_.empty() && pool_.FirstError().message.empty()) return error_;
    pool_.Drain();
    const recorder::TaskPool::Failure image = pool_.FirstError();
    Fail(image.message, {image.order, kImage});
    return error_;
  }
  std::int64_t frames = 0;

  // Completes every file under its temporary name.
  void Close() {
    if (closed_) return;
    closed_ = true;
    pool_.Drain();
    if (manifest_ != nullptr) FailAtEnd(manifest_->Close());
    if (checksums_ != nullptr) {
      checksums_->Write(std::string(kChecksumsDone) + "\n");
      FailAtEnd(checksums_->Close());
    }
    if (wav_ != nullptr) FailAtEnd(wav_->Close());
    if (video_ != nullptr && Error().empty()) FailAtEnd(video_->Finish());
  }

  bool Commit() {
    Close();
    for (AtomicFile* file : {manifest_.get(), checksums_.get()}) {
      if (file != nullptr && Error().empty()) FailAtEnd(file->Commit());
    }
    if (wav_ != nullptr && Error().empty()) FailAtEnd(wav_->Commit());
    if (video_ != nullptr && Error().empty()) FailAtEnd(video_->Commit());
    if (staging_ != nullptr && Error().empty()) CommitFrames();
    if (!Error().empty()) {
      Discard();
      return false;
    }
    committed_ = true;
    made_.clear();
    return true;
  }

  // Removes every file, the frames' folder with this run's frames too; the
  // earlier run's frames stay as they were.
  void Discard() {
    video_.reset();  // its pieces stop being encoded
    pool_.Drain();
    manifest_.reset();
    checksums_.reset();
    wav_.reset();
    staging_.reset();
    RemoveMadeFolders();
  }

 private:
  // Where a failure comes in the order Error() reports: frame, then rank.
  enum Rank { kImage, kAfterImage };
  using FailureKey = std::pair<std::int64_t, Rank>;
  void Fail(const std::string& message, FailureKey key) {
    if (message.empty() || (!error_.empty() && key >= error_key_)) return;
    error_ = Shown(message);
    error_key_ = key;
  }
  void FailAtEnd(const std::string& message) {
    Fail(message, {std::numeric_limits<std::int64_t>::max(), kAfterImage});
  }

  struct Sound {
    recorder::SampleSink* file;
    bool& usable;
  };
  std::vector<Sound> Sounds() {
    std::vector<Sound> sounds;
    if (wav_ != nullptr) sounds.push_back({wav_.get(), wav_usable_});
    if (video_ != nullptr && video_->sound() != nullptr)
      sounds.push_back({video_->sound(), video_sound_usable_});
    return sounds;
  }

  // The new frames' folder takes the folder's name; of the earlier folder,
  // what an earlier recording made goes and anything else moves into the
  // new one.
  void CommitFrames() {
    const std::set<std::string> earlier = earlier_;
    const fs::path dir = dir_;
    const int error = staging_->CommitFolder([&](const fs::path& aside) {
      std::error_code ec;
      for (const auto& entry : fs::directory_iterator(aside, ec)) {
        const std::string name = host::Utf8FromPath(entry.path().filename());
        std::error_code ignored;
        if (earlier.contains(name)) {
          fs::remove(entry.path(), ignored);
        } else if (!fs::exists(fs::symlink_status(dir / entry.path().filename()))) {
          fs::rename(entry.path(), dir / entry.path().filename(), ignored);
        }
      }
    });
    if (error != 0)
      FailAtEnd("cannot write " + host::QuotedPath(dir_) + ": " + std::strerror(error));
  }

  // A message about a file in the private folder names it in the folder
  // named.
  std::string Shown(std::string message) const {
    if (staging_ == nullptr) return message;
    const std::string from = host::QuotedPath(staging_->path()), to = host::QuotedPath(dir_);
    // Both without their closing quote: the files' names follow.
    const std::string prefix = from.substr(0, from.size() - 1), shown = to.substr(0, to.size() - 1);
    for (std::size_t at = message.find(prefix); at != std::string::npos;
         at = message.find(prefix, at + shown.size()))
      message.replace(at, prefix.size(), shown);
    return message;
  }

  void RemoveMadeFolders() {
    std::error_code ec;
    for (const fs::path& folder : made_) fs::remove(folder, ec);  // only when empty
    made_.clear();
  }

  void VideoUntil(std::int64_t end_refresh) {
    if (video_state_ != kVideoOn) return;
    for (;;) {
      const std::int64_t refresh = video_start_refresh_ + video_frames_ * kRefreshHz / video_fps_;
      if (refresh >= end_refresh) return;
      video_->Frame({video_screen_, BlinkOn(refresh)});
      ++video_frames_;
    }
  }

  enum VideoState { kVideoBefore, kVideoOn, kVideoDone };

  fs::path dir_;  // the frames' folder as named
  std::unique_ptr<TemporaryFolder> staging_;
  std::set<std::string> earlier_;  // what an earlier recording made there
  std::vector<fs::path> made_;     // deepest first
  std::int64_t first_image_, last_image_;
  recorder::TaskPool pool_;
  std::unique_ptr<AtomicFile> manifest_;
  std::unique_ptr<AtomicFile> checksums_;
  std::unique_ptr<recorder::WavFile> wav_;
  std::unique_ptr<recorder::VideoEncoder> video_;
  bool wav_usable_ = false, video_sound_usable_ = false;
  int video_fps_ = 70;
  VideoState video_state_ = kVideoBefore;
  std::int64_t video_start_refresh_ = 0;
  std::int64_t video_frames_ = 0;  // given to the encoder
  std::int64_t video_total_ = 0;
  std::shared_ptr<const recorder::ScreenCopy> video_screen_;
  std::string error_;
  FailureKey error_key_{};
  bool closed_ = false;
  bool committed_ = false;
};

Recording::Recording(std::unique_ptr<Files> files) : files_(std::move(files)) {}
Recording::~Recording() = default;
std::int64_t Recording::frames() const { return files_->frames; }
std::string Recording::error() const { return files_->Error(); }
bool Recording::Commit() { return files_->Commit(); }
void Recording::Discard() { files_->Discard(); }

RecorderFrontend::RecorderFrontend(RecorderOptions options)
    : VirtualFrontend(options.start),
      options_(std::move(options)),
      recording_(std::make_shared<Recording>(std::make_unique<Recording::Files>(options_))) {
  // A signal ends the wait for the video at once.
  recording_->files().OnVideoWait([this] {
    ReportProgress();
    return QuitSignal() == 0;
  });
}

RecorderFrontend::~RecorderFrontend() { recording_->files().OnVideoWait(nullptr); }

void RecorderFrontend::OnProgress(std::function<void(const RecorderProgress&)> progress) {
  progress_ = std::move(progress);
}

void RecorderFrontend::ReportProgress() {
  if (!progress_) return;
  Recording::Files& files = recording_->files();
  progress_({files.DoneMs(NowNs() / 1'000'000), selector_.frames(), files.VideoFramesEncoded(),
             files.video_total(), files.video_fps(), finished_ && files.VideoEncoded()});
}

void RecorderFrontend::CheckFailure() {
  if (failure_reported_) return;
  const std::string error = recording_->error();
  if (error.empty()) return;
  failure_reported_ = true;
  Exit(1);
}

void RecorderFrontend::OnRefresh(WaitCause cause, bool frame_end) {
  CheckFailure();
  if (selector_.AtRefresh(frame_end)) Record(cause, RefreshCount());
  recording_->files().VideoThrough(RefreshCount());
  ReportProgress();
}

void RecorderFrontend::Record(WaitCause cause, std::int64_t refresh) {
  Recording::Files& files = recording_->files();
  const std::int64_t frame = files.frames = selector_.frames();
  files.VideoFrameRecorded(frame, refresh);
  const std::int64_t ms = NowNs() / 1'000'000;
  const bool graphics = VideoMode() == kModeGraphics;
  if (AtomicFile* manifest = files.manifest()) {
    char line[96];
    std::snprintf(line, sizeof line, "%" PRId64 "\t%" PRId64 "\t%s\t%s\n", frame, ms, ModeName(),
                  WaitCauseName(cause));
    if (!manifest->Write(line)) files.Fail(manifest->Close());
  }
  if (AtomicFile* checksums = files.checksums()) {
    if (!checksums->Write(ChecksumLine(frame, ms) + "\n")) files.Fail(checksums->Close());
  }
  if (files.dir().empty() || frame < options_.first_image || frame > options_.last_image) return;
  const fs::path stem = files.dir() / FrameStem(frame);
  if (graphics) {
    std::vector<std::uint8_t> pixels(GraphicsMemory(), GraphicsMemory() + kGraphicsBytes);
    files.pool().Submit([stem, pixels = std::move(pixels),
                         dac = DacState()] { WriteGraphicsFrame(stem, pixels, dac); },
                        frame);
  } else {
    std::vector<std::uint8_t> cells(TextMemory(), TextMemory() + kTextBytes);
    files.pool().Submit(
        [stem, cells = std::move(cells), column = CursorColumn(), row = CursorRow(),
         blink = BlinkOn(RefreshCount())] { WriteTextFrame(stem, cells, column, row, blink); },
        frame);
  }
}

void RecorderFrontend::OpenAudio(const AudioFormat& format, AudioSource source) {
  VirtualFrontend::OpenAudio(format, std::move(source));
  if (format.rate > 0) recording_->files().OpenAudio(format, NowNs());
}

void RecorderFrontend::OnAudio(std::span<const std::uint8_t> samples) {
  recording_->files().Audio(samples);
  CheckFailure();
}

void RecorderFrontend::Finish() {
  if (finished_) return;
  finished_ = true;
  if (QuitSignal() != 0) {
    // Interrupted: nothing of the run is kept.
    recording_->Discard();
    return;
  }
  // The exit frame shows from the refresh after the last.
  if (selector_.AtExit()) {
    Record(WaitCause::kExit, RefreshCount() + 1);
    recording_->files().VideoThrough(RefreshCount() + 1);
  }
  ReportProgress();
  recording_->files().Close();
  ReportProgress();
}

}  // namespace machine
