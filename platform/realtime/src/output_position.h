// Where an audio output stands, learnt only from its requests for samples:
// the frame of the stream heard at a moment is the frames given to it less
// those that wait in its buffers. A request that comes late (a loaded
// machine) says the output is later than it is, never earlier, so the
// earliest reading of the last half second counts. Safe between the
// output's thread, which tells, and the machine's, which asks.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>

namespace machine {

class OutputPosition {
 public:
  // The output opened at `rate` frames a second; `latency` frames wait
  // between one it asks for and one heard. Requests that only fill its
  // buffers before it plays tell nothing of its pace and are passed over.
  void Start(int rate, std::int64_t latency);
  // At t (ns) the output asked for `frames` more frames.
  void Asked(std::int64_t t, std::int64_t frames);
  // The stream's frames from the next request on are the music's, from its
  // first frame.
  void MarkMusic();
  // The output goes on after a pause (its buffers held silence meanwhile):
  // its pace is learnt again from the next request.
  void Resumed(std::int64_t t);
  // The music heard at t, in ns from its first frame (negative before it
  // is heard); none before the output's pace is known or the music marked.
  std::optional<std::int64_t> MusicAt(std::int64_t t) const;
  // When the output last asked for frames (or resumed); -1 before it did.
  std::int64_t last_request() const;

 private:
  struct Reading {
    std::int64_t at;    // the request's time
    double zero_heard;  // when the stream's frame 0 was heard, by it
  };

  mutable std::mutex mutex_;
  int rate_ = 0;
  std::int64_t latency_ = 0;
  std::int64_t given_ = 0;       // frames given to the output
  std::int64_t skip_until_ = 0;  // requests before this many frames fill its buffers
  bool mark_pending_ = false;
  std::optional<std::int64_t> music_start_;  // the music's first frame in the stream
  std::deque<Reading> readings_;             // of the last half second
  std::int64_t last_request_ = -1;
};

}  // namespace machine
