// The base of the frontends that run on the host's real-time clock (window,
// terminal): the clock, the time of day, and the host's audio output. With
// sound the clock keeps the time of the music heard, without it the host's;
// the clock and the audio are kept here alone, so that stopping and resuming
// both together is a change to this class only.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/frontend.h"
#include "platform/host_audio.h"
#include "platform/local_time.h"

namespace machine {

class SoundClock;

// The host's monotonic clock, in nanoseconds; tests put a fake one in.
class HostClock {
 public:
  virtual ~HostClock() = default;
  virtual std::int64_t NowNs() = 0;
  virtual void SleepUntil(std::int64_t t_ns) = 0;
  // std::chrono::steady_clock; safe on any thread.
  static HostClock& Steady();
};

class RealtimeFrontend : public Frontend {
 public:
  explicit RealtimeFrontend(HostClock& clock = HostClock::Steady());
  ~RealtimeFrontend() override;
  RealtimeFrontend(const RealtimeFrontend&) = delete;
  RealtimeFrontend& operator=(const RealtimeFrontend&) = delete;

  // Nanoseconds since the frontend was made, less the time spent paused;
  // from the music's start on, the music heard.
  std::int64_t NowNs() final;
  // The host's local time when the frontend was made.
  TimeOfDay StartTimeOfDay() final { return start_time_; }

  void OpenAudio(const AudioFormat& format, AudioSource source) override;
  void LockAudio() final { audio_.Lock(); }
  void UnlockAudio() final { audio_.Unlock(); }
  void CloseAudio() final;
  void MusicStartsNow() final;

 protected:
  // Blocks until NowNs() reaches t_ns.
  void SleepUntil(std::int64_t t_ns);
  // The host clock reads this much more than NowNs() now.
  std::int64_t ClockOffsetNs();
  // The clock follows the music heard (not the host's).
  bool FollowsMusic() const;
  HostClock& host_clock() const { return clock_; }
  // Stops the clock and the audio source; Resume starts both again where
  // they stopped.
  void Pause();
  void Resume();
  bool paused() const { return paused_; }

 private:
  HostClock& clock_;
  std::unique_ptr<SoundClock> sound_clock_;
  bool paused_ = false;
  TimeOfDay start_time_;
  HostAudio audio_;
};

}  // namespace machine
