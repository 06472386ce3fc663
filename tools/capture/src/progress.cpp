#include "progress.h"

#include <algorithm>

namespace capture {
namespace {

constexpr auto kEvery = std::chrono::milliseconds(100);

}  // namespace

ProgressLine::ProgressLine(std::FILE* out, std::int64_t total_ms)
    : out_(out), total_ms_(std::max<std::int64_t>(total_ms, 1)) {}

void ProgressLine::Update(const machine::RecorderProgress& progress) {
  last_ = progress;
  const Clock::time_point now = Clock::now();
  if (now - shown_ < kEvery && !progress.finishing) return;
  shown_ = now;
  Print(progress, "");
}

void ProgressLine::Done(std::int64_t frames) {
  last_.frames = frames;
  Print(last_, "\n");
}

void ProgressLine::Print(const machine::RecorderProgress& progress, const char* end) {
  const double wall_s = std::chrono::duration<double>(Clock::now() - start_).count();
  const double done_s = static_cast<double>(progress.ms) / 1000;
  const double total_s = static_cast<double>(std::max(total_ms_, progress.ms)) / 1000;
  const double speed = wall_s > 0 ? done_s / wall_s : 0;
  char left[32] = "";
  if (progress.finishing && *end == '\0')
    std::snprintf(left, sizeof left, ", completing the files");
  else if (*end == '\0' && speed > 0)
    std::snprintf(left, sizeof left, ", %.0f s left", (total_s - done_s) / speed);
  std::fprintf(out_, "\r%.1f of %.1f s, %lld frames, %.1fx real time%s\x1b[K%s", done_s, total_s,
               static_cast<long long>(progress.frames), speed, left, end);
  std::fflush(out_);
}

}  // namespace capture
