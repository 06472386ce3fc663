#include "platform/realtime_frontend.h"

#include <thread>

namespace machine {

namespace {

class SteadyClock final : public HostClock {
 public:
  std::int64_t NowNs() override {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
  void SleepUntil(std::int64_t t_ns) override {
    std::this_thread::sleep_until(
        std::chrono::steady_clock::time_point(std::chrono::nanoseconds(t_ns)));
  }
};

}  // namespace

HostClock& HostClock::Steady() {
  static SteadyClock clock;
  return clock;
}

RealtimeFrontend::RealtimeFrontend(HostClock& clock)
    : clock_(clock),
      start_(clock.NowNs()),
      start_time_(LocalTimeOfDay(std::chrono::system_clock::now())) {}

RealtimeFrontend::~RealtimeFrontend() { audio_.Close(); }

std::int64_t RealtimeFrontend::NowNs() {
  return (paused_ ? paused_at_ : clock_.NowNs()) - start_ - paused_for_;
}

void RealtimeFrontend::Pause() {
  if (paused_) return;
  paused_at_ = clock_.NowNs();
  paused_ = true;
  audio_.Pause(true);
}

void RealtimeFrontend::Resume() {
  if (!paused_) return;
  paused_for_ += clock_.NowNs() - paused_at_;
  paused_ = false;
  audio_.Pause(false);
}

void RealtimeFrontend::OpenAudio(const AudioFormat& format, AudioSource source) {
  audio_.Open(format, std::move(source));
}

void RealtimeFrontend::SleepUntil(std::int64_t t_ns) {
  clock_.SleepUntil(start_ + paused_for_ + t_ns);
}

}  // namespace machine
