// How the window's machine and its presents meet, without SDL: the machine
// refreshes at 70 Hz of its clock (or, locked, at every k-th retrace of a
// display within 1 % of 70k Hz, or always when paced by the display); the
// thread that presents shows the newest finished picture at each retrace of
// the display. Pictures pass between the two threads in a FrameMailbox.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/window.h"

namespace machine {

// The display's retraces as presents that wait for them show them: retrace
// n is at At(n). Unknown while presents do not wait for retraces.
struct Retraces {
  bool known = false;
  std::int64_t period = 0;  // ns
  std::int64_t time = 0;    // of retrace `index`
  std::int64_t index = 0;
  std::int64_t At(std::int64_t n) const { return time + (n - index) * period; }
  // The same retraces on a clock that reads `offset` less.
  Retraces Shifted(std::int64_t offset) const {
    Retraces r = *this;
    r.time -= offset;
    return r;
  }
};

// Told when each present returned, finds out whether presents wait for the
// display's retraces (vsync) and when those come. Presents
// that wait are made back to back, one a retrace; others only for a new
// picture, with a trial of back-to-back presents now and then to notice
// when they start to wait. Times are of one monotonic clock, in ns.
class RetraceTracker {
 public:
  // can_wait: presents may wait for retraces at all (a renderer with vsync).
  explicit RetraceTracker(bool can_wait = true) : can_wait_(can_wait) {}

  // The display may have changed (another display, mode, fullscreen, a
  // pause): find out again, from the next present on.
  void Restart();
  void Presented(std::int64_t returned);
  // Whether to present again at once (following the retraces, or trying
  // whether presents wait) rather than for a new picture only; at `now` a
  // trial that is due begins.
  bool Continuous(std::int64_t now);
  // When the next trial is due while presenting for new pictures only.
  std::int64_t trial_at() const { return trial_at_; }
  const Retraces& retraces() const { return retraces_; }

 private:
  enum class State { kTrial, kVsync, kPictures };
  void Decide(std::int64_t now);
  void Fit();

  bool can_wait_;
  State state_ = State::kTrial;
  std::int64_t last_return_ = -1;   // none yet in this state
  std::vector<std::int64_t> gaps_;  // between returns: a trial's, or the latest
  std::int64_t trial_at_ = 0;
  Retraces retraces_;
  struct Sample {
    std::int64_t index, time;
  };
  std::vector<Sample> samples_;  // the latest retraces seen, oldest first
  int misses_ = 0;               // returns in a row far from a predicted retrace
};

// Pacing by the clock, a display is followed when its rate is within this of
// a multiple of 70 Hz (and left beyond kUnlockTolerance).
inline constexpr double kLockTolerance = 0.01;
inline constexpr double kUnlockTolerance = 0.015;

// When the machine's refreshes begin, in the machine's time (ns): every
// 1/70 s, or every k-th retrace of a display it follows, half a retrace
// before it, so that the picture is finished well before the thread that
// presents takes it at the retrace.
class RefreshClock {
 public:
  explicit RefreshClock(Pacing pacing = Pacing::kClock) : pacing_(pacing) {}

  // The display's retraces as now known, on the machine's clock. A clock
  // that keeps the music's time follows no display's rate (paced by the
  // clock, it stays at 70 Hz of the music).
  void Follow(const Retraces& retraces, bool keeps_music_time = false);
  // When the next refresh begins: the first after t and after the last one
  // begun. Paced by the clock, a machine that is late for refreshes (a
  // loaded host) has them at once, one a frame, until it is back in step
  // (or, over a second behind, leaves them out), so that its frames keep
  // the clock's time.
  std::int64_t Next(std::int64_t t) const;
  // When the latest refresh up to t began.
  std::int64_t Last(std::int64_t t) const;
  // The refresh that Next gave began (at t or later).
  void Began(std::int64_t t) {
    last_ = t;
    began_ = true;
  }
  // Retraces a refresh; 0 on the 70 Hz clock.
  int divisor() const { return divisor_; }

 private:
  std::int64_t Slot(std::int64_t n) const { return retraces_.At(n) - retraces_.period / 2; }

  Pacing pacing_;
  Retraces retraces_;
  int divisor_ = 0;
  std::int64_t last_ = -1'000'000'000;  // long before the start
  bool began_ = false;
};

// The newest finished picture, handed from the machine's thread to the one
// that presents in three buffers: the machine fills one while the newest
// waits in another and the third is shown, so no picture is read while it
// is written.
template <typename T>
class FrameMailbox {
 public:
  // The machine's buffer, to fill with a whole picture (it holds an older one).
  T& back() { return slots_[back_]; }
  // The filled buffer becomes the newest picture.
  void Publish() {
    std::lock_guard lock(mutex_);
    std::swap(back_, ready_);
    fresh_ = true;
  }
  // The newest picture when one came since the last Take, else nullptr; it
  // stays front() until the next Take that finds one.
  const T* Take() {
    std::lock_guard lock(mutex_);
    if (!fresh_) return nullptr;
    std::swap(front_, ready_);
    fresh_ = false;
    return &slots_[front_];
  }
  bool fresh() {
    std::lock_guard lock(mutex_);
    return fresh_;
  }
  const T& front() const { return slots_[front_]; }

 private:
  std::mutex mutex_;
  std::array<T, 3> slots_{};
  int back_ = 0, ready_ = 1, front_ = 2;
  bool fresh_ = false;
};

}  // namespace machine
