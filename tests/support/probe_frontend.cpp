/*
 * Lets a test's hooks see timed waits and audio opening and closing before VirtualFrontend handles
 * them, and lets a key hook replace the base wait altogether.
 */
#include "support/probe_frontend.h"

#include <memory>
#include <utility>

namespace test_support {

void ProbeFrontend::WaitUntil(std::int64_t deadline_ns, machine::WaitCause cause) {
  if (on_wait_until) on_wait_until(deadline_ns, cause);
  VirtualFrontend::WaitUntil(deadline_ns, cause);
}

void ProbeFrontend::WaitForKey() {
  if (on_wait_for_key) {
    on_wait_for_key();
  } else {
    VirtualFrontend::WaitForKey();
  }
}

void ProbeFrontend::OpenAudio(const machine::AudioFormat& format, machine::AudioSource source) {
  if (on_open_audio) on_open_audio(format);
  VirtualFrontend::OpenAudio(format, std::move(source));
}

void ProbeFrontend::CloseAudio() {
  if (on_close_audio) on_close_audio();
  VirtualFrontend::CloseAudio();
}

void ProbeFrontend::OnRefresh(machine::WaitCause cause, bool frame_end) {
  // Logging and counting come before the hooks, so a hook finds the current refresh in the log and
  // the first frame is number 1.
  refreshes.push_back({cause, frame_end, NowNs()});
  if (frame_end) ++frames_;
  if (on_refresh) on_refresh(refreshes.back());
  if (frame_end && on_frame) on_frame(frames_);
}

void ProbeFrontend::OnAudio(std::span<const std::uint8_t> samples) {
  if (on_audio) on_audio(samples);
}

ProbeFrontend& InstallProbe(machine::TimeOfDay start) {
  // The reset must come first, since it would discard a probe already installed.
  machine::ResetMachine();
  auto probe = std::make_unique<ProbeFrontend>(start);
  ProbeFrontend& ref = *probe;
  machine::InstallFrontend(std::move(probe));
  return ref;
}

}  // namespace test_support
