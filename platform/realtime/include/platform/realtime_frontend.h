// The base of the frontends that run on the host's real-time clock (window,
// terminal): the clock, the time of day, and the host's audio output. The
// clock and the audio are kept here alone, so that stopping and resuming
// both together is a change to this class only.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "platform/frontend.h"
#include "platform/host_audio.h"

namespace machine {

// The local time of day at a moment of the host's clock, to the hundredth.
TimeOfDay LocalTimeOfDay(std::chrono::system_clock::time_point moment);

class RealtimeFrontend : public Frontend {
 public:
  RealtimeFrontend();
  ~RealtimeFrontend() override;

  // Nanoseconds since the frontend was made, less the time spent paused.
  std::int64_t NowNs() final;
  // The host's local time when the frontend was made.
  TimeOfDay StartTimeOfDay() final { return start_time_; }

  void OpenAudio(const AudioFormat& format, AudioSource source) override;
  void LockAudio() final { audio_.Lock(); }
  void UnlockAudio() final { audio_.Unlock(); }
  void CloseAudio() final { audio_.Close(); }

 protected:
  // Blocks until NowNs() reaches t_ns.
  void SleepUntil(std::int64_t t_ns);
  // Stops the clock and the audio source; Resume starts both again where
  // they stopped.
  void Pause();
  void Resume();
  bool paused() const { return paused_; }

 private:
  using Clock = std::chrono::steady_clock;

  Clock::time_point start_;
  Clock::duration paused_for_{};  // before the current pause
  bool paused_ = false;
  Clock::time_point paused_at_;
  TimeOfDay start_time_;
  HostAudio audio_;
};

}  // namespace machine
