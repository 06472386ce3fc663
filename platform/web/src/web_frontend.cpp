// The machine in a browser page. The clock runs with the sound heard (the
// AudioWorklet's position) while the music plays, else with the page's
// clock. Refreshes come at 70 Hz of that clock, the program waiting on
// timers; the page draws the newest picture at each animation frame. With
// display pacing each refresh instead waits for an animation frame. A pause
// of the page stops the clock (the sound stops with it); samples are made
// ahead at every wait.
#include <emscripten.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <vector>

#include "host_calls.h"
#include "platform/frame_checks.h"
#include "platform/local_time.h"
#include "platform/render.h"
#include "platform/web.h"
#include "web_keys.h"

namespace machine {
namespace {

// A clock behind real time by more than this (a hidden tab, a long stall)
// drops the difference instead of hurrying to catch up.
constexpr std::int64_t kMaxBehindNs = 250'000'000;
// Samples queued ahead of the ones the output has taken, and the size of one
// write.
constexpr double kAudioLeadSeconds = 0.5;
constexpr int kAudioChunkFrames = 512;

std::int64_t PageNs() { return static_cast<std::int64_t>(emscripten_get_now() * 1e6); }

class WebFrontend final : public Frontend {
 public:
  explicit WebFrontend(WebPacing pacing) : pacing_(pacing), lines_(web_takes_lines() != 0) {
    start_time_ = LocalTimeOfDay(std::chrono::system_clock::now());
    page_offset_ns_ = -PageNs();
  }

  ~WebFrontend() override { CloseAudio(); }

  std::int64_t NowNs() override {
    const std::int64_t page = PageNs();
    if (web_paused() != 0) return now_ns_;
    const double heard = audio_open_ ? web_audio_heard() : -1;
    std::int64_t t;
    if (heard >= 0) {
      t = audio_opened_ns_ + static_cast<std::int64_t>(heard * 1e9 / format_.rate);
    } else {
      t = page + page_offset_ns_;
      if (t - now_ns_ > kMaxBehindNs) t = now_ns_ + kRefreshNs;
    }
    now_ns_ = std::max(now_ns_, t);
    // The page's clock goes on from here when the sound stops.
    page_offset_ns_ = now_ns_ - page;
    return now_ns_;
  }

  std::int64_t LastRefreshNs() override { return NowNs() / kRefreshNs * kRefreshNs; }

  void WaitNextRefresh(WaitCause cause) override { Refresh(cause == WaitCause::kFrame); }

  void WaitUntil(std::int64_t deadline_ns, WaitCause) override {
    while (!QuitRequested() && (NowNs() / kRefreshNs + 1) * kRefreshNs <= deadline_ns)
      Refresh(false);
    // The rest of a refresh.
    while (!QuitRequested() && Sleep(deadline_ns)) {
    }
  }

  void WaitForKey() override { Refresh(false); }

  TimeOfDay StartTimeOfDay() override { return start_time_; }

  void OpenAudio(const AudioFormat& format, AudioSource source) override {
    CloseAudio();
    if (format.rate <= 0) return;
    format_ = format;
    source_ = std::move(source);
    frame_bytes_ = format.channels * (format.bits / 8);
    chunk_.resize(static_cast<std::size_t>(kAudioChunkFrames * frame_bytes_));
    written_frames_ = 0;
    audio_opened_ns_ = NowNs();
    web_audio_open(format.rate, format.channels, format.bits);
    audio_open_ = true;
    PumpAudio();
  }
  void LockAudio() override { ++locks_; }
  void UnlockAudio() override { --locks_; }
  void CloseAudio() override {
    if (!audio_open_) return;
    NowNs();  // the page's clock takes over from the sound's
    audio_open_ = false;
    source_ = nullptr;
    web_audio_close();
  }

  void Finish() override {
    CloseAudio();
    force_show_ = true;
    Show();
    if (lines_) {
      if (selector_.AtExit()) Line();
      web_check_line(std::string(kChecksumsDone).c_str());
    }
    web_finished();
  }

 private:
  // The next refresh, the screen shown at it.
  void Refresh(bool frame_end) {
    const std::int64_t next = (NowNs() / kRefreshNs + 1) * kRefreshNs;
    if (pacing_ == WebPacing::kDisplay) {
      do {
        AnimationFrame();
      } while (!QuitRequested() && NowNs() < next);
    } else {
      while (!QuitRequested() && Sleep(next)) {
      }
    }
    refresh_ = NowNs() / kRefreshNs;
    Show();
    web_refreshed(static_cast<double>(refresh_));
    if (lines_ && selector_.AtRefresh(frame_end)) Line();
  }

  // One animation frame, with the sound topped up before and after.
  void AnimationFrame() {
    PumpAudio();
    web_wait_frame();
    TakeKeys();
    AfterPause();
    PumpAudio();
  }

  // One timer towards the clock's reaching t (an animation frame while the
  // page is paused); false once it has.
  bool Sleep(std::int64_t t) {
    if (web_paused() != 0) {
      AnimationFrame();
      return true;
    }
    const std::int64_t now = NowNs();
    if (now >= t) return false;
    PumpAudio();
    web_sleep(static_cast<double>(t - now) / 1e6);
    TakeKeys();
    AfterPause();
    return true;
  }

  // Once a pause has ended, the page's clock goes on from where the machine's
  // stopped.
  void AfterPause() {
    const bool paused = web_paused() != 0;
    if (was_paused_ && !paused) page_offset_ns_ = now_ns_ - PageNs();
    was_paused_ = paused;
  }

  void PumpAudio() {
    if (!audio_open_ || locks_ > 0) return;
    const auto wanted =
        static_cast<std::int64_t>(web_audio_due() + kAudioLeadSeconds * format_.rate);
    while (written_frames_ < wanted) {
      source_(chunk_);
      web_audio_write(chunk_.data(), static_cast<int>(chunk_.size()));
      written_frames_ += kAudioChunkFrames;
    }
  }

  void TakeKeys() {
    for (int key; (key = web_next_key()) >= 0;) {
      if (web::QueueKey(key)) RequestQuit();
    }
  }

  // The screen as it stands, when it changed since the last picture.
  void Show() {
    const bool graphics = VideoMode() == kModeGraphics;
    const bool mode_changed = graphics != graphics_shown_;
    graphics_shown_ = graphics;
    if (graphics) {
      const std::uint64_t fingerprint = ScreenFingerprint();
      if (!force_show_ && !mode_changed && fingerprint == fingerprint_) return;
      fingerprint_ = fingerprint;
      ShowGraphics();
    } else {
      if (mode_changed) text_ = TextPicture{};
      ShowText();
    }
    force_show_ = false;
  }

  void ShowGraphics() {
    const Palette palette = ExpandDac(DacState());
    for (int i = 0; i < 256; ++i)
      palette_[i] = palette[i].r | palette[i].g << 8 | palette[i].b << 16 | 0xFF000000u;
    web_present_indexed(GraphicsMemory(), reinterpret_cast<const std::uint8_t*>(palette_.data()),
                        kScreenWidth, kScreenHeight);
  }

  void ShowText() {
    Rows rows =
        text_.Update({TextMemory(), CursorColumn(), CursorRow(), BlinkOn(refresh_)}, VgaFont());
    if (force_show_) rows = {0, kTextPixelHeight};
    if (rows.empty()) return;
    pixels_.resize(std::size_t{kTextPixelWidth} * kTextPixelHeight);
    const std::uint8_t* rgb = text_.picture().rgb.data();
    for (std::size_t i = std::size_t{kTextPixelWidth} * rows.first,
                     end = std::size_t{kTextPixelWidth} * rows.last;
         i < end; ++i)
      pixels_[i] = rgb[i * 3] | rgb[i * 3 + 1] << 8 | rgb[i * 3 + 2] << 16 | 0xFF000000u;
    web_present(reinterpret_cast<const std::uint8_t*>(pixels_.data()), kTextPixelWidth,
                kTextPixelHeight, rows.first, rows.last);
  }

  void Line() {
    web_check_line(ChecksumLine(selector_.frames(), refresh_ * 1000 / kRefreshHz).c_str());
  }

  WebPacing pacing_;
  bool lines_;
  FrameSelector selector_;
  bool was_paused_ = false;
  TimeOfDay start_time_{};
  std::int64_t now_ns_ = 0;
  std::int64_t page_offset_ns_ = 0;
  std::int64_t refresh_ = 0;

  bool audio_open_ = false;
  AudioFormat format_{};
  AudioSource source_;
  int frame_bytes_ = 0;
  int locks_ = 0;
  std::vector<std::uint8_t> chunk_;
  std::int64_t written_frames_ = 0;
  std::int64_t audio_opened_ns_ = 0;

  std::array<std::uint32_t, 256> palette_{};
  std::vector<std::uint32_t> pixels_;
  TextPicture text_;
  std::uint64_t fingerprint_ = 0;
  bool graphics_shown_ = false;
  bool force_show_ = true;
};

}  // namespace

std::unique_ptr<Frontend> MakeWebFrontend(WebPacing pacing) {
  return std::make_unique<WebFrontend>(pacing);
}

}  // namespace machine
