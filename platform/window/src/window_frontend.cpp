// The machine in a window on the host's real-time clock. A refresh is the
// host's own vertical retrace (every k-th one, k nearest refresh/70) when
// presenting blocks on it, else a 70 Hz tick of the clock.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "keys.h"
#include "platform/messages.h"
#include "platform/quiet_stderr.h"
#include "platform/realtime_frontend.h"
#include "platform/render.h"
#include "platform/window.h"
#include "presenter.h"
#include "screenshot.h"

namespace machine {
namespace {

constexpr std::int64_t kRefreshNs = 1'000'000'000 / kRefreshHz;
// Presents timed to decide whether vsync paces them.
constexpr int kCalibrationPresents = 8;

class WindowFrontend final : public RealtimeFrontend {
 public:
  explicit WindowFrontend(const WindowOptions& options) : options_(options) {}

  ~WindowFrontend() override {
    CloseAudio();
    presenter_.reset();
    if (video_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  std::int64_t LastRefreshNs() override {
    if (vsync_) return last_refresh_ns_;
    return NowNs() / kRefreshNs * kRefreshNs;
  }

  void WaitNextRefresh(WaitCause) override {
    if (vsync_) {
      PresentOnVsync();
      return;
    }
    const std::int64_t refresh = NowNs() / kRefreshNs + 1;
    SleepUntil(refresh * kRefreshNs);
    refresh_ = refresh;
    last_refresh_ns_ = refresh * kRefreshNs;
    Show();
  }

  void WaitUntil(std::int64_t deadline_ns, WaitCause cause) override {
    while (!QuitRequested() && NextRefreshNs() <= deadline_ns) WaitNextRefresh(cause);
    if (!QuitRequested()) SleepUntil(deadline_ns);
  }

  void WaitForKey() override { WaitNextRefresh(WaitCause::kKey); }

  // Without a display the program ends at its first picture with one line;
  // the host's audio stays shut rather than warn of anything before it.
  void OpenAudio(const AudioFormat& format, AudioSource source) override {
    if (!failed_ && !presenter_ && !StartVideo()) return;
    RealtimeFrontend::OpenAudio(format, std::move(source));
  }

 private:
  std::int64_t NextRefreshNs() {
    if (vsync_) return last_refresh_ns_ + k_ * vsync_ns_ - vsync_ns_ / 2;
    return (NowNs() / kRefreshNs + 1) * kRefreshNs;
  }

  // Presents until the k-th host retrace after the last refresh has passed;
  // one present when the program is already late. A present that returns
  // well before the next retrace (queued, not waited for) waits for it here.
  void PresentOnVsync() {
    const std::int64_t target = vsync_count_ + k_;
    do {
      Show();
      std::int64_t t = NowNs();
      if (t - last_vsync_ns_ < vsync_ns_ / 2) {
        SleepUntil(last_vsync_ns_ + vsync_ns_);
        t = NowNs();
      }
      const std::int64_t elapsed = t - last_vsync_ns_;
      const std::int64_t passed = std::max<std::int64_t>(1, (elapsed + vsync_ns_ / 2) / vsync_ns_);
      // Follow the host's real period (it drifts from the nominal rate).
      if (passed == 1) vsync_ns_ += (elapsed - vsync_ns_) / 16;
      vsync_count_ += passed;
      last_vsync_ns_ = t;
    } while (vsync_count_ < target && vsync_ && !QuitRequested());
    refresh_ = vsync_count_ / k_;
    last_refresh_ns_ = last_vsync_ns_;
  }

  // Events, then the screen as it stands now; the window opens the first
  // time. While paused, the program waits here with its clock stopped.
  void Show() {
    if (failed_ || !OpenWindow()) return;
    PumpEvents();
    while (paused() && !QuitRequested()) {
      Draw();
      if (!vsync_) std::this_thread::sleep_for(std::chrono::nanoseconds(kRefreshNs));
      PumpEvents();
    }
    Resume();  // a quit ends a pause
    Draw();
  }

  void Draw() {
    bool changed = false;
    if (VideoMode() == kModeGraphics) {
      changed = presenter_->Upload(GraphicsMemory(), DacState());
    } else {
      Rows rows;
      try {
        rows =
            text_.Update({TextMemory(), CursorColumn(), CursorRow(), BlinkOn(refresh_)}, VgaFont());
      } catch (const std::runtime_error& e) {
        Fail(e.what());
      }
      changed = presenter_->Upload(text_.picture(), rows);
    }
    for (; screenshots_ > 0; --screenshots_) SaveScreenshot();
    presenter_->UpdatePointer();
    // Paced by the clock, an unchanged picture needs no new present.
    if (changed || vsync_ || exposed_) presenter_->Present();
    exposed_ = false;
  }

  // The screen as now shown, to the first free name in the current folder.
  void SaveScreenshot() {
    try {
      const std::filesystem::path path = FreeScreenshotPath(".", ProgramName());
      WriteScreenshot(path, text_.picture());
      Warn("screen saved to " + path.filename().string());
    } catch (const std::exception& e) {
      Error("cannot save the screen", e.what());
    }
  }

  // SDL's video on a display that shows something; false with the reason
  // in display_error_.
  bool StartVideo() {
    if (video_tried_) return display_error_.empty();
    video_tried_ = true;
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    {
      QuietStderr quiet;
      video_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    }
    if (!video_) {
      display_error_ = SDL_GetError();
      return false;
    }
    // SDL falls back to drivers that show nothing; only asked for, they do.
    const std::string driver = SDL_GetCurrentVideoDriver();
    if ((driver == "offscreen" || driver == "dummy") && !std::getenv("SDL_VIDEODRIVER"))
      display_error_ = "no display";
    return display_error_.empty();
  }

  bool OpenWindow() {
    if (presenter_) return true;
    if (!StartVideo()) Fail("cannot open a window", display_error_);
    // A display that tells its refresh rate gets the accelerated renderer
    // and, when presents wait for its retrace, vsync pacing; so does any
    // display when SDL_RENDER_DRIVER names a renderer. A virtual one (Xvfb
    // tells none), or one without a GPU (where the renderer would draw in
    // software at many times the cost, too slowly for 70 Hz), otherwise gets
    // the CPU scaler and the clock.
    // The window's own surface (the CPU scaler's, and SDL's software
    // renderer's) is the X server's shared memory, not a GL texture.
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
      Fail("cannot open a window", e.what());
    }
    SDL_StartTextInput();
    if (accelerated) Calibrate(hz);
    return true;
  }

  // Vsync paces the refreshes when presents block for about the display's
  // own period (30 to 250 Hz where it tells none); otherwise the clock does.
  void Calibrate(int hz) {
    std::vector<std::int64_t> gaps;
    std::int64_t t = NowNs();
    for (int i = 0; i < kCalibrationPresents; ++i) {
      presenter_->Present();
      const std::int64_t next = NowNs();
      gaps.push_back(next - t);
      t = next;
    }
    std::sort(gaps.begin(), gaps.end());
    const std::int64_t median = gaps[gaps.size() / 2];
    if (hz > 0) {
      const std::int64_t nominal = 1'000'000'000 / hz;
      vsync_ = median > nominal * 3 / 4 && median < nominal * 5 / 4;
    } else {
      vsync_ = median > 1'000'000'000 / 250 && median < 1'000'000'000 / 30;
    }
    presenter_->SetVsync(vsync_);
    if (vsync_) {
      vsync_ns_ = median;
      k_ = std::max<std::int64_t>(1, (1'000'000'000 / median + kRefreshHz / 2) / kRefreshHz);
      last_vsync_ns_ = last_refresh_ns_ = NowNs();
    }
  }

  void PumpEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      switch (event.type) {
        case SDL_QUIT:
          RequestQuit();
          break;
        case SDL_WINDOWEVENT:
          presenter_->Invalidate();
          exposed_ = true;
          break;
        case SDL_MOUSEMOTION:
          presenter_->PointerMoved();
          break;
        case SDL_TEXTINPUT:
          HandleTextInput(event.text.text, options_.pause_keys);
          break;
        case SDL_KEYDOWN:
          switch (HandleKeyDown(event.key, options_.escape_quits, options_.pause_keys)) {
            case KeyAction::kQuit:
              RequestQuit();
              break;
            case KeyAction::kToggleFullscreen:
              presenter_->ToggleFullscreen();
              break;
            case KeyAction::kScreenshot:
              ++screenshots_;
              break;
            case KeyAction::kPause:
              if (paused()) {
                Resume();
              } else {
                Pause();
              }
              break;
            case KeyAction::kNone:
              break;
          }
          break;
        default:
          break;
      }
    }
  }

  // One line on stderr, then the program ends; later refreshes show nothing.
  [[noreturn]] void Fail(std::string_view what, std::string_view why = {}) {
    failed_ = true;
    presenter_.reset();
    Error(what, why);
    throw ProgramExit{1, true};
  }

  WindowOptions options_;
  std::unique_ptr<Presenter> presenter_;
  bool video_ = false;  // SDL's video subsystem is up
  bool video_tried_ = false;
  std::string display_error_;  // why there is no display, or empty
  bool failed_ = false;

  TextPicture text_;  // the text screen as last shown
  bool exposed_ = false;
  int screenshots_ = 0;  // asked for, not yet saved

  std::int64_t refresh_ = 0;  // refreshes since the start, for the blink phase
  std::int64_t last_refresh_ns_ = 0;
  bool vsync_ = false;
  std::int64_t k_ = 1;
  std::int64_t vsync_ns_ = kRefreshNs;  // measured host period
  std::int64_t vsync_count_ = 0;
  std::int64_t last_vsync_ns_ = 0;
};

}  // namespace

std::unique_ptr<Frontend> MakeWindowFrontend(const WindowOptions& options) {
  return std::make_unique<WindowFrontend>(options);
}

}  // namespace machine
