// The machine in a window on the host's real-time clock. The program's
// thread is the machine: it refreshes at 70 Hz of the clock (or locked to
// the display, see pacing.h) and hands the screen of each refresh to the
// window's own thread, which alone talks to SDL's video: it shows the newest
// picture at each retrace of the display (or, where presents do not wait
// for one, each new picture), and turns the host's events into keys and
// actions. Presenting never holds up the machine.
#include <SDL.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "keys.h"
#include "pacing.h"
#include "platform/messages.h"
#include "platform/quiet_stderr.h"
#include "platform/realtime_frontend.h"
#include "platform/render.h"
#include "platform/run.h"
#include "platform/window.h"
#include "presenter.h"
#include "screenshot.h"

namespace machine {
namespace {

using namespace std::chrono_literals;

// A paused machine, or one waiting for its last picture, looks this often
// whether a signal asked it to quit.
constexpr auto kPausedQuitCheck = 250ms;
// The longest wait for the last picture: only a present that never returns
// (a hidden window on some drivers) makes the program end without it.
constexpr auto kShownTimeout = 30s;

// The screen at one refresh: what the window shows and a screenshot saves.
struct ScreenFrame : ScreenState {
  std::int64_t number = 0;  // counted from 1
  bool blink_on = true;
};

// The window's thread: SDL's video, the window, its events and presents.
class WindowThread {
 public:
  WindowThread(const WindowOptions& options, HostClock& clock)
      : options_(options), clock_(clock), thread_([this] { Run(); }) {}

  ~WindowThread() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    changed_.notify_all();
    Wake();
    thread_.join();
  }

  // Starts SDL's video; "" on a display that shows something, else why not.
  std::string StartVideo() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return video_done_; });
    return video_error_;
  }

  // Opens the window; "" or why it could not.
  std::string OpenWindow() {
    std::unique_lock lock(mutex_);
    open_asked_ = true;
    changed_.notify_all();
    changed_.wait(lock, [this] { return window_done_; });
    return window_error_;
  }

  FrameMailbox<ScreenFrame>& frames() { return frames_; }
  // A new picture is in the mailbox.
  void Published() {
    if (sleeping_.load()) Wake();
  }

  // What the window's thread has for the machine at a refresh.
  struct News {
    std::vector<DosKey> keys;
    bool pause = false;
    std::string failure;  // the window cannot go on
    Retraces retraces;    // on the host's clock
  };
  void TakeNews(News& news) {
    std::lock_guard lock(mutex_);
    news.keys.swap(keys_);
    keys_.clear();
    news.pause = pause_;
    news.failure = failure_;
    news.retraces = retraces_;
  }
  // Blocks until the window shows the picture numbered so (or a later one),
  // fails, or a signal asks to quit; at most for the timeout.
  void WaitShown(std::int64_t number, std::chrono::milliseconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    std::unique_lock lock(mutex_);
    while (shown_ < number && failure_.empty() && !stop_ && QuitSignal() == 0 &&
           std::chrono::steady_clock::now() < until)
      changed_.wait_for(lock, kPausedQuitCheck);
  }
  // Blocks while the pause lasts and nobody asks to quit.
  void WaitWhilePaused() {
    std::unique_lock lock(mutex_);
    while (pause_ && !QuitRequested()) changed_.wait_for(lock, kPausedQuitCheck);
  }

 private:
  void Run() {
    const std::string error = StartVideoHere();
    {
      std::unique_lock lock(mutex_);
      video_done_ = true;
      video_error_ = error;
      changed_.notify_all();
      changed_.wait(lock, [this] { return open_asked_ || stop_; });
    }
    if (error.empty() && open_asked_) {
      const std::string opened = OpenWindowHere();
      {
        std::lock_guard lock(mutex_);
        window_done_ = true;
        window_error_ = opened;
      }
      changed_.notify_all();
      if (opened.empty()) Loop();
    }
    presenter_.reset();
    if (video_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  bool Stopping() {
    std::lock_guard lock(mutex_);
    return stop_;
  }

  // Wakes the thread from its wait for events.
  void Wake() {
    std::lock_guard lock(mutex_);
    if (!window_done_ || !window_error_.empty()) return;
    SDL_Event event{};
    event.type = SDL_USEREVENT;
    SDL_PushEvent(&event);
  }

  // SDL's video on a display that shows something; "" or why not.
  std::string StartVideoHere() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    {
      QuietStderr quiet;
      video_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    }
    if (!video_) return SDL_GetError();
    // SDL falls back to drivers that show nothing; only asked for, they do.
    const std::string driver = SDL_GetCurrentVideoDriver();
    if ((driver == "offscreen" || driver == "dummy") && !std::getenv("SDL_VIDEODRIVER"))
      return "no display";
    return {};
  }

  std::string OpenWindowHere() {
    // A display that tells its refresh rate gets the accelerated renderer,
    // whose presents may wait for its retraces; so does any display when
    // SDL_RENDER_DRIVER names a renderer. A virtual one (Xvfb tells none),
    // or one without a GPU (where the renderer would draw in software at
    // many times the cost), otherwise gets the CPU scaler. The window's own
    // surface (the CPU scaler's, and SDL's software renderer's) is the X
    // server's shared memory, not a GL texture.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_DisplayMode mode{};
    const int hz = SDL_GetCurrentDisplayMode(0, &mode) == 0 ? mode.refresh_rate : 0;
    const char* renderer = std::getenv("SDL_RENDER_DRIVER");
    const bool accelerated =
        (renderer && *renderer) || (hz > 0 && !Presenter::DefaultRendererIsSoftware());
    int width = options_.width, height = options_.height;
    if (width <= 0 || height <= 0) {
      SDL_Rect usable{0, 0, 1280, 1024};
      SDL_GetDisplayUsableBounds(0, &usable);
      const Rect size = StartSize(usable.w, usable.h);
      width = size.w;
      height = size.h;
    }
    try {
      presenter_ = std::make_unique<Presenter>(options_, width, height, accelerated);
    } catch (const std::runtime_error& e) {
      return e.what();
    }
    tracker_ = RetraceTracker(presenter_->can_wait());
    SDL_StartTextInput();
    return {};
  }

  void Loop() {
    try {
      while (!Stopping()) {
        const bool continuous = !pause_ && tracker_.Continuous(clock_.NowNs());
        SDL_Event event;
        if (!continuous && !redraw_ && screenshots_ == 0) {
          // Nothing to show: sleep until an event, a new picture, a trial
          // of the presents or the pointer's hiding.
          sleeping_ = true;
          if (!frames_.fresh()) {
            int timeout = presenter_->PointerTimeoutMs();
            if (!pause_ && presenter_->can_wait()) {
              const std::int64_t ms = (tracker_.trial_at() - clock_.NowNs()) / 1'000'000 + 1;
              const int trial = static_cast<int>(std::clamp<std::int64_t>(ms, 0, 1000));
              timeout = timeout < 0 ? trial : std::min(timeout, trial);
            }
            if (SDL_WaitEventTimeout(&event, timeout)) Handle(event);
          }
          sleeping_ = false;
        }
        while (SDL_PollEvent(&event)) Handle(event);
        Show(continuous);
      }
    } catch (const std::exception& e) {
      // The window cannot go on: the machine ends the program at its next
      // refresh; nothing more is shown.
      {
        std::lock_guard lock(mutex_);
        failure_ = e.what();
        pause_ = false;
      }
      changed_.notify_all();
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [this] { return stop_; });
    }
  }

  // The newest picture, and a present when it is new or the retraces are
  // followed.
  void Show(bool continuous) {
    bool changed = false;
    const ScreenFrame* frame = frames_.Take();
    if (frame) changed = Upload(*frame);
    for (; screenshots_ > 0; --screenshots_) SaveScreenshot();
    presenter_->UpdatePointer();
    if (continuous || changed || redraw_) {
      redraw_ = false;
      presenter_->Present();
      if (continuous) tracker_.Presented(clock_.NowNs());
    }
    {
      std::lock_guard lock(mutex_);
      retraces_ = tracker_.retraces();
      if (frame) shown_ = frame->number;
    }
    if (frame) changed_.notify_all();
  }

  bool Upload(const ScreenFrame& frame) {
    if (frame.mode == kModeGraphics) return presenter_->Upload(frame.graphics.data(), frame.dac);
    const Rows rows = text_.Update(
        {frame.text.data(), frame.cursor_column, frame.cursor_row, frame.blink_on}, VgaFont());
    return presenter_->Upload(text_.picture(), rows);
  }

  // The screen as now shown, to the first free name in the current folder.
  void SaveScreenshot() {
    const ScreenFrame& shown = frames_.front();
    try {
      const std::filesystem::path path = FreeScreenshotPath(".", ProgramName());
      WriteScreenshot(path, shown.mode == kModeGraphics ? shown.graphics.data() : nullptr,
                      shown.dac, text_.picture());
      Warn("screen saved to " + path.filename().string());
    } catch (const std::exception& e) {
      Error("cannot save the screen", e.what());
    }
  }

  // Another display, mode or fullscreen: presents may wait at another rate,
  // or not at all.
  void DisplayChanged() {
    tracker_.Restart();
    std::lock_guard lock(mutex_);
    retraces_ = tracker_.retraces();
  }

  void SetPause(bool pause) {
    {
      std::lock_guard lock(mutex_);
      pause_ = pause;
    }
    changed_.notify_all();
    // Resumed, the retraces are found again.
    if (!pause) DisplayChanged();
  }

  void Quit() {
    RequestQuit();
    changed_.notify_all();
  }

  void Handle(const SDL_Event& event) {
    switch (event.type) {
      case SDL_QUIT:
        Quit();
        break;
      case SDL_WINDOWEVENT:
        presenter_->Invalidate();
        redraw_ = true;
        if (event.window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED ||
            event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
          DisplayChanged();
        break;
      case SDL_DISPLAYEVENT:
        DisplayChanged();
        break;
      case SDL_MOUSEMOTION:
        presenter_->PointerMoved();
        break;
      case SDL_TEXTINPUT: {
        std::lock_guard lock(mutex_);
        HandleTextInput(event.text.text, options_.pause_keys, keys_);
        break;
      }
      case SDL_KEYDOWN: {
        KeyAction action;
        {
          std::lock_guard lock(mutex_);
          action = HandleKeyDown(event.key, options_.escape_quits, options_.pause_keys, keys_);
        }
        switch (action) {
          case KeyAction::kQuit:
            Quit();
            break;
          case KeyAction::kToggleFullscreen:
            presenter_->ToggleFullscreen();
            redraw_ = true;
            DisplayChanged();
            break;
          case KeyAction::kScreenshot:
            ++screenshots_;
            break;
          case KeyAction::kPause:
            SetPause(!pause_);
            break;
          case KeyAction::kNone:
            break;
        }
        break;
      }
      default:
        break;
    }
  }

  const WindowOptions options_;
  HostClock& clock_;

  // Shared with the machine's thread, under mutex_.
  std::mutex mutex_;
  std::condition_variable changed_;
  bool stop_ = false;
  bool video_done_ = false;
  std::string video_error_;
  bool open_asked_ = false;
  bool window_done_ = false;
  std::string window_error_;
  std::vector<DosKey> keys_;
  bool pause_ = false;  // written by this thread only
  std::string failure_;
  Retraces retraces_;
  std::int64_t shown_ = 0;  // the number of the picture on the screen
  FrameMailbox<ScreenFrame> frames_;
  std::atomic<bool> sleeping_{false};  // waiting for events

  // This thread's own.
  bool video_ = false;
  std::unique_ptr<Presenter> presenter_;
  RetraceTracker tracker_;
  TextPicture text_;  // the text screen as last shown
  bool redraw_ = false;
  int screenshots_ = 0;  // asked for, not yet saved

  std::thread thread_;  // last: starts when the rest is made
};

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
    SleepUntil(refreshes_.Next(NowNs()));
    if (shown) Refresh();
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
  void Refresh() {
    refreshes_.Began(NowNs());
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
    refreshes_.Follow(news_.retraces.Shifted(ClockOffsetNs()));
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
