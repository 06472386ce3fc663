// The headless machine's clock: time passes only while the program waits.
#include "state.h"

namespace machine {

namespace {
constexpr int kAudioChunkFrames = 256;
}  // namespace

VirtualFrontend::VirtualFrontend(TimeOfDay start) : start_(start) {}
VirtualFrontend::~VirtualFrontend() = default;

std::int64_t VirtualFrontend::LastRefreshNs() { return RefreshStartNs(refresh_); }

// Time does not run backwards: a deadline already past leaves the clock alone.
void VirtualFrontend::AdvanceTo(std::int64_t t) {
  if (t > now_ns_) now_ns_ = t;
  PumpAudio();
}

void VirtualFrontend::WaitNextRefresh(WaitCause cause) {
  ++refresh_;
  AdvanceTo(RefreshStartNs(refresh_));
  OnRefresh(cause, cause == WaitCause::kFrame);
}

// Steps through each refresh up to and including the deadline, so OnRefresh sees every one with
// the clock and audio already brought up to it. The last call covers the remainder.
void VirtualFrontend::WaitUntil(std::int64_t deadline_ns, WaitCause cause) {
  while (RefreshStartNs(refresh_ + 1) <= deadline_ns) {
    ++refresh_;
    AdvanceTo(RefreshStartNs(refresh_));
    OnRefresh(cause, false);
  }
  AdvanceTo(deadline_ns);
}

void VirtualFrontend::WaitForKey() {
  // Nobody will type on a headless machine: the program ends as if closed.
  if (!KeyQueued()) throw ProgramExit{0};
}

void VirtualFrontend::OpenAudio(const AudioFormat& format, AudioSource source) {
  audio_format_ = format;
  audio_source_ = std::move(source);
  // The count and the opening time start together, because PumpAudio measures one against the
  // other.
  audio_frames_done_ = 0;
  audio_opened_ns_ = now_ns_;
}

void VirtualFrontend::CloseAudio() { audio_source_ = nullptr; }

void VirtualFrontend::PumpAudio() {
  if (!audio_source_ || audio_format_.rate <= 0) return;
  // Counted from the opening rather than added up per call, so rounding does not accumulate.
  const std::int64_t due = (now_ns_ - audio_opened_ns_) * audio_format_.rate / kSecondNs;
  const std::size_t frame_bytes =
      static_cast<std::size_t>(audio_format_.channels * (audio_format_.bits / 8));
  audio_chunk_.resize(kAudioChunkFrames * frame_bytes);
  // Hands out whole chunks only. At 22,050 Hz, 20 ms make 441 frames due: one chunk of 256 goes
  // out and 185 frames wait for later.
  while (audio_frames_done_ + kAudioChunkFrames <= due) {
    audio_source_(audio_chunk_);
    OnAudio(audio_chunk_);
    audio_frames_done_ += kAudioChunkFrames;
  }
}

void VirtualFrontend::OnRefresh(WaitCause, bool) {}
void VirtualFrontend::OnAudio(std::span<const std::uint8_t>) {}

}  // namespace machine
