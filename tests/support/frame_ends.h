// The window frontend, with a time noted at every frame end: the machine's
// clock, or the one given (e.g. the host's, to set beside a recording).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/frontend.h"
#include "platform/window.h"

namespace test_support {

// Forwards each call to the window frontend it owns; only WaitNextRefresh adds anything, so the
// program runs as it would in the plain window.
class FrameEnds final : public machine::Frontend {
 public:
  // The caller's vector is held by reference and must outlive this object. An empty clock selects
  // the window's own time.
  explicit FrameEnds(std::vector<std::int64_t>& ends, const machine::WindowOptions& options = {},
                     std::function<std::int64_t()> clock = {})
      : window_(machine::MakeWindowFrontend(options)), ends_(ends), clock_(std::move(clock)) {}

  // Stays on the window's time even when a clock was given; that clock affects only the noted
  // values.
  std::int64_t NowNs() override { return window_->NowNs(); }
  std::int64_t LastRefreshNs() override { return window_->LastRefreshNs(); }
  void WaitNextRefresh(machine::WaitCause cause) override {
    window_->WaitNextRefresh(cause);
    // Noted after the wait has returned, so the time is that of the finished frame. Waits for
    // other causes add no entry, which keeps one entry per frame end.
    if (cause == machine::WaitCause::kFrame) ends_.push_back(clock_ ? clock_() : window_->NowNs());
  }
  void WaitUntil(std::int64_t deadline_ns, machine::WaitCause cause) override {
    window_->WaitUntil(deadline_ns, cause);
  }
  void WaitForKey() override { window_->WaitForKey(); }
  machine::TimeOfDay StartTimeOfDay() override { return window_->StartTimeOfDay(); }
  void OpenAudio(const machine::AudioFormat& format, machine::AudioSource source) override {
    window_->OpenAudio(format, std::move(source));
  }
  void LockAudio() override { window_->LockAudio(); }
  void UnlockAudio() override { window_->UnlockAudio(); }
  void CloseAudio() override { window_->CloseAudio(); }
  void MusicStartsNow() override { window_->MusicStartsNow(); }
  void Finish() override { window_->Finish(); }

 private:
  std::unique_ptr<machine::Frontend> window_;
  std::vector<std::int64_t>& ends_;
  std::function<std::int64_t()> clock_;
};

}  // namespace test_support
