// MP4 and Matroska (media_format.h), encoded and
// muxed in this process. The frames go in pieces of fixed length, encoded
// by the recording's workers; each piece starts with a key frame, so the
// pieces join without a seam. The program's thread muxes the pieces in
// order with the sound, interleaved by time alone, so that the file is the
// same byte for byte whatever the timing. At most a window of pieces is in
// memory at once.
#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <string>

#include "av_file.h"
#include "media_format.h"
#include "piece_encoder.h"
#include "platform/atomic_file.h"
#include "platform/host_io.h"
#include "sound_encoder.h"
#include "task_pool.h"
#include "video_encoder.h"

namespace machine::recorder {
namespace {

// The row of the options' kind: a media encoder is made for MP4 and MKV only.
const MediaFormat& MediaFormatFor(const VideoOptions& options) {
  return *MediaFormatOf(VideoKindOf(options.path));
}

int PieceFrames(const PictureCodec& picture, int fps) {
  return picture.piece_seconds > 0 ? fps * picture.piece_seconds : picture.piece_frames;
}

// Memory the system can give without swapping, or 0 when it does not say.
std::int64_t AvailableMemory() {
#if defined(__linux__)
  std::ifstream meminfo("/proc/meminfo");
  std::string name, unit;
  std::int64_t kilobytes = 0;
  while (meminfo >> name >> kilobytes >> unit)
    if (name == "MemAvailable:") return kilobytes * 1024;
#endif
  return 0;
}

// Pieces encoded at once by default: one for every three cores (each
// piece's encoder keeps some of them busy), and no more than the memory
// takes at about 250 MB a piece.
int PiecesAtOnce(int cores) {
  constexpr std::int64_t kPieceBytes = 250 << 20;
  int pieces = std::max(1, cores / 3);
  if (const std::int64_t memory = AvailableMemory(); memory > 0)
    pieces = static_cast<int>(std::clamp<std::int64_t>(memory / kPieceBytes, 1, pieces));
  return pieces;
}

struct FormatFree {
  void operator()(AVFormatContext* format) const { avformat_free_context(format); }
};

class MediaEncoder : public VideoEncoder {
 public:
  MediaEncoder(const VideoOptions& options, TaskPool& pool)
      : options_(options),
        media_(MediaFormatFor(options)),
        piece_{&media_.picture, options.width, options.height,
               options.fps,     options.crf,   PieceFrames(media_.picture, options.fps),
               options.scaling},
        pool_(pool),
        file_(options.path, {.readable = true}),
        sound_(media_.sound),
        shared_(std::make_shared<Shared>()) {
    window_ = options.pieces_at_once > 0 ? options.pieces_at_once : PiecesAtOnce(pool.threads());
    try {
      Codec codec = OpenPieceCodec(piece_);
      parameters_ = avcodec_parameters_alloc();
      if (parameters_ == nullptr || avcodec_parameters_from_context(parameters_, codec.get()) < 0)
        throw std::bad_alloc();
    } catch (const std::exception& e) {
      throw std::runtime_error(Named(e.what()));
    }
  }

  ~MediaEncoder() override {
    // Pieces still being encoded stop at their next frame; their jobs own
    // what they use.
    shared_->stop = true;
    format_.reset();
    avcodec_parameters_free(&parameters_);
  }

  void Frame(const VideoFrame& frame) override {
    if (!error_.empty()) return;
    current_.push_back(frame);
    ++frames_;
    sound_.VideoFrames(frames_, options_.fps);
    if (static_cast<int>(current_.size()) == piece_.frames) Submit();
  }

  SampleSink* sound() override { return &sound_; }
  void Start(std::int64_t ns) override { sound_.Start(ns); }
  // Frames out of the pieces' encoders, however far the joining has come.
  std::int64_t FramesEncoded() override {
    return std::min(frames_, shared_->encoded.load(std::memory_order_relaxed));
  }
  std::string Error() override { return error_; }

  std::string Finish() override {
    if (!current_.empty()) Submit();
    if (error_.empty() && frames_ == 0) Fail("no frames to make a video of");
    if (error_.empty() && !sound_.Close().empty()) Fail(sound_.error());
    while (error_.empty() && !slots_.empty()) {
      if (!Mux() && !WaitForPiece()) break;
    }
    if (error_.empty()) Mux();  // the sound after the last frame
    if (error_.empty()) {
      AddChapters();
      Check(av_write_trailer(format_.get()));
    }
    if (io_ != nullptr) {
      if (const std::string reason = io_->Flush(); !reason.empty()) Fail(reason);
    }
    if (const std::string message = file_.Close(); !message.empty() && error_.empty())
      error_ = message;
    return error_;
  }

  std::string Commit() override { return file_.Commit(); }

 private:
  struct Slot {
    std::int64_t first_frame;
    std::int64_t count;
    std::vector<VideoFrame> frames;
    EncodedPiece result;
    std::size_t next_packet = 0;  // the first not yet muxed
    bool done = false;
  };
  struct Shared {
    std::mutex mutex;
    std::condition_variable done;
    std::atomic<bool> stop{false};
    std::atomic<std::int64_t> encoded{0};  // frames, by every piece's encoder
  };

  std::string Named(const std::string& reason) const {
    return "cannot write " + machine::host::QuotedPath(options_.path) + ": " + reason;
  }
  void Fail(const std::string& reason) {
    if (error_.empty()) error_ = Named(reason);
    shared_->stop = true;
  }
  bool Check(int result) {
    if (result < 0) Fail(AvReason(result));
    return result >= 0;
  }

  void Submit() {
    // Room in the window first: the oldest pieces muxed. A piece the sound
    // has not yet passed waits for the frames to come.
    while (error_.empty() && static_cast<int>(slots_.size()) >= window_) {
      if (Mux()) continue;
      if (FrontDone() || !WaitForPiece()) break;
    }
    if (!error_.empty()) {
      current_.clear();
      return;
    }
    auto slot = std::make_shared<Slot>();
    slot->count = static_cast<std::int64_t>(current_.size());
    slot->first_frame = frames_ - slot->count;
    slot->frames = std::move(current_);
    current_.clear();
    slots_.push_back(slot);
    pool_.Submit(
        [slot, shared = shared_, format = piece_] {
          EncodedPiece result = EncodePiece(format, slot->frames, shared->stop, shared->encoded);
          std::lock_guard lock(shared->mutex);
          slot->result = std::move(result);
          slot->frames.clear();
          slot->done = true;
          shared->done.notify_all();
        },
        slot->first_frame);
  }

  // Waits a while for the oldest piece, the wait hook meanwhile; false when
  // the hook says to stop.
  bool WaitForPiece() {
    {
      std::unique_lock lock(shared_->mutex);
      if (shared_->done.wait_for(lock, std::chrono::milliseconds(100),
                                 [&] { return slots_.front()->done; }))
        return true;
    }
    if (Waiting()) return true;
    Fail("interrupted");
    return false;
  }

  bool FrontDone() {
    std::lock_guard lock(shared_->mutex);
    return !slots_.empty() && slots_.front()->done;
  }

  // Writes what can be written now, in time order: the sound up to each
  // video packet, a video packet only once the sound has passed it (or
  // ended). Returns true when it wrote a whole piece.
  bool Mux() {
    bool piece_done = false;
    while (error_.empty()) {
      if (!FrontDone()) {
        if (slots_.empty() && sound_.closed()) WriteSound(nullptr);
        return piece_done;
      }
      Slot& slot = *slots_.front();
      if (!slot.result.error.empty()) {
        Fail(slot.result.error);
        return false;
      }
      if (format_ == nullptr && !WriteHeader()) return false;
      if (slot.next_packet == slot.result.packets.size()) {
        slots_.pop_front();
        ReleaseFreedMemory();  // what the piece's encoder left in the heaps
        piece_done = true;
        continue;
      }
      AVPacket* packet = slot.result.packets[slot.next_packet].get();
      packet->pts += slot.first_frame;
      packet->dts += slot.first_frame;
      if (!WriteSound(packet)) {
        packet->pts -= slot.first_frame;
        packet->dts -= slot.first_frame;
        return piece_done;
      }
      av_packet_rescale_ts(packet, {1, options_.fps}, video_->time_base);
      packet->stream_index = video_->index;
      Check(av_write_frame(format_.get(), packet));
      slot.result.packets[slot.next_packet++].reset();
    }
    return false;
  }

  // Writes the sound packets before the video packet (all, for null);
  // false when the sound has not yet passed it.
  bool WriteSound(const AVPacket* video) {
    if (audio_ == nullptr) return true;
    std::deque<Packet>& packets = sound_.packets();
    const AVRational sound_base = sound_.codec()->time_base;
    while (error_.empty()) {
      if (packets.empty()) return sound_.closed();
      AVPacket* packet = packets.front().get();
      if (video != nullptr &&
          av_compare_ts(packet->dts, sound_base, video->dts, {1, options_.fps}) > 0)
        return true;
      av_packet_rescale_ts(packet, sound_base, audio_->time_base);
      packet->stream_index = audio_->index;
      Check(av_write_frame(format_.get(), packet));
      packets.pop_front();
    }
    return false;
  }

  bool WriteHeader() {
    AVFormatContext* format = nullptr;
    if (!Check(avformat_alloc_output_context2(&format, nullptr, media_.muxer, nullptr)))
      return false;
    format_.reset(format);
    format->flags |= AVFMT_FLAG_BITEXACT;  // no dates, random ids or versions
    try {
      io_ = std::make_unique<AvFile>(file_.stream(), file_.in_place());
    } catch (const std::bad_alloc&) {
      return Check(AVERROR(ENOMEM));
    }
    io_->Attach(format);
    video_ = avformat_new_stream(format, nullptr);
    if (video_ == nullptr || !Check(avcodec_parameters_copy(video_->codecpar, parameters_)))
      return Check(AVERROR(ENOMEM));
    video_->time_base = {1, options_.fps};
    video_->avg_frame_rate = video_->r_frame_rate = {options_.fps, 1};
    video_->sample_aspect_ratio = parameters_->sample_aspect_ratio;
    if (const AVCodecContext* sound = sound_.codec(); sound != nullptr) {
      audio_ = avformat_new_stream(format, nullptr);
      if (audio_ == nullptr || !Check(avcodec_parameters_from_context(audio_->codecpar, sound)))
        return Check(AVERROR(ENOMEM));
      audio_->time_base = sound->time_base;
    }
    if (!options_.title.empty()) av_dict_set(&format->metadata, "title", options_.title.c_str(), 0);
    AVDictionary* settings = nullptr;
    if (media_.muxer_flags != nullptr) av_dict_set(&settings, "movflags", media_.muxer_flags, 0);
    const int written = avformat_write_header(format, &settings);
    av_dict_free(&settings);
    return Check(written);
  }

  // The chapters of the video, in its milliseconds: from its start to its
  // end, a part outside them none. Given once the end is known, before the
  // trailer: the muxers write them then (the MP4's list in its index, which
  // comes last; Matroska's after the clusters).
  void AddChapters() {
    const std::int64_t start_ms = sound_.start_ns() / 1'000'000;
    const std::int64_t end_ms = frames_ * 1000 / options_.fps;
    std::vector<AVChapter*> chapters;
    for (const VideoChapter& chapter : options_.chapters) {
      const std::int64_t begin = std::max<std::int64_t>(0, chapter.start_ms - start_ms);
      const std::int64_t end = std::min(chapter.end_ms - start_ms, end_ms);
      if (end <= begin) continue;
      auto* added = static_cast<AVChapter*>(av_mallocz(sizeof(AVChapter)));
      if (added == nullptr) break;
      chapters.push_back(added);
      added->id = static_cast<std::int64_t>(chapters.size());
      added->time_base = {1, 1000};
      added->start = begin;
      added->end = end;
      av_dict_set(&added->metadata, "title", chapter.title.c_str(), 0);
    }
    // The format frees them.
    format_->chapters =
        static_cast<AVChapter**>(av_calloc(chapters.size() + 1, sizeof(AVChapter*)));
    if (format_->chapters == nullptr) {
      for (AVChapter* chapter : chapters) {
        av_dict_free(&chapter->metadata);
        av_free(chapter);
      }
      return;
    }
    std::copy(chapters.begin(), chapters.end(), format_->chapters);
    format_->nb_chapters = static_cast<unsigned>(chapters.size());
  }

  VideoOptions options_;
  const MediaFormat& media_;
  PieceFormat piece_;
  TaskPool& pool_;
  AtomicFile file_;
  SoundEncoder sound_;
  std::shared_ptr<Shared> shared_;
  int window_ = 1;
  AVCodecParameters* parameters_ = nullptr;

  std::vector<VideoFrame> current_;
  std::int64_t frames_ = 0;
  std::deque<std::shared_ptr<Slot>> slots_;  // submitted, not yet muxed, in order

  std::unique_ptr<AVFormatContext, FormatFree> format_;
  std::unique_ptr<AvFile> io_;
  AVStream* video_ = nullptr;
  AVStream* audio_ = nullptr;
  std::string error_;
};

}  // namespace

std::unique_ptr<VideoEncoder> MakeMediaEncoder(const VideoOptions& options, TaskPool& pool) {
  return std::make_unique<MediaEncoder>(options, pool);
}

}  // namespace machine::recorder
