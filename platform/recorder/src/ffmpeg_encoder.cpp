// MP4 (H.264, AAC) and MKV (FFV1, FLAC). The frames go in pieces of two
// seconds, encoded several at once in this process; each piece starts with
// a key frame, so the pieces join without a seam. The sound is encoded by
// an ffmpeg program as the run goes, and a last ffmpeg joins the pieces and
// the sound by copying them.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <limits>
#include <mutex>
#include <numeric>
#include <stdexcept>
#include <thread>

#include "child_process.h"
#include "piece_encoder.h"
#include "video_encoder.h"

namespace machine::recorder {
namespace {

namespace fs = std::filesystem;

// At 70 frames a second a piece holds 140 frames.
constexpr int kPieceSeconds = 2;

bool IsMp4(const VideoOptions& options) { return options.path.extension() == ".mp4"; }

std::string Seconds(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6f", seconds);
  return text;
}

// The sound from the video's start on, encoded by its own ffmpeg while the
// run goes on.
class SoundPipe : public SampleSink {
 public:
  SoundPipe(fs::path file, bool aac, std::string video)
      : file_(std::move(file)), aac_(aac), video_(std::move(video)) {}

  void Start(std::int64_t ns) {
    start_ns_ = ns;
    started_ = true;
  }
  bool has_sound() const { return process_ != nullptr; }
  const fs::path& file() const { return file_; }

  std::string Close() override {
    // Wait closes the pipe, which tells ffmpeg to complete the sound file. After an earlier
    // failure the kept reason is returned instead.
    if (process_ != nullptr && error_.empty()) {
      if (std::string error = process_->Wait(); !error.empty()) error_ = Named(error);
    }
    return error_;
  }

 protected:
  bool Write(std::span<const std::uint8_t> samples, std::int64_t first) override {
    // Samples before Start are dropped and count as written; after a failure every call returns
    // false.
    if (!started_ || !error_.empty()) return error_.empty();
    // Positions count sample frames, one sample for each channel. At 44100 Hz a start of 0.5 s is
    // 22050; a block of 100 from 22000 reaches past it, so 50 are skipped and 50 sent.
    const std::int64_t start = start_ns_ * format().rate / 1'000'000'000;
    const std::int64_t count = static_cast<std::int64_t>(samples.size() / FrameBytes());
    if (first + count <= start) return true;
    const std::size_t skip = static_cast<std::size_t>(std::max<std::int64_t>(0, start - first));
    try {
      // ffmpeg starts with the first samples that are needed, so a run without sound starts none
      // and has_sound stays false.
      if (process_ == nullptr) process_ = std::make_unique<ChildProcess>(Arguments());
    } catch (const std::exception& e) {
      error_ = e.what();
      return false;
    }
    if (!process_->Write(samples.data() + skip * FrameBytes(),
                         samples.size() - skip * FrameBytes())) {
      // A failed write means the program stopped reading; waiting for it here yields its own
      // reason where it gave one.
      const std::string error = process_->Wait();
      error_ = Named(error.empty() ? "ffmpeg stopped reading the sound" : error);
      return false;
    }
    return true;
  }

 private:
  std::string Named(const std::string& reason) const {
    return "cannot write " + video_ + ": " + reason;
  }
  std::vector<std::string> Arguments() const {
    // Raw samples carry no header, so their format, rate and channels must stand before the input
    // they describe.
    std::vector<std::string> arguments = {"ffmpeg",   "-hide_banner",
                                          "-nostdin", "-loglevel",
                                          "error",    "-y",
                                          "-f",       format().bits == 8 ? "u8" : "s16le",
                                          "-ar",      std::to_string(format().rate),
                                          "-ac",      std::to_string(format().channels),
                                          "-i",       "pipe:0"};
    if (aac_)
      arguments.insert(arguments.end(), {"-c:a", "aac", "-b:a", "192k", "-f", "mp4"});
    else
      arguments.insert(arguments.end(), {"-c:a", "flac", "-f", "flac"});
    arguments.push_back(file_.string());
    return arguments;
  }

  fs::path file_;
  bool aac_;
  std::string video_;
  bool started_ = false;
  std::int64_t start_ns_ = 0;
  std::unique_ptr<ChildProcess> process_;
  std::string error_;
};

// Frames gather in current_ on the caller's thread, full pieces pass through queue_ to the
// workers, and each worker writes numbered files into scratch_ for Finish to join. The caller
// alone uses current_, frames_ and pieces_. The queue, the stop flag, the error and the worker
// count are guarded by mutex_, while the settings the workers read stay fixed once they start.
class FfmpegEncoder : public VideoEncoder {
 public:
  explicit FfmpegEncoder(const VideoOptions& options)
      : options_(options), mp4_(IsMp4(options)), piece_frames_(options.fps * kPieceSeconds) {
    const fs::path dir = options.path.has_parent_path() ? options.path.parent_path() : ".";
    // The process id keeps two runs with the same target apart. The temporary file shares the
    // target's folder, so Commit can rename it within one file system.
    const std::string stem =
        "." + options.path.filename().string() + "." + std::to_string(getpid());
    scratch_ = dir / (stem + ".parts");
    std::error_code ec;
    fs::remove_all(scratch_, ec);
    if (!fs::create_directory(scratch_, ec))
      throw std::runtime_error("cannot write " + options.path.string() + ": " + ec.message());
    struct stat info;
    // An existing target that is no regular file, such as a device or a pipe, is written directly,
    // since a rename would replace it.
    in_place_ = stat(options.path.c_str(), &info) == 0 && !S_ISREG(info.st_mode);
    written_ = in_place_ ? options.path : dir / (stem + ".tmp");
    sound_ = std::make_unique<SoundPipe>(scratch_ / (mp4_ ? "sound.m4a" : "sound.flac"), mp4_,
                                         options.path.string());
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    // With 8 cores this gives 3 pieces at once and 12 / 3 = 4 threads for each, somewhat more
    // threads than cores. A single core gives one piece with one thread.
    const int at_once =
        options.pieces_at_once > 0 ? options.pieces_at_once : static_cast<int>((cores + 2) / 3);
    threads_per_piece_ = std::max(1, static_cast<int>(cores) * 3 / 2 / at_once);
    // Set before the threads start, because each one counts itself out when it ends.
    working_ = at_once;
    for (int i = 0; i < at_once; ++i) workers_.emplace_back([this] { Work(); });
  }

  ~FfmpegEncoder() override {
    // Dropped before its end: the pieces are not needed.
    {
      // An empty queue lets idle workers leave, and abandoned_ makes busy ones give up after their
      // current frame.
      std::lock_guard lock(mutex_);
      queue_.clear();
      abandoned_ = true;
    }
    // The workers must have ended before the folder they write into is removed.
    StopWorkers();
    std::error_code ec;
    fs::remove_all(scratch_, ec);
    if (!committed_ && !in_place_) fs::remove(written_, ec);
  }

  void Frame(const VideoFrame& frame) override {
    current_.push_back(frame);
    if (static_cast<int>(current_.size()) == piece_frames_) Submit();
  }

  SampleSink* sound() override { return sound_.get(); }
  void Start(std::int64_t ns) override { sound_->Start(ns); }

  std::int64_t FramesEncoded() override { return encoded_; }

  std::string Error() override {
    std::lock_guard lock(mutex_);
    return error_;
  }

  std::string Finish() override {
    // The last piece may be shorter than the others. It must be queued before the workers are told
    // to stop.
    if (!current_.empty()) Submit();
    StopWorkers();
    if (std::string error = Error(); !error.empty()) return error;
    if (pieces_ == 0) return Fail(-1, Named("no frames to make a video of"));
    // The sound file is complete only once its ffmpeg has ended, so it is closed before the join
    // reads it.
    if (std::string error = sound_->Close(); !error.empty()) return Fail(-1, error);
    const bool with_sound = sound_->has_sound();

    const fs::path list = scratch_ / "pieces.ffconcat";
    {
      std::ofstream out(list);
      out << "ffconcat version 1.0\n";
      // Bare names are resolved against the list's own folder, so no character of the target's
      // path needs quoting here.
      for (int i = 0; i < pieces_; ++i) out << "file '" << PieceName(i) << "'\n";
      if (!out.flush()) return Fail(-1, "cannot write " + list.string());
    }
    std::vector<std::string> arguments = {
        "ffmpeg", "-hide_banner", "-nostdin", "-loglevel", "error", "-y",
        "-f",     "concat",       "-safe",    "0",         "-i",    list.string()};
    if (with_sound) arguments.insert(arguments.end(), {"-i", sound_->file().string()});
    arguments.insert(arguments.end(), {"-map", "0:v"});
    if (with_sound) arguments.insert(arguments.end(), {"-map", "1:a"});
    arguments.insert(arguments.end(), {"-c", "copy"});
    // Cuts sound that runs on past the last frame: 350 frames at 70 a second give 5.000000.
    arguments.insert(arguments.end(), {"-t", Seconds(static_cast<double>(frames_) / options_.fps)});
    if (mp4_)
      arguments.insert(arguments.end(), {"-movflags", "+faststart", "-f", "mp4"});
    else
      arguments.insert(arguments.end(), {"-f", "matroska"});
    arguments.push_back(written_.string());
    try {
      ChildProcess join(arguments);
      if (std::string error = join.Wait(); !error.empty()) return Fail(-1, Named(error));
    } catch (const std::exception& e) {
      return Fail(-1, e.what());
    }
    return {};
  }

  std::string Commit() override {
    // On failure committed_ stays false, so the destructor still removes the temporary file.
    if (!in_place_ && std::rename(written_.c_str(), options_.path.c_str()) != 0)
      return Named(std::strerror(errno));
    committed_ = true;
    return {};
  }

 private:
  struct Piece {
    int index;
    std::vector<VideoFrame> frames;
  };

  std::string PieceName(int index) const {
    char name[32];
    std::snprintf(name, sizeof name, "piece%05d.%s", index, mp4_ ? "mp4" : "mkv");
    return name;
  }

  std::string Named(const std::string& reason) const {
    return "cannot write " + options_.path.string() + ": " + reason;
  }

  // Keeps the failure of the earliest piece; -1 for the last steps.
  std::string Fail(int piece, const std::string& error) {
    std::lock_guard lock(mutex_);
    // Workers fail in no fixed order, so the piece number decides: after a failure of piece 5, one
    // of piece 3 replaces it and one of piece 7 does not. The last steps rank behind every piece.
    const int order = piece < 0 ? std::numeric_limits<int>::max() : piece;
    if (error_.empty() || order < error_piece_) {
      error_ = error;
      error_piece_ = order;
    }
    return error_;
  }

  void Submit() {
    frames_ += static_cast<std::int64_t>(current_.size());
    std::unique_lock lock(mutex_);
    // Holding the caller back here bounds the memory: with 3 workers, at most 3 pieces being
    // encoded, one queued and one waiting to enter.
    WaitFor(lock, [this] { return queue_.size() < capacity_; });
    queue_.push_back({pieces_++, std::move(current_)});
    // A moved-from vector has no promised content, so it is emptied before the next frame is
    // added.
    current_.clear();
    lock.unlock();
    changed_.notify_all();
  }

  // Waits until the condition holds, calling the wait hook meanwhile.
  template <typename Condition>
  void WaitFor(std::unique_lock<std::mutex>& lock, Condition condition) {
    // The condition is tested under the lock, at each notification and at least every 100 ms. The
    // lock is released around the hook so that workers can go on and the hook may itself call
    // Error, which takes the same mutex.
    while (!changed_.wait_for(lock, std::chrono::milliseconds(100), condition)) {
      lock.unlock();
      Waiting();
      lock.lock();
    }
  }

  void StopWorkers() {
    {
      std::unique_lock lock(mutex_);
      stopping_ = true;
      changed_.notify_all();
      // Waiting for the count before joining keeps the hook running during a long encode. Queued
      // pieces are still finished, and a second call finds no workers and returns at once.
      WaitFor(lock, [this] { return working_ == 0; });
    }
    for (auto& worker : workers_) worker.join();
    workers_.clear();
  }

  void Encode(const Piece& piece, YuvConverter& converter, YuvImage& image, VideoFrame& shown) {
    const std::string name = PieceName(piece.index);
    try {
      PieceEncoder encoder(scratch_ / name, {mp4_, options_.width, options_.height, options_.fps,
                                             options_.crf, threads_per_piece_});
      for (const VideoFrame& frame : piece.frames) {
        // image holds the conversion of shown, also from one piece to the next, so a repeated
        // frame is encoded again without being converted again. The null screen marks that nothing
        // has been converted yet.
        if (!(shown.screen != nullptr && frame == shown)) {
          converter.Convert(frame, image);
          shown = frame;
        }
        // A refused frame ends the loop, and the encoder's Finish is then asked for the reason.
        if (!encoder.Write(image)) break;
        ++encoded_;
        // One failed piece makes the whole video fail, so the others stop early. Their partial
        // files are never joined, because Finish returns the error first.
        if (abandoned_ || !Error().empty()) return;
      }
      if (std::string error = encoder.Finish(); !error.empty()) Fail(piece.index, Named(error));
    } catch (const std::exception& e) {
      // An exception that left the thread would end the whole program, so it becomes this piece's
      // failure.
      Fail(piece.index, Named(e.what()));
    }
  }

  void Work() {
    YuvConverter converter(options_.width, options_.height, mp4_);
    YuvImage image;
    VideoFrame shown;
    std::unique_lock lock(mutex_);
    for (;;) {
      changed_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      // Reached with an empty queue only when stopping, so pieces queued before the stop are still
      // encoded.
      if (queue_.empty()) break;
      Piece piece = std::move(queue_.front());
      queue_.pop_front();
      lock.unlock();
      // Taking a piece makes room in the queue, which a caller held in Submit is waiting for.
      changed_.notify_all();
      Encode(piece, converter, image, shown);
      lock.lock();
    }
    --working_;
    changed_.notify_all();
  }

  VideoOptions options_;
  bool mp4_;
  int piece_frames_;
  int threads_per_piece_ = 1;
  fs::path scratch_;
  fs::path written_;
  bool in_place_ = false;
  bool committed_ = false;
  std::unique_ptr<SoundPipe> sound_;
  std::vector<VideoFrame> current_;
  std::int64_t frames_ = 0;
  int pieces_ = 0;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Piece> queue_;
  // Pieces waiting for a worker: the run makes frames far faster than they
  // are encoded, so one keeps every worker busy.
  std::size_t capacity_ = 1;
  bool stopping_ = false;
  std::string error_;
  int error_piece_ = 0;
  int working_ = 0;  // workers not yet ended
  // Atomic because Encode reads this flag, and FramesEncoded the count below, without the mutex.
  std::atomic<bool> abandoned_{false};
  std::atomic<std::int64_t> encoded_{0};
  std::vector<std::thread> workers_;
};

}  // namespace

std::unique_ptr<VideoEncoder> MakeFfmpegEncoder(const VideoOptions& options) {
  return std::make_unique<FfmpegEncoder>(options);
}

}  // namespace machine::recorder
