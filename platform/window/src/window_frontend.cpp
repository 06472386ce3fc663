// The machine in a window on the host's real-time clock. The program's
// thread is the machine: it refreshes at 70 Hz of the clock (or locked to
// the display, see pacing.h) and hands the screen of each refresh to the
// window's own thread (window_thread.h). Presenting never holds up the
// machine.
#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "pacing.h"
#include "platform/messages.h"
#include "platform/realtime_frontend.h"
#include "platform/render.h"
#include "platform/window.h"
#include "window_thread.h"

namespace machine {
namespace {

using namespace std::chrono_literals;

// The longest wait for the last picture: only a present that never returns
// (a hidden window on some drivers) makes the program end without it.
constexpr auto kShownTimeout = 30s;

class WindowFrontend final : public RealtimeFrontend {
 public:
  explicit WindowFrontend(const WindowOptions& options)
      : options_(options), refreshes_(options.pacing) {}

  ~WindowFrontend() override {
    CloseAudio();
    window_.reset();
  }

  std::int64_t LastRefreshNs() override { return refreshes_.Last(NowNs()); }

  void WaitNextRefresh(WaitCause) override {
    const bool shown = OpenWindow();
    const std::int64_t next = refreshes_.Next(NowNs());
    SleepUntil(next);
    if (shown) Refresh(next);
  }

  void WaitUntil(std::int64_t deadline_ns, WaitCause cause) override {
    while (!QuitRequested() && refreshes_.Next(NowNs()) <= deadline_ns) WaitNextRefresh(cause);
    if (!QuitRequested()) SleepUntil(deadline_ns);
  }

  void WaitForKey() override { WaitNextRefresh(WaitCause::kKey); }

  // The screen as it is now goes to the window, which shows it before this
  // returns, however long a loaded machine takes to draw it.
  void Finish() override {
    if (!open_ || failed_) return;
    TakeScreen(window_->frames().back());
    window_->frames().Publish();
    window_->Published();
    window_->WaitShown(published_, kShownTimeout);
  }

  // Without a display the program ends at its first picture with one line;
  // the host's audio stays shut rather than warn of anything before it.
  void OpenAudio(const AudioFormat& format, AudioSource source) override {
    if (!failed_ && !Window().StartVideo().empty()) return;
    RealtimeFrontend::OpenAudio(format, std::move(source));
  }

 private:
  WindowThread& Window() {
    if (!window_) window_ = std::make_unique<WindowThread>(options_, host_clock());
    return *window_;
  }

  // The window opens at the first refresh; false once it failed.
  bool OpenWindow() {
    if (failed_) return false;
    if (open_) return true;
    std::string error = Window().StartVideo();
    if (error.empty()) error = Window().OpenWindow();
    if (!error.empty()) Fail("cannot open a window", error);
    open_ = true;
    return true;
  }

  // The screen goes to the window's thread; its keys, pause and retraces
  // come back.
  void Refresh(std::int64_t at) {
    refreshes_.Began(at);
    ++refresh_;
    TakeScreen(window_->frames().back());
    window_->frames().Publish();
    window_->Published();
    window_->TakeNews(news_);
    for (const DosKey key : news_.keys) PushKey(key);
    if (!news_.failure.empty()) Fail(news_.failure);
    if (news_.pause && !QuitRequested()) {
      Pause();
      window_->WaitWhilePaused();
      Resume();  // a quit ends a pause
      window_->TakeNews(news_);
      for (const DosKey key : news_.keys) PushKey(key);
    }
    refreshes_.Follow(news_.retraces.Shifted(ClockOffsetNs()), FollowsMusic());
  }

  void TakeScreen(ScreenFrame& frame) {
    frame.number = ++published_;
    CopyScreen(frame);
    if (frame.mode != kModeGraphics) frame.blink_on = BlinkOn(refresh_);
  }

  // One line on stderr, then the program ends; later refreshes show nothing.
  [[noreturn]] void Fail(std::string_view what, std::string_view why = {}) {
    failed_ = true;
    window_.reset();
    Error(what, why);
    throw ProgramExit{1, true};
  }

  WindowOptions options_;
  std::unique_ptr<WindowThread> window_;
  bool open_ = false;
  bool failed_ = false;
  RefreshClock refreshes_;
  std::int64_t refresh_ = 0;    // refreshes since the start, for the blink phase
  std::int64_t published_ = 0;  // pictures handed to the window
  WindowThread::News news_;
};

}  // namespace

std::unique_ptr<Frontend> MakeWindowFrontend(const WindowOptions& options) {
  return std::make_unique<WindowFrontend>(options);
}

}  // namespace machine
