#include "pacing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace machine {
namespace {

// Gaps between back-to-back presents that a trial looks at.
constexpr std::size_t kTrialGaps = 8;
// Gaps that can be a display's retraces; shorter ones are presents that do
// not wait.
constexpr std::int64_t kShortestRetrace = kSecondNs / 300;
constexpr std::int64_t kLongestRetrace = kSecondNs / 24;
// Presenting for new pictures only, how often to try whether presents wait.
constexpr std::int64_t kTrialEveryNs = kSecondNs;
// Retraces the period and phase are fitted to.
constexpr std::size_t kFitSamples = 64;
// Returns in a row this far from every predicted retrace: the display is
// not what it was.
constexpr int kMissesToRestart = 8;
// Paced by the clock, a machine behind its refreshes by more than this
// leaves them out.
constexpr std::int64_t kMostBehindNs = kSecondNs;

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

std::int64_t Median(std::vector<std::int64_t> values) {
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

}  // namespace

void RetraceTracker::Restart() {
  state_ = State::kTrial;
  last_return_ = -1;
  gaps_.clear();
  samples_.clear();
  misses_ = 0;
  retraces_ = {};
}

bool RetraceTracker::Continuous(std::int64_t now) {
  if (!can_wait_) return false;
  if (state_ == State::kPictures && now >= trial_at_) Restart();
  return state_ != State::kPictures;
}

void RetraceTracker::Presented(std::int64_t returned) {
  if (!can_wait_ || state_ == State::kPictures) return;
  const std::int64_t gap = last_return_ < 0 ? -1 : returned - last_return_;
  last_return_ = returned;
  if (gap < 0) return;
  gaps_.push_back(gap);
  if (state_ == State::kTrial) {
    if (gaps_.size() == kTrialGaps) Decide(returned);
    return;
  }
  // Following the retraces: presents that stop waiting end it.
  if (gaps_.size() > kTrialGaps) gaps_.erase(gaps_.begin());
  if (gaps_.size() == kTrialGaps && Median(gaps_) < kShortestRetrace) {
    state_ = State::kPictures;
    trial_at_ = returned + kTrialEveryNs;
    retraces_.known = false;
    return;
  }
  const std::int64_t period = retraces_.period;
  const std::int64_t passed = std::max<std::int64_t>(
      1,
      std::llround(static_cast<double>(returned - retraces_.time) / static_cast<double>(period)));
  const std::int64_t index = retraces_.index + passed;
  if (std::abs(returned - retraces_.At(index)) > period / 4) {
    // Late (the thread was held up), or the display changed.
    if (++misses_ >= kMissesToRestart) Restart();
    return;
  }
  misses_ = 0;
  samples_.push_back({index, returned});
  if (samples_.size() > kFitSamples) samples_.erase(samples_.begin());
  Fit();
}

// Presents that wait come one a retrace, evenly; others as fast as the
// thread makes them, or at a renderer's own uneven pace.
void RetraceTracker::Decide(std::int64_t now) {
  const std::int64_t median = Median(gaps_);
  const auto near = std::count_if(gaps_.begin(), gaps_.end(), [median](std::int64_t gap) {
    return std::abs(gap - median) <= median / 5;
  });
  gaps_.clear();
  if (median < kShortestRetrace || median > kLongestRetrace ||
      near < static_cast<std::ptrdiff_t>(kTrialGaps * 3 / 4)) {
    state_ = State::kPictures;
    trial_at_ = now + kTrialEveryNs;
    return;
  }
  state_ = State::kVsync;
  retraces_ = {true, median, now, 0};
  samples_ = {{0, now}};
}

// A straight line through the retraces seen: the period, and the phase at
// the latest.
void RetraceTracker::Fit() {
  const Sample& first = samples_.front();
  const Sample& last = samples_.back();
  retraces_.index = last.index;
  retraces_.time = last.time;
  if (samples_.size() < 2) return;
  const double n = static_cast<double>(samples_.size());
  double sx = 0, sy = 0;
  for (const Sample& s : samples_) {
    sx += static_cast<double>(s.index - first.index);
    sy += static_cast<double>(s.time - first.time);
  }
  const double mx = sx / n, my = sy / n;
  double sxx = 0, sxy = 0;
  for (const Sample& s : samples_) {
    const double dx = static_cast<double>(s.index - first.index) - mx;
    sxx += dx * dx;
    sxy += dx * (static_cast<double>(s.time - first.time) - my);
  }
  if (sxx <= 0) return;
  const double slope = sxy / sxx;
  const auto period = std::llround(slope);
  if (period < kShortestRetrace || period > kLongestRetrace) return Restart();
  retraces_.period = period;
  retraces_.time =
      first.time + std::llround(my + slope * (static_cast<double>(last.index - first.index) - mx));
}

void RefreshClock::Follow(const Retraces& retraces, bool keeps_music_time) {
  retraces_ = retraces;
  if (!retraces.known || retraces.period <= 0) {
    divisor_ = 0;
    return;
  }
  const double rate = static_cast<double>(kSecondNs) / static_cast<double>(retraces.period);
  const int k = static_cast<int>(std::lround(rate / kRefreshHz));
  if (pacing_ == Pacing::kDisplay) {
    divisor_ = std::max(1, k);
    return;
  }
  if (k < 1 || keeps_music_time) {
    divisor_ = 0;
    return;
  }
  const double off = std::abs(rate / (k * kRefreshHz) - 1);
  divisor_ = off <= (divisor_ == k ? kUnlockTolerance : kLockTolerance) ? k : 0;
}

std::int64_t RefreshClock::Next(std::int64_t t) const {
  const std::int64_t k = divisor_;
  const std::int64_t spacing = k ? k * retraces_.period : kRefreshNs;
  const bool catch_up = began_ && pacing_ == Pacing::kClock;
  const std::int64_t after =
      std::max(catch_up ? std::max(t - kMostBehindNs, last_) : t, last_ + spacing / 2);
  if (!k) return (FloorDiv(after, kRefreshNs) + 1) * kRefreshNs;
  const std::int64_t base = retraces_.index;
  const std::int64_t n = base + FloorDiv(after - Slot(base), retraces_.period) + 1;
  return Slot(-FloorDiv(-n, k) * k);  // the first slot from n on that is a refresh
}

std::int64_t RefreshClock::Last(std::int64_t t) const {
  const std::int64_t k = divisor_;
  std::int64_t last = 0;
  if (!k) {
    last = FloorDiv(t, kRefreshNs) * kRefreshNs;
  } else {
    const std::int64_t base = retraces_.index;
    const std::int64_t n = base + FloorDiv(t - Slot(base), retraces_.period);
    last = Slot(FloorDiv(n, k) * k);
  }
  return last_ <= t ? std::max(last, last_) : last;
}

}  // namespace machine
