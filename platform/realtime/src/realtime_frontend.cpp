/*
 * Joins the host clock, the sound clock and the audio output. A reading of the host clock passes
 * through the sound clock, which corrects it by the output's requests; these reach it from the
 * audio callback, just before the source fills the samples. Opening, closing, pausing and resuming
 * therefore act on both the sound clock and the output, in an order that matters.
 */
#include "platform/realtime_frontend.h"

#include <algorithm>
#include <span>
#include <thread>

#include "platform/messages.h"
#include "sound_clock.h"

namespace machine {

namespace {

// While the clock holds for the music, it is read this often.
constexpr std::int64_t kHoldingSleepNs = 2'000'000;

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
  // Made on the first call, which the language keeps to one thread.
  static SteadyClock clock;
  return clock;
}

RealtimeFrontend::RealtimeFrontend(HostClock& clock)
    : clock_(clock),
      sound_clock_(std::make_unique<SoundClock>(clock.NowNs())),
      start_time_(LocalTimeOfDay(std::chrono::system_clock::now())) {}

// The audio callback refers to the sound clock, so the output closes while that still exists.
RealtimeFrontend::~RealtimeFrontend() { audio_.Close(); }

std::int64_t RealtimeFrontend::NowNs() {
  SoundClock& sound = *sound_clock_;
  const std::int64_t now = sound.Now(clock_.NowNs(), sound.following() && audio_.Stopped());
  if (sound.TakeStopped()) Warn("the audio output stopped; playing silently");
  return now;
}

// With the host clock at 5 ms and NowNs() at 3 ms this gives 2 ms; it changes whenever the clock
// holds, jumps or is paused.
std::int64_t RealtimeFrontend::ClockOffsetNs() {
  const std::int64_t now = NowNs();
  return clock_.NowNs() - now;
}

bool RealtimeFrontend::FollowsMusic() const { return sound_clock_->following(); }

void RealtimeFrontend::Pause() {
  if (paused_) return;
  sound_clock_->Pause(clock_.NowNs());
  paused_ = true;
  audio_.Pause(true);
}

void RealtimeFrontend::Resume() {
  if (!paused_) return;
  // The clock drops its old readings and restarts its count of silence before the output asks
  // again; otherwise the pause could pass for a stopped output.
  sound_clock_->Resume(clock_.NowNs());
  paused_ = false;
  audio_.Pause(false);
}

void RealtimeFrontend::OpenAudio(const AudioFormat& format, AudioSource source) {
  CloseAudio();
  // Two channels of 16 bits make 4 bytes a frame, so a request of 4096 bytes counts as 1024
  // frames.
  const int frame_bytes = format.channels * (format.bits / 8);
  // The output's requests tell the clock where it stands.
  SoundClock& sound = *sound_clock_;
  // Set up before the output opens, since a request may come at once and Start would wipe its
  // count.
  sound.Open(format.rate, HostAudio::BufferFrames(format.rate));
  audio_.Open(format, [&sound, &clock = clock_, frame_bytes,
                       source = std::move(source)](std::span<std::uint8_t> out) {
    sound.Asked(clock.NowNs(), static_cast<std::int64_t>(out.size()) / frame_bytes);
    source(out);
  });
  // Without a device nothing paces the music: MarkMusic then does nothing and the host's clock
  // runs on.
  if (!audio_.OnDevice()) sound.Close();
}

void RealtimeFrontend::CloseAudio() {
  audio_.Close();
  sound_clock_->Close();
}

void RealtimeFrontend::MusicStartsNow() { sound_clock_->MarkMusic(clock_.NowNs()); }

void RealtimeFrontend::SleepUntil(std::int64_t t_ns) {
  // The clock may hold or run a little faster or slower than the host's:
  // each sleep is the time left as the clock now reads it.
  for (std::int64_t now = NowNs(); now < t_ns; now = NowNs()) {
    const std::int64_t left = t_ns - now;
    // While holding, 10 ms left says nothing of when the music will be heard, so it sleeps 2 ms
    // and looks again.
    clock_.SleepUntil(clock_.NowNs() +
                      (sound_clock_->holding() ? std::min(left, kHoldingSleepNs) : left));
  }
}

}  // namespace machine
