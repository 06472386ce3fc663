/*
 * Turns the output's requests for frames into the time of the music heard. Asked adds up the
 * frames given and, once the buffers are filled, derives from a request when frame 0 was heard.
 * MusicAt takes the earliest of these times and counts from the music's first frame.
 */
#include "output_position.h"

#include <algorithm>
#include <cmath>

#include "platform/frontend.h"

namespace machine {
namespace {

// The readings whose earliest counts.
constexpr std::int64_t kReadingsNs = 500'000'000;

}  // namespace

void OutputPosition::Start(int rate, std::int64_t latency) {
  std::lock_guard lock(mutex_);
  rate_ = rate;
  latency_ = latency;
  given_ = 0;
  skip_until_ = latency;
  mark_pending_ = false;
  music_start_.reset();
  readings_.clear();
  last_request_ = -1;
}

void OutputPosition::Asked(std::int64_t t, std::int64_t frames) {
  std::lock_guard lock(mutex_);
  // Comes before given_ grows, so that the music starts with this request's first frame.
  if (mark_pending_) {
    music_start_ = given_;
    mark_pending_ = false;
  }
  last_request_ = t;
  if (rate_ > 0 && given_ >= skip_until_) {
    // Frame given_ - latency_ is heard now.
    const double heard = static_cast<double>(given_ - latency_);
    // At rate 1000 and latency 100, a request at 2 s after 600 frames puts frame 500 in the ear,
    // so frame 0 was heard at 1.5 s.
    readings_.push_back(
        {t, static_cast<double>(t) - heard * static_cast<double>(kSecondNs) / rate_});
    while (readings_.front().at < t - kReadingsNs) readings_.pop_front();
  }
  given_ += frames;
}

void OutputPosition::MarkMusic() {
  std::lock_guard lock(mutex_);
  mark_pending_ = true;
  music_start_.reset();
}

void OutputPosition::Resumed(std::int64_t t) {
  std::lock_guard lock(mutex_);
  // A pause moves frame 0's time later; as the earliest reading wins, an old one would put the
  // music too far on.
  readings_.clear();
  skip_until_ = given_;
  last_request_ = t;
}

std::optional<std::int64_t> OutputPosition::MusicAt(std::int64_t t) const {
  std::lock_guard lock(mutex_);
  if (!music_start_ || readings_.empty()) return std::nullopt;
  const double zero =
      std::min_element(readings_.begin(), readings_.end(), [](const Reading& a, const Reading& b) {
        return a.zero_heard < b.zero_heard;
      })->zero_heard;
  const double start =
      zero + static_cast<double>(*music_start_) * static_cast<double>(kSecondNs) / rate_;
  return std::llround(static_cast<double>(t) - start);
}

std::int64_t OutputPosition::last_request() const {
  std::lock_guard lock(mutex_);
  return last_request_;
}

}  // namespace machine
