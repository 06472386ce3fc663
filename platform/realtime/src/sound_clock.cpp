#include "sound_clock.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace machine {
namespace {

// Offsets beyond this are taken at once.
constexpr std::int64_t kJumpNs = 100'000'000;
// Smaller ones shrink by this time constant, the clock running at most
// kMostSlew faster or slower.
constexpr double kSettleNs = 500'000'000;
constexpr double kMostSlew = 0.03;
// The longest hold for music that is not heard.
constexpr std::int64_t kLongestWaitNs = 3'000'000'000;
// An output that asks for nothing this long while it should has stopped.
constexpr std::int64_t kSilentOutputNs = 500'000'000;

}  // namespace

SoundClock::SoundClock(std::int64_t host) : host_(host) {}

void SoundClock::Open(int rate, std::int64_t latency) {
  position_.Start(rate, latency);
  open_ = true;
  following_ = false;
  stopped_ = false;
}

void SoundClock::Close() {
  open_ = false;
  following_ = false;
}

void SoundClock::MarkMusic(std::int64_t host) {
  if (!open_ || stopped_) return;
  music_zero_ = Now(host);
  position_.MarkMusic();
  following_ = true;
  catching_up_ = false;
  waiting_since_ = host;
}

void SoundClock::Pause(std::int64_t host) {
  if (paused_) return;
  Now(host);
  paused_ = true;
}

void SoundClock::Resume(std::int64_t host) {
  if (!paused_) return;
  paused_ = false;
  host_ = host;
  if (!following_) return;
  position_.Resumed(host);
  waiting_since_ = host;
}

bool SoundClock::TakeStopped() {
  const bool stopped = stopped_ && !following_ && open_;
  if (stopped) open_ = false;
  return stopped;
}

std::int64_t SoundClock::Now(std::int64_t host, bool output_stopped) {
  if (paused_) return now_;
  const std::int64_t passed = std::max<std::int64_t>(0, host - host_);
  host_ = host;
  auto music = following_ ? position_.MusicAt(host) : std::nullopt;
  // An output whose pace is known and that stopped asking has stopped.
  if (following_ &&
      (output_stopped || (music && host - position_.last_request() > kSilentOutputNs))) {
    // From here on the host's clock, from where the music was.
    following_ = false;
    stopped_ = true;
    music.reset();
  }
  std::int64_t next = now_ + passed;
  if (following_ && (!music || *music < 0) && !catching_up_) {
    // The music is not heard yet: hold, for a while.
    if (waiting_since_ < 0) waiting_since_ = host;
    if (host - waiting_since_ < kLongestWaitNs) next = now_;
  } else if (following_ && music) {
    const std::int64_t target = music_zero_ + *music;
    const std::int64_t offset = target - next;
    if (waiting_since_ >= 0) {
      // Held until now: the music's time from here.
      next = std::max(now_, target);
    } else if (catching_up_ || offset < -kJumpNs) {
      // Far ahead of the music: wait for it.
      catching_up_ = target < now_;
      next = std::max(now_, target);
    } else if (offset > kJumpNs) {
      next = target;
    } else {
      const double most = kMostSlew * static_cast<double>(passed);
      const double step = std::clamp(
          static_cast<double>(offset) * static_cast<double>(passed) / kSettleNs, -most, most);
      next += std::llround(std::abs(step) < std::abs(static_cast<double>(offset))
                               ? step
                               : static_cast<double>(offset));
    }
    waiting_since_ = -1;
  }
  now_ = std::max(now_, next);
  return now_;
}

bool SoundClock::holding() const { return following_ && (waiting_since_ >= 0 || catching_up_); }

}  // namespace machine
