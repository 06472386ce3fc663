#include "platform/realtime_frontend.h"

#include <ctime>
#include <thread>

namespace machine {

TimeOfDay LocalTimeOfDay(std::chrono::system_clock::time_point moment) {
  const auto seconds = std::chrono::floor<std::chrono::seconds>(moment);
  const std::time_t t = std::chrono::system_clock::to_time_t(seconds);
  std::tm local{};
  localtime_r(&t, &local);
  const auto hundredths =
      std::chrono::duration_cast<std::chrono::milliseconds>(moment - seconds) / 10;
  return {local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(hundredths.count())};
}

RealtimeFrontend::RealtimeFrontend()
    : start_(Clock::now()), start_time_(LocalTimeOfDay(std::chrono::system_clock::now())) {}

RealtimeFrontend::~RealtimeFrontend() { audio_.Close(); }

std::int64_t RealtimeFrontend::NowNs() {
  const Clock::time_point now = paused_ ? paused_at_ : Clock::now();
  return std::chrono::duration_cast<std::chrono::nanoseconds>(now - start_ - paused_for_).count();
}

void RealtimeFrontend::Pause() {
  if (paused_) return;
  paused_at_ = Clock::now();
  paused_ = true;
  audio_.Pause(true);
}

void RealtimeFrontend::Resume() {
  if (!paused_) return;
  paused_for_ += Clock::now() - paused_at_;
  paused_ = false;
  audio_.Pause(false);
}

void RealtimeFrontend::OpenAudio(const AudioFormat& format, AudioSource source) {
  audio_.Open(format, std::move(source));
}

void RealtimeFrontend::SleepUntil(std::int64_t t_ns) {
  std::this_thread::sleep_until(start_ + paused_for_ + std::chrono::nanoseconds(t_ns));
}

}  // namespace machine
