// What a frontend (window, terminal, recorder, headless) provides to the
// machine: the clock, the refreshes at which the screen is shown, the host's
// keys and the host's audio output.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/machine.h"

namespace machine {

// The frontends' clocks count in nanoseconds.
inline constexpr std::int64_t kSecondNs = 1'000'000'000;
// Between two refreshes at kRefreshHz, rounded down.
inline constexpr std::int64_t kRefreshNs = kSecondNs / kRefreshHz;
// When refresh number n (from 0) of a 70 Hz clock begins, to the nanosecond,
// and the refresh a moment of that clock falls in.
constexpr std::int64_t RefreshStartNs(std::int64_t refresh) {
  return refresh * kSecondNs / kRefreshHz;
}
constexpr std::int64_t RefreshAt(std::int64_t ns) { return ns * kRefreshHz / kSecondNs; }

// Why the program was waiting when a refresh showed the screen.
enum class WaitCause { kFrame, kWait, kRetrace, kKey, kExit };
const char* WaitCauseName(WaitCause cause);

class Frontend {
 public:
  virtual ~Frontend() = default;

  // The machine's clock, in nanoseconds since the machine started.
  virtual std::int64_t NowNs() = 0;
  // When the latest refresh began (never after NowNs()).
  virtual std::int64_t LastRefreshNs() = 0;
  // Blocks until the next refresh begins; the screen is shown at it.
  virtual void WaitNextRefresh(WaitCause cause) = 0;
  // Blocks until the clock reaches the deadline, showing the screen at every
  // refresh that passes.
  virtual void WaitUntil(std::int64_t deadline_ns, WaitCause cause) = 0;
  // Called while the program waits for a key and none is queued: block for
  // at least one refresh, queueing the host's keys with PushKey.
  virtual void WaitForKey() = 0;

  virtual TimeOfDay StartTimeOfDay() = 0;

  virtual void OpenAudio(const AudioFormat& format, AudioSource source) = 0;
  virtual void LockAudio() = 0;
  virtual void UnlockAudio() = 0;
  virtual void CloseAudio() = 0;
  // The source's samples from now on are the music from now on (a frontend
  // on a virtual clock pulls them in step with it already).
  virtual void MusicStartsNow() {}

  // The program has ended; show the last state of the screen.
  virtual void Finish() {}
};

// Replaces the frontend. The machine starts with a headless one on a virtual
// clock, which shows nothing and plays into silence.
void InstallFrontend(std::unique_ptr<Frontend> frontend);
Frontend& CurrentFrontend();

// Puts the machine back into its power-on state with a fresh headless
// frontend: memory, DAC, mode, cursor, console, keys, exit actions.
void ResetMachine();

// Queues one DOS key code: a character, or 0 followed by a scan code.
void PushKey(int code);
void PushExtendedKey(int scan_code);
void PushKey(DosKey key);
bool KeyQueued();

// Makes the next wait point end the program as its normal end does (exit
// code 0). Safe to call from a signal handler.
void RequestQuit();
bool QuitRequested();

// Overrides for the machine's environment (tests, capture).
void SetEnvironment(std::string_view name, std::string_view value);
void UnsetEnvironment(std::string_view name);

// A cheap fingerprint of what the screen shows (mode, memory in use, DAC,
// cursor): frontends compare it to skip refreshes at which nothing changed.
std::uint64_t ScreenFingerprint();

// Headless clock: advances only when the program waits, 70 refreshes a
// second, and drives the audio source in fixed chunks in step with it.
class VirtualFrontend : public Frontend {
 public:
  explicit VirtualFrontend(TimeOfDay start = {12, 0, 0, 0});
  ~VirtualFrontend() override;

  std::int64_t NowNs() override { return now_ns_; }
  std::int64_t LastRefreshNs() override;
  void WaitNextRefresh(WaitCause cause) override;
  void WaitUntil(std::int64_t deadline_ns, WaitCause cause) override;
  void WaitForKey() override;
  TimeOfDay StartTimeOfDay() override { return start_; }
  void OpenAudio(const AudioFormat& format, AudioSource source) override;
  void LockAudio() override {}
  void UnlockAudio() override {}
  void CloseAudio() override;

  std::int64_t RefreshCount() const { return refresh_; }

 protected:
  // A refresh began at the current time; the screen is shown.
  virtual void OnRefresh(WaitCause cause, bool frame_end);
  // Samples the audio source produced, in the opened format.
  virtual void OnAudio(std::span<const std::uint8_t> samples);
  const AudioFormat& audio_format() const { return audio_format_; }

 private:
  void AdvanceTo(std::int64_t t);
  void PumpAudio();

  TimeOfDay start_;
  std::int64_t now_ns_ = 0;
  std::int64_t refresh_ = 0;  // index of the latest refresh begun
  AudioFormat audio_format_{};
  AudioSource audio_source_;
  std::vector<std::uint8_t> audio_chunk_;
  std::int64_t audio_frames_done_ = 0;
  std::int64_t audio_opened_ns_ = 0;
};

}  // namespace machine
