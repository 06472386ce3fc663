/*
 * Shows how far a recording has come on a single terminal line. Update stores the latest figures
 * and passes them to Print, at most once every 100 ms until the files are being finished. Done
 * comes last: it prints the stored figures with the final frame count and ends the line. The
 * fields have no lock, so calls must not overlap.
 */
#include "progress.h"

#include <algorithm>
#include <string>

#include "platform/host_io.h"

namespace capture {
namespace {

constexpr auto kEvery = std::chrono::milliseconds(100);
// Speed is told once the work has gone on this long.
constexpr double kSettleSeconds = 1.0;

}  // namespace

ProgressLine::ProgressLine(std::FILE* out, std::int64_t total_ms)
    : out_(out),
      escapes_(machine::host::EnableEscapeCodes(out)),
      total_ms_(std::max<std::int64_t>(total_ms, 1)) {}

void ProgressLine::Update(const machine::RecorderProgress& progress) {
  // Stored before the time check, so Done has the newest figures even if they were never shown.
  last_ = progress;
  const Clock::time_point now = Clock::now();
  if (now - shown_ < kEvery && !progress.finishing) return;
  shown_ = now;
  Print(progress, false);
}

void ProgressLine::Done(std::int64_t frames) {
  last_.frames = frames;
  Print(last_, true);
}

void ProgressLine::Print(const machine::RecorderProgress& progress, bool done) {
  const double wall_s = std::chrono::duration<double>(Clock::now() - start_).count();
  std::string line;
  double done_s, total_s = 0;
  char text[96];
  if (progress.video_fps > 0) {
    // The video's frames are what takes the time.
    const std::int64_t total = progress.video_total;
    std::snprintf(text, sizeof text, "video frame %lld",
                  static_cast<long long>(progress.video_frames));
    line = text;
    if (total > 0) {
      std::snprintf(text, sizeof text, " of %lld", static_cast<long long>(total));
      line += text;
    }
    // Seconds of video, not of work: 350 frames at 70 a second are 5 s.
    done_s = static_cast<double>(progress.video_frames) / progress.video_fps;
    if (total > 0) total_s = static_cast<double>(total) / progress.video_fps;
  } else {
    done_s = static_cast<double>(progress.ms) / 1000;
    // A run longer than planned raises the total with it, so the line never shows more done than
    // the total.
    total_s = static_cast<double>(std::max(total_ms_, progress.ms)) / 1000;
    std::snprintf(text, sizeof text, "%.1f of %.1f s, %lld frames", done_s, total_s,
                  static_cast<long long>(progress.frames));
    line = text;
  }
  // No estimate before there is one to make.
  const bool settled = done_s > 0 && wall_s >= kSettleSeconds;
  const double speed = settled ? done_s / wall_s : 0;
  if (settled || done) {
    std::snprintf(text, sizeof text, ", %.1fx real time", done_s / std::max(wall_s, 1e-3));
    line += text;
  }
  if (progress.finishing && !done) {
    line += ", completing the files";
  } else if (!done && settled && total_s > 0) {
    // With 30 of 90 s done after 2 s, the speed is 15 and 60 / 15 leaves 4 s. Being settled means
    // the speed is above zero here.
    std::snprintf(text, sizeof text, ", %.0f s left", std::max(0.0, total_s - done_s) / speed);
    line += text;
  }
  // A console without escape codes gets spaces over the rest of the last line.
  const std::string clear =
      escapes_ ? "\x1b[K" : std::string(shown_length_ - std::min(shown_length_, line.size()), ' ');
  // Updated only after clear is built from the old length: 40 characters followed by 32 need 8
  // spaces.
  shown_length_ = line.size();
  std::fprintf(out_, "\r%s%s%s", line.c_str(), clear.c_str(), done ? "\n" : "");
  std::fflush(out_);
}

}  // namespace capture
