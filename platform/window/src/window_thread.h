// The window's own thread: it alone talks to SDL's video. It shows the
// newest picture the machine published at each retrace of the display (or,
// where presents do not wait for one, each new picture), and turns the
// host's events into keys and actions for the machine's thread.
#pragma once

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "foreign_window.h"
#include "pacing.h"
#include "platform/keys.h"
#include "platform/realtime_frontend.h"
#include "platform/render.h"
#include "platform/window.h"
#include "presenter.h"
#include "screensaver_input.h"

namespace machine {

// The screen at one refresh: what the window shows and a screenshot saves.
struct ScreenFrame : ScreenState {
  std::int64_t number = 0;  // counted from 1
  bool blink_on = true;
};

class WindowThread {
 public:
  WindowThread(const WindowOptions& options, HostClock& clock);
  // Stops the thread; SDL's video is shut when this returns.
  ~WindowThread();
  WindowThread(const WindowThread&) = delete;
  WindowThread& operator=(const WindowThread&) = delete;

  // Starts SDL's video; "" on a display that shows something, else why not.
  std::string StartVideo();
  // Opens the window; "" or why it could not.
  std::string OpenWindow();

  FrameMailbox<ScreenFrame>& frames() { return frames_; }
  // A new picture is in the mailbox.
  void Published();

  // What the window's thread has for the machine at a refresh.
  struct News {
    std::vector<DosKey> keys;
    bool pause = false;
    std::string failure;  // the window cannot go on
    Retraces retraces;    // on the host's clock
  };
  void TakeNews(News& news);
  // Blocks until the window shows the picture numbered so (or a later one),
  // fails, or the host asks to quit; at most for the timeout.
  void WaitShown(std::int64_t number, std::chrono::milliseconds timeout);
  // Blocks while the pause lasts and the host does not ask to quit.
  void WaitWhilePaused();

 private:
  void Run();
  // Under mutex_: the window goes, or the host asked to quit; the machine's
  // waits on this thread end.
  bool QuitAsked() const;
  bool Stopping();
  // Wakes the thread from its wait for events, unless it is closing.
  void Wake();
  // SDL's video on a display that shows something; "" or why not.
  std::string StartVideoHere();
  std::string OpenWindowHere();
  std::string OpenForeignWindow();
  void Loop();
  void Show(bool continuous);
  bool Upload(const ScreenFrame& frame);
  void SaveScreenshot();
  void DisplayChanged();
  void SetPause(bool pause);
  void Quit();
  void Handle(const SDL_Event& event);

  const WindowOptions options_;
  HostClock& clock_;

  // Shared with the machine's thread, under mutex_.
  std::mutex mutex_;
  std::condition_variable changed_;
  bool stop_ = false;
  // Set before the window and SDL's video go: from then on nothing may be
  // sent to SDL's event queue.
  bool closing_ = false;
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
  std::unique_ptr<ForeignWindow> foreign_;  // outlives SDL's window made from it
  std::unique_ptr<Presenter> presenter_;
  ScreensaverInput screensaver_input_;
  RetraceTracker tracker_;
  TextPicture text_;  // the text screen as last shown
  bool redraw_ = false;
  int screenshots_ = 0;  // asked for, not yet saved

  std::thread thread_;  // last: starts when the rest is made
};

}  // namespace machine
