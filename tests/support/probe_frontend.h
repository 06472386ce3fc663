// A headless machine a test can watch: the virtual clock, with every refresh
// logged and hooks that see the refreshes, the waits, the key waits and the
// audio as they happen.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "platform/frontend.h"
#include "platform/machine.h"

namespace test_support {

class ProbeFrontend : public machine::VirtualFrontend {
 public:
  struct Refresh {
    machine::WaitCause cause;
    bool frame_end;
    std::int64_t ns;
  };

  using VirtualFrontend::VirtualFrontend;

  // Every refresh so far, and how many of them ended a frame.
  std::vector<Refresh> refreshes;
  int Frames() const { return frames_; }

  // The hooks; each may be left empty.
  // At each refresh, once logged.
  std::function<void(const Refresh&)> on_refresh;
  // At each frame end, with the frame's number counted from 1.
  std::function<void(int frame)> on_frame;
  // As a timed wait begins.
  std::function<void(std::int64_t deadline_ns, machine::WaitCause cause)> on_wait_until;
  // Where the program waits for a key and none is queued, in place of the
  // headless end; it may queue keys or end the program.
  std::function<void()> on_wait_for_key;
  std::function<void(const machine::AudioFormat& format)> on_open_audio;
  std::function<void()> on_close_audio;
  // The samples the audio source produced, in the opened format.
  std::function<void(std::span<const std::uint8_t> samples)> on_audio;

  void WaitUntil(std::int64_t deadline_ns, machine::WaitCause cause) override;
  void WaitForKey() override;
  void OpenAudio(const machine::AudioFormat& format, machine::AudioSource source) override;
  void CloseAudio() override;

 protected:
  void OnRefresh(machine::WaitCause cause, bool frame_end) override;
  void OnAudio(std::span<const std::uint8_t> samples) override;

 private:
  int frames_ = 0;
};

// Puts the machine into its power-on state with a probe as its frontend; the
// probe lives until the frontend is replaced or the machine reset.
ProbeFrontend& InstallProbe(machine::TimeOfDay start = {12, 0, 0, 0});

}  // namespace test_support
