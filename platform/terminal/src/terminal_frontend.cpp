// The terminal frontend: a real-time clock with 70 Hz refreshes, at which
// the text screen is shown in the terminal.

#include "platform/realtime_frontend.h"
#include "platform/terminal.h"
#include "terminal_screen.h"

namespace machine {
namespace {

class TerminalFrontend final : public RealtimeFrontend {
 public:
  ~TerminalFrontend() override {
    CloseAudio();
    screen_.Stop();
  }

  std::int64_t LastRefreshNs() override { return RefreshStartNs(RefreshAt(NowNs())); }

  void WaitNextRefresh(WaitCause) override {
    PumpUntil(RefreshStartNs(RefreshAt(NowNs()) + 1), false);
    Show();
  }

  void WaitUntil(std::int64_t deadline_ns, WaitCause) override {
    for (;;) {
      const std::int64_t next = RefreshStartNs(RefreshAt(NowNs()) + 1);
      if (next > deadline_ns) break;
      PumpUntil(next, false);
      Show();
      if (QuitRequested()) return;
    }
    PumpUntil(deadline_ns, false);
  }

  void WaitForKey() override {
    Show();
    PumpUntil(RefreshStartNs(RefreshAt(NowNs()) + 1), true);
  }

  void OpenAudio(const AudioFormat& format, AudioSource source) override {
    RealtimeFrontend::OpenAudio(format, std::move(source));
    screen_.Invalidate();  // a warning may have been written over the screen
  }

  void Finish() override {
    CloseAudio();
    screen_.Stop();
  }

 private:
  void Show() {
    screen_.Start();
    screen_.Present();
  }

  // Reads the terminal's input until the deadline (or the first key, when
  // until_key), queueing the keys; ends early on a quit request.
  void PumpUntil(std::int64_t deadline_ns, bool until_key) {
    for (;;) {
      const std::int64_t left = deadline_ns - NowNs();
      if (left <= 0 || QuitRequested() || (until_key && KeyQueued())) return;
      const int timeout_ms = static_cast<int>((left + 999'999) / 1'000'000);
      if (screen_.started()) {
        screen_.ReadInput(timeout_ms);
      } else {
        SleepUntil(deadline_ns);
      }
    }
  }

  terminal::TerminalScreen screen_;
};

}  // namespace

std::unique_ptr<Frontend> MakeTerminalFrontend() { return std::make_unique<TerminalFrontend>(); }

}  // namespace machine
