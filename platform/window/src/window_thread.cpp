// The window's thread. The machine's thread waits on it only where it must:
// for SDL's video to start, the window to open, a pause to end and the last
// picture to show.
#include "window_thread.h"

#if BUMPSHOW_WAYLAND
#include <wayland-client-core.h>

#include <cstdarg>
#endif

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string_view>

#include "keys.h"
#include "platform/messages.h"
#include "screenshot.h"

namespace machine {
namespace {

using namespace std::chrono_literals;

#if BUMPSHOW_WAYLAND
void NoWaylandMessage(const char*, va_list) {}
#endif

// Wayland's client library tells on stderr why it finds no display (no
// XDG_RUNTIME_DIR); the window says so in its own words. Only Wayland's
// messages go: nothing else written to stderr meanwhile is lost.
void QuietVideoLibraries() {
#if BUMPSHOW_WAYLAND
  wl_log_set_handler_client(&NoWaylandMessage);
#endif
}

// A paused machine, or one waiting for its last picture, looks this often
// whether a signal asked it to quit (a signal handler cannot wake it).
constexpr auto kQuitCheck = 250ms;

}  // namespace

WindowThread::WindowThread(const WindowOptions& options, HostClock& clock)
    : options_(options), clock_(clock), thread_([this] { Run(); }) {}

WindowThread::~WindowThread() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  Wake();
  thread_.join();
}

std::string WindowThread::StartVideo() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return video_done_; });
  return video_error_;
}

std::string WindowThread::OpenWindow() {
  std::unique_lock lock(mutex_);
  open_asked_ = true;
  changed_.notify_all();
  changed_.wait(lock, [this] { return window_done_; });
  return window_error_;
}

void WindowThread::Published() {
  if (sleeping_.load()) Wake();
}

void WindowThread::TakeNews(News& news) {
  std::lock_guard lock(mutex_);
  news.keys.swap(keys_);
  keys_.clear();
  news.pause = pause_;
  news.failure = failure_;
  news.retraces = retraces_;
}

void WindowThread::WaitShown(std::int64_t number, std::chrono::milliseconds timeout) {
  const auto until = std::chrono::steady_clock::now() + timeout;
  std::unique_lock lock(mutex_);
  while (shown_ < number && failure_.empty() && !QuitAsked() &&
         std::chrono::steady_clock::now() < until)
    changed_.wait_for(lock, kQuitCheck);
}

void WindowThread::WaitWhilePaused() {
  std::unique_lock lock(mutex_);
  while (pause_ && !QuitAsked()) changed_.wait_for(lock, kQuitCheck);
}

void WindowThread::Run() {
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
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
  }
  presenter_.reset();
  foreign_.reset();
  if (video_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool WindowThread::QuitAsked() const { return stop_ || QuitRequested(); }

bool WindowThread::Stopping() {
  std::lock_guard lock(mutex_);
  return stop_;
}

void WindowThread::Wake() {
  std::lock_guard lock(mutex_);
  if (!window_done_ || !window_error_.empty() || closing_) return;
  SDL_Event event{};
  event.type = SDL_USEREVENT;
  SDL_PushEvent(&event);
}

std::string WindowThread::StartVideoHere() {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  QuietVideoLibraries();
  video_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  if (!video_) return SDL_GetError();
  // SDL falls back to drivers that show nothing; only asked for, they do.
  const std::string driver = SDL_GetCurrentVideoDriver();
  if ((driver == "offscreen" || driver == "dummy") && !std::getenv("SDL_VIDEODRIVER"))
    return "no display";
  return {};
}

std::string WindowThread::OpenWindowHere() {
  // A display that tells its refresh rate gets the accelerated renderer,
  // whose presents may wait for its retraces; so does any display when
  // SDL_RENDER_DRIVER names a renderer. A virtual one (Xvfb tells none),
  // or one without a GPU (where the renderer would draw in software at
  // many times the cost), otherwise gets the CPU scaler. The window's own
  // surface (the CPU scaler's, and SDL's software renderer's) is the X
  // server's shared memory, not a GL texture. A Wayland window has no
  // surface of that kind: there the picture always goes through a
  // renderer's textures (the CPU scaler's into one, where it draws in
  // software).
  const bool wayland = std::string_view(SDL_GetCurrentVideoDriver()) == "wayland";
  if (!wayland) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (options_.target != Target::kOwnWindow) return OpenForeignWindow();
  SDL_DisplayMode mode{};
  const int hz = SDL_GetCurrentDisplayMode(0, &mode) == 0 ? mode.refresh_rate : 0;
  const char* renderer = std::getenv("SDL_RENDER_DRIVER");
  const bool accelerated =
      wayland || (renderer && *renderer) || (hz > 0 && !Presenter::DefaultRendererIsSoftware());
  int width = options_.width, height = options_.height;
  SDL_Rect usable{0, 0, 1280, 1024};
  const bool known = SDL_GetDisplayUsableBounds(0, &usable) == 0;
  if (width <= 0 || height <= 0) {
    const Rect size = StartSize(usable.w, usable.h);
    width = size.w;
    height = size.h;
  } else if (known) {
    const Rect size = FitToDesktop(width, height, usable.w, usable.h);
    if (size.w != width || size.h != height)
      Warn("--window " + std::to_string(width) + "x" + std::to_string(height),
           "larger than the desktop's " + std::to_string(usable.w) + "x" +
               std::to_string(usable.h) + ": the window opens at " + std::to_string(size.w) + "x" +
               std::to_string(size.h));
    width = size.w;
    height = size.h;
  }
  try {
    presenter_ = std::make_unique<Presenter>(options_, width, height, accelerated);
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  tracker_ = RetraceTracker(presenter_->can_wait());
  if (options_.input == Input::kInteractive) SDL_StartTextInput();
  return {};
}

// Another program's window, drawn on the CPU as a window of a virtual
// display is.
std::string WindowThread::OpenForeignWindow() {
  try {
    foreign_ = std::make_unique<ForeignWindow>(options_);
    presenter_ = std::make_unique<Presenter>(options_, 0, 0, false, foreign_->handle());
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  foreign_->Follow(presenter_->window());
  tracker_ = RetraceTracker(false);
  return {};
}

void WindowThread::Loop() {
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
          // Only a look tells when another program's window goes.
          if (foreign_) {
            const int check = static_cast<int>(kQuitCheck.count());
            timeout = timeout < 0 ? check : std::min(timeout, check);
          }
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
      if (foreign_ && foreign_->Gone()) Quit();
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
void WindowThread::Show(bool continuous) {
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

bool WindowThread::Upload(const ScreenFrame& frame) {
  if (frame.mode == kModeGraphics) return presenter_->Upload(frame.graphics.data(), frame.dac);
  const Rows rows = text_.Update(
      {frame.text.data(), frame.cursor_column, frame.cursor_row, frame.blink_on}, VgaFont());
  return presenter_->Upload(text_.picture(), rows);
}

// The screen as now shown, to the first free name in the current folder.
void WindowThread::SaveScreenshot() {
  const ScreenFrame& shown = frames_.front();
  try {
    const std::filesystem::path path = FreeScreenshotPath(".", ProgramName());
    WriteScreenshot(path, shown.mode == kModeGraphics ? shown.graphics.data() : nullptr, shown.dac,
                    text_.picture());
    Warn("screen saved to " + path.filename().string());
    SDL_SetWindowTitle(presenter_->window(), options_.title.c_str());
  } catch (const std::exception& e) {
    Error("cannot save the screen", e.what());
    // Said in the window too: a window program's stderr is seldom seen.
    const std::string title = options_.title + " - cannot save the screen: " + e.what();
    SDL_SetWindowTitle(presenter_->window(), title.c_str());
  }
}

// Another display, mode or fullscreen: presents may wait at another rate,
// or not at all.
void WindowThread::DisplayChanged() {
  tracker_.Restart();
  std::lock_guard lock(mutex_);
  retraces_ = tracker_.retraces();
}

void WindowThread::SetPause(bool pause) {
  {
    std::lock_guard lock(mutex_);
    pause_ = pause;
  }
  changed_.notify_all();
  // Resumed, the retraces are found again.
  if (!pause) DisplayChanged();
}

void WindowThread::Quit() {
  RequestQuit();
  changed_.notify_all();
}

void WindowThread::Handle(const SDL_Event& event) {
  if (options_.input == Input::kEnds && screensaver_input_.Ends(event)) return Quit();
  const bool keys = options_.input == Input::kInteractive;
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
      if (!keys) break;
      std::lock_guard lock(mutex_);
      HandleTextInput(event.text.text, options_.pause_keys, keys_);
      break;
    }
    case SDL_KEYDOWN: {
      if (!keys) break;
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

}  // namespace machine
