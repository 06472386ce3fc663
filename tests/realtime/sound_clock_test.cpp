// The clock that keeps the music's time, on a virtual host clock against a
// simulated output: it asks for a buffer whenever fewer than a buffer's
// frames wait in it, its answer comes late by a varying amount, it starts
// playing some time after it opened, its clock runs off the host's, and it
// may pause or stop. The machine refreshes at 70 Hz of the clock from the
// music's start on; at each refresh the music heard is compared with the
// refresh's place in the music.
#include "sound_clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/frontend.h"
#include "platform/host_audio.h"
#include "platform/machine.h"

namespace machine {
namespace {

constexpr std::int64_t kMs = 1'000'000;
constexpr std::int64_t kSecond = kSecondNs;
constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max() / 4;
constexpr int kRate = 44100;

struct Case {
  std::string name;
  std::int64_t start_delay;        // from the open to the first frame heard
  double ppm;                      // the output's clock against the host's
  std::int64_t late;               // each answer to a request comes up to this late
  std::int64_t stop_at = kNever;   // the output stops for good
  bool says_stopped = true;        // and the host's audio says so
  std::int64_t pause_at = kNever;  // a pause of a second
};

struct Refresh {
  std::int64_t host;
  std::int64_t machine;
  double offset_ms;  // music heard less the refresh's place in it
};

class Simulation {
 public:
  explicit Simulation(const Case& c)
      : c_(c),
        buffer_(HostAudio::BufferFrames(kRate)),
        rate_(kRate * (1 + c.ppm * 1e-6)),
        clock_(0) {}

  // The output opens at 0, the music starts at 300 ms; the run lasts until
  // host time `end`.
  std::vector<Refresh> Run(std::int64_t end) {
    clock_.Open(kRate, buffer_);
    play_from_ = c_.start_delay;
    ask_at_ = 0;
    std::int64_t host = 0, mark = 300 * kMs, wake = mark;
    std::int64_t next_refresh = -1, n = 0;
    bool paused = false;
    std::vector<Refresh> refreshes;
    while (host < end) {
      host = std::min({wake, ask_at_, c_.pause_at, end});
      if (host == ask_at_) {
        Answer(host);
        continue;
      }
      if (host == c_.pause_at) {
        // The machine pauses between refreshes; the output plays what it
        // holds, then silence; a second later both go on.
        clock_.Pause(host);
        heard_base_ = given_;
        play_from_ = kNever;
        ask_at_ = kNever;
        paused = true;
        c_.pause_at = kNever;
        wake = host + kSecond;
        continue;
      }
      if (paused) {
        clock_.Resume(host);
        // Its buffers full of silence, the output asks at once.
        play_from_ = host + buffer_ * kSecond / kRate;
        ask_at_ = host;
        paused = false;
      }
      if (host == end) break;
      const bool stopped = c_.says_stopped && host >= c_.stop_at;
      const std::int64_t now = clock_.Now(host, stopped);
      if (clock_.TakeStopped()) ++stops_;
      if (next_refresh < 0) {
        clock_.MarkMusic(host);
        mark_pending_ = true;
        next_refresh = now + kRefreshNs;
        n = 1;
      }
      if (now >= next_refresh) {
        const double heard = static_cast<double>(Heard(host) - music_start_) / kRate;
        refreshes.push_back({host, now, (heard - static_cast<double>(n) / kRefreshHz) * 1000});
        ++n;
        next_refresh += kRefreshNs;
      }
      // Sleeps the time left on the clock, as the frontend does.
      const std::int64_t left = next_refresh - clock_.Now(host, stopped);
      wake =
          host + std::max<std::int64_t>(clock_.holding() ? std::min(left, 2 * kMs) : left, 100'000);
    }
    return refreshes;
  }

  int stops() const { return stops_; }

 private:
  // The frames heard by host time t.
  std::int64_t Heard(std::int64_t t) const {
    if (t <= play_from_) return heard_base_;
    return std::min(given_, heard_base_ + static_cast<std::int64_t>(
                                              static_cast<double>(t - play_from_) * rate_ / 1e9));
  }

  // The output's request, answered at t.
  void Answer(std::int64_t t) {
    if (t >= c_.stop_at) {
      heard_base_ = Heard(c_.stop_at);
      play_from_ = kNever;
      ask_at_ = kNever;
      return;
    }
    if (mark_pending_) {
      music_start_ = given_;
      mark_pending_ = false;
    }
    clock_.Asked(t, buffer_);
    given_ += buffer_;
    // The next request: when fewer than a buffer wait, once it plays.
    const std::int64_t frames_until = given_ - buffer_ - heard_base_;
    std::int64_t due = play_from_ == kNever
                           ? kNever
                           : play_from_ +
                                 static_cast<std::int64_t>(
                                     std::ceil(static_cast<double>(frames_until) / rate_ * 1e9)) +
                                 1;
    if (frames_until < 0) due = t;
    seed_ = seed_ * 6364136223846793005u + 1442695040888963407u;
    const std::int64_t late =
        c_.late > 0 ? static_cast<std::int64_t>((seed_ >> 33) % static_cast<std::uint64_t>(c_.late))
                    : 0;
    ask_at_ = due == kNever ? kNever : std::max(due, t) + late;
  }

  Case c_;
  std::int64_t buffer_;
  double rate_;
  SoundClock clock_;
  std::int64_t given_ = 0;
  std::int64_t heard_base_ = 0;  // frames heard before play_from_
  std::int64_t play_from_ = 0;   // host time the output plays on from heard_base_
  std::int64_t ask_at_ = 0;
  bool mark_pending_ = false;
  std::int64_t music_start_ = 0;
  std::uint64_t seed_ = 2027;
  int stops_ = 0;
};

double MostOffset(const std::vector<Refresh>& refreshes, std::int64_t from, std::int64_t to) {
  double most = 0;
  for (const Refresh& r : refreshes)
    if (r.host >= from && r.host < to) most = std::max(most, std::abs(r.offset_ms));
  return most;
}

TEST(SoundClockTest, RefreshesKeepToTheMusicHeardWhateverTheOutputsStartAndClock) {
  const Case cases[] = {
      {"at once", 0, 0, 0},
      {"2 s late", 2 * kSecond, 0, 0},
      {"500 ppm fast", 0, 500, 0},
      {"500 ppm slow, 2 s late", 2 * kSecond, -500, 0},
      {"answers up to 30 ms late", 0, 300, 30 * kMs},
      {"late answers, a slow clock and a late start", 2 * kSecond, -500, 30 * kMs},
  };
  const std::int64_t show = 110 * kSecond;
  for (const Case& c : cases) {
    Simulation run(c);
    const std::vector<Refresh> refreshes = run.Run(show);
    ASSERT_GT(refreshes.size(), 7000u) << c.name;
    // The first picture comes with its music, and no offset grows: within
    // a millisecond, or what the earliest of the late answers leaves.
    const double bound = c.late > 0 ? 10 : 1;
    EXPECT_LE(std::abs(refreshes.front().offset_ms), bound) << c.name;
    EXPECT_LE(MostOffset(refreshes, 0, show), bound) << c.name;
    // Evenly: no refresh more than 10 % early or late against the next.
    for (std::size_t i = 1; i < refreshes.size(); ++i) {
      const std::int64_t gap = refreshes[i].host - refreshes[i - 1].host;
      ASSERT_NEAR(static_cast<double>(gap), kRefreshNs, (c.late > 0 ? 0.5 : 0.1) * kRefreshNs)
          << c.name << ", refresh " << i;
    }
    EXPECT_EQ(run.stops(), 0) << c.name;
  }
}

TEST(SoundClockTest, AnOutputThatNeverStartsIsWaitedForAFewSecondsThenCaughtUpWith) {
  Simulation run({"5 s late", 5 * kSecond, 0, 0});
  const std::vector<Refresh> refreshes = run.Run(20 * kSecond);
  ASSERT_FALSE(refreshes.empty());
  // Held three seconds from the music's start at 300 ms, then the host's
  // clock; once the music is heard the clock waits for it.
  EXPECT_NEAR(static_cast<double>(refreshes.front().host), 3.3e9 + kRefreshNs, 2e6);
  EXPECT_LE(MostOffset(refreshes, 6 * kSecond, 20 * kSecond), 5);
}

TEST(SoundClockTest, APauseKeepsTheOffset) {
  Simulation run({"paused", 0, 200, 10 * kMs, kNever, true, 4 * kSecond});
  const std::vector<Refresh> refreshes = run.Run(12 * kSecond);
  // The music held with the picture; after the output's buffers of silence
  // it goes on with it.
  EXPECT_LE(MostOffset(refreshes, 0, 4 * kSecond), 5);
  EXPECT_LE(MostOffset(refreshes, 5200 * kMs, 12 * kSecond), 5);
}

TEST(SoundClockTest, AnOutputThatStopsLeavesTheClockGoingOnFromTheMusicWithoutAJump) {
  for (const bool says : {true, false}) {
    const std::string name = says ? "the output says it stopped" : "the output falls silent";
    Simulation run({name, 0, 400, 5 * kMs, 5 * kSecond, says});
    const std::vector<Refresh> refreshes = run.Run(10 * kSecond);
    EXPECT_EQ(run.stops(), 1) << name;
    EXPECT_LE(MostOffset(refreshes, 0, 5 * kSecond), 5) << name;
    // Refreshes go on evenly through the stop, on the host's clock.
    for (std::size_t i = 1; i < refreshes.size(); ++i) {
      const std::int64_t gap = refreshes[i].host - refreshes[i - 1].host;
      ASSERT_NEAR(static_cast<double>(gap), kRefreshNs, 0.1 * kRefreshNs) << name << ", " << i;
    }
    const Refresh& last = refreshes.back();
    const Refresh& at_stop = *std::find_if(refreshes.begin(), refreshes.end(),
                                           [](const Refresh& r) { return r.host >= 6 * kSecond; });
    EXPECT_NEAR(static_cast<double>(last.machine - at_stop.machine),
                static_cast<double>(last.host - at_stop.host), 1e6)
        << name;
  }
}

}  // namespace
}  // namespace machine
