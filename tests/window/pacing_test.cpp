// The window's pacing on a simulated display, on a virtual clock: the
// machine's thread refreshes when the RefreshClock says and hands each
// picture over in a FrameMailbox; the presenting thread presents when the
// RetraceTracker says, and a present waits for the display's next retrace
// (or, on a display that does not wait, returns at once). Both threads wake
// a little late, by amounts drawn from a fixed sequence.
#include "pacing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace machine {
namespace {

constexpr std::int64_t kMs = 1'000'000;
constexpr std::int64_t kSecond = 1000 * kMs;
// The machine takes this long to fill a picture: the presenting thread
// often takes one meanwhile.
constexpr std::int64_t kFillNs = kMs;
constexpr std::int64_t kDrawNs = kMs / 2;  // the presenting thread's work before a present

// A picture whose two halves are written apart, with its refresh's number.
struct Frame {
  std::int64_t half[2] = {-1, -1};
};

// From `from` on, the display waits for retraces at hz (0: presents do not
// wait).
struct Phase {
  std::int64_t from;
  double hz;
};

class Simulation {
 public:
  Simulation(std::vector<Phase> display, Pacing pacing, bool told_of_changes)
      : display_(std::move(display)), clock_(pacing), told_(told_of_changes) {}

  void Run(std::int64_t end) {
    machine_at_ = clock_.Next(0);
    while (std::min(machine_at_, host_at_) <= end) {
      if (machine_at_ <= host_at_) {
        MachineStep();
      } else {
        HostStep();
      }
    }
  }

  // Refreshes begun before t.
  int RefreshesBefore(std::int64_t t) const {
    return static_cast<int>(
        std::count_if(refreshes_.begin(), refreshes_.end(), [t](std::int64_t r) { return r < t; }));
  }
  // How many retraces in [from, to) showed each frame (on a display that
  // does not wait: how many presents), but the first and last frame, which
  // the span may cut.
  std::vector<int> TimesShown(std::int64_t from, std::int64_t to) const {
    std::map<std::int64_t, int> counts;
    for (const auto& [time, frame] : shown_)
      if (time >= from && time < to && frame >= 0) ++counts[frame];
    std::vector<int> times;
    if (counts.empty()) return times;
    for (std::int64_t f = counts.begin()->first + 1; f < counts.rbegin()->first; ++f)
      times.push_back(counts.count(f) ? counts[f] : 0);
    return times;
  }
  int PresentsBetween(std::int64_t from, std::int64_t to) const {
    return static_cast<int>(std::count_if(presents_.begin(), presents_.end(),
                                          [&](std::int64_t t) { return t >= from && t < to; }));
  }
  const std::vector<std::string>& faults() const { return faults_; }

 private:
  const Phase& PhaseAt(std::int64_t t) const {
    const Phase* phase = &display_.front();
    for (const Phase& p : display_)
      if (p.from <= t) phase = &p;
    return *phase;
  }
  // The first retrace after t; 0 when presents do not wait there.
  std::int64_t RetraceAfter(std::int64_t t) const {
    const Phase& phase = PhaseAt(t);
    if (phase.hz <= 0) return 0;
    const double period = 1e9 / phase.hz;
    const double offset = 0.37 * kMs;  // retraces fall anywhere against the clock
    const double m = std::floor((static_cast<double>(t - phase.from) - offset) / period) + 1;
    return phase.from + std::llround(offset + m * period);
  }
  std::int64_t Late(std::int64_t lo, std::int64_t hi) {
    seed_ = seed_ * 6364136223846793005u + 1442695040888963407u;
    return lo + static_cast<std::int64_t>((seed_ >> 33) % static_cast<std::uint64_t>(hi - lo));
  }

  void MachineStep() {
    const std::int64_t t = machine_at_;
    Frame& frame = mailbox_.back();
    if (!filling_) {
      // A refresh begins (the clock's time, a little late).
      refreshes_.push_back(scheduled_);
      clock_.Began(t);
      frame.half[0] = next_frame_;
      filling_ = true;
      machine_at_ = t + kFillNs;
      return;
    }
    frame.half[1] = next_frame_++;
    mailbox_.Publish();
    filling_ = false;
    if (host_sleeps_) host_at_ = std::min(host_at_, t + Late(20'000, 100'000));
    clock_.Follow(tracker_.retraces());
    scheduled_ = clock_.Next(t);
    machine_at_ = scheduled_ + Late(20'000, 150'000);
  }

  void HostStep() {
    const std::int64_t h = host_at_;
    const Phase& phase = PhaseAt(h);
    if (told_ && &phase != phase_) tracker_.Restart();
    phase_ = &phase;
    host_sleeps_ = false;
    if (!tracker_.Continuous(h) && !mailbox_.fresh()) {
      // Nothing to present until a new picture or the next trial.
      host_sleeps_ = true;
      host_at_ = tracker_.trial_at();
      return;
    }
    if (const Frame* taken = mailbox_.Take()) {
      if (taken->half[0] != taken->half[1])
        faults_.push_back("torn picture at " + std::to_string(h));
      if (taken->half[1] < showing_) faults_.push_back("an older picture at " + std::to_string(h));
      showing_ = taken->half[1];
    }
    const std::int64_t retrace = RetraceAfter(h + kDrawNs);
    const std::int64_t returned =
        (retrace ? retrace : h + kDrawNs) + Late(50'000, retrace ? 300'000 : 100'000);
    presents_.push_back(returned);
    shown_.push_back({retrace ? retrace : returned, showing_});
    tracker_.Presented(returned);
    host_at_ = returned;
  }

  std::vector<Phase> display_;
  RefreshClock clock_;
  RetraceTracker tracker_;
  FrameMailbox<Frame> mailbox_;
  bool told_;
  const Phase* phase_ = nullptr;
  std::uint64_t seed_ = 12345;

  std::int64_t machine_at_ = 0, scheduled_ = 0, host_at_ = 0;
  bool filling_ = false, host_sleeps_ = false;
  std::int64_t next_frame_ = 0, showing_ = -1;

  std::vector<std::int64_t> refreshes_, presents_;
  std::vector<std::pair<std::int64_t, std::int64_t>> shown_;  // retrace, frame
  std::vector<std::string> faults_;
};

// Every frame is shown the same number of retraces, or one less, and no
// span of frames has more or fewer than its share by more than one.
void ExpectEven(const std::vector<int>& times, double share, const std::string& name) {
  ASSERT_GT(times.size(), 100u) << name;
  const int low = static_cast<int>(std::floor(share)), high = static_cast<int>(std::ceil(share));
  for (std::size_t i = 0; i < times.size(); ++i)
    ASSERT_TRUE(times[i] == low || times[i] == high)
        << name << ": frame " << i << " shown " << times[i] << " times";
  for (const std::size_t span : {7u, 14u, 70u}) {
    for (std::size_t i = 0; i + span <= times.size(); ++i) {
      int sum = 0;
      for (std::size_t j = i; j < i + span; ++j) sum += times[j];
      ASSERT_LE(std::abs(sum - share * static_cast<double>(span)), 1.5)
          << name << ": frames " << i << " to " << i + span << " shown " << sum << " times";
    }
  }
}

TEST(PacingTest, SeventyHertzOfTheClockWhateverTheDisplay) {
  // None of these is within 1 % of a multiple of 70 Hz. Where a display
  // reports one rate and waits at another, only the waits count: the rate
  // given here.
  const double rates[] = {50, 60, 75, 100, 120, 144, 165, 240};
  for (const double hz : rates) {
    const std::string name = std::to_string(static_cast<int>(hz)) + " Hz";
    Simulation run({{0, hz}}, Pacing::kClock, false);
    run.Run(11 * kSecond);
    EXPECT_EQ(run.RefreshesBefore(10 * kSecond), 700) << name;
    // Each frame at as many retraces as its share, evenly: at 60 Hz six
    // pictures of seven.
    ExpectEven(run.TimesShown(kSecond, 10 * kSecond), hz / 70, name);
    EXPECT_EQ(run.faults(), std::vector<std::string>{}) << name;
  }
}

TEST(PacingTest, ADisplayNearAMultipleOfSeventyHertzShowsEveryFrameAlike) {
  struct Case {
    double hz;
    int times;  // each frame is shown
  };
  for (const Case c : {Case{70, 1}, Case{69.4, 1}, Case{70.65, 1}, Case{139.0, 2}, Case{141.3, 2},
                       Case{210, 3}, Case{208.2, 3}}) {
    const std::string name = std::to_string(c.hz) + " Hz";
    Simulation run({{0, c.hz}}, Pacing::kClock, false);
    run.Run(11 * kSecond);
    // The machine follows the display: 10 s of it are as many retraces.
    EXPECT_NEAR(run.RefreshesBefore(10 * kSecond), 10 * c.hz / c.times, 2) << name;
    const std::vector<int> times = run.TimesShown(kSecond, 10 * kSecond);
    ASSERT_GT(times.size(), 600u) << name;
    EXPECT_EQ(std::count(times.begin(), times.end(), c.times),
              static_cast<std::ptrdiff_t>(times.size()))
        << name;
    EXPECT_EQ(run.faults(), std::vector<std::string>{}) << name;
  }
}

TEST(PacingTest, PacedByTheDisplayOneFrameEveryKRetraces) {
  struct Case {
    double hz;
    int k;
  };
  for (const Case c : {Case{60, 1}, Case{75, 1}, Case{144, 2}, Case{165, 2}, Case{240, 3}}) {
    const std::string name = std::to_string(static_cast<int>(c.hz)) + " Hz";
    Simulation run({{0, c.hz}}, Pacing::kDisplay, false);
    run.Run(11 * kSecond);
    EXPECT_NEAR(run.RefreshesBefore(10 * kSecond), 10 * c.hz / c.k, 2) << name;
    const std::vector<int> times = run.TimesShown(kSecond, 10 * kSecond);
    ASSERT_GT(times.size(), 500u) << name;
    EXPECT_EQ(std::count(times.begin(), times.end(), c.k),
              static_cast<std::ptrdiff_t>(times.size()))
        << name;
    EXPECT_EQ(run.faults(), std::vector<std::string>{}) << name;
  }
}

TEST(PacingTest, PresentsThatStopOrStartWaitingAreNoticed) {
  struct Case {
    const char* name;
    std::vector<Phase> display;
    bool told;  // the frontend hears of the change (another display, a mode)
  };
  const Case cases[] = {
      {"never waits", {{0, 0}}, false},
      {"60 Hz, then no waits, then 60 Hz", {{0, 60}, {4 * kSecond, 0}, {7 * kSecond, 60}}, false},
      {"70 Hz, then no waits", {{0, 70}, {5 * kSecond, 0}}, false},
      {"60 Hz, then 140 Hz unannounced", {{0, 60}, {5 * kSecond, 140}}, false},
      {"144 Hz, then another display at 70 Hz", {{0, 144}, {5 * kSecond, 70}}, true},
  };
  for (const Case& c : cases) {
    Simulation run(c.display, Pacing::kClock, c.told);
    run.Run(11 * kSecond);
    // The 70 Hz clock throughout but where a display near 70 Hz leads.
    const bool leads = c.display.back().hz == 70 || c.display.back().hz == 140;
    EXPECT_NEAR(run.RefreshesBefore(4 * kSecond), 280, 1) << c.name;
    EXPECT_NEAR(run.RefreshesBefore(10 * kSecond), 700, 1) << c.name;
    EXPECT_EQ(run.faults(), std::vector<std::string>{}) << c.name;
    // Where presents do not wait, one a new picture and a few trials: no
    // presents as fast as they return.
    for (const Phase& p : c.display) {
      if (p.hz != 0) continue;
      const std::int64_t from = p.from + kSecond,
                         to = std::min<std::int64_t>(p.from + 3 * kSecond, 10 * kSecond);
      EXPECT_LE(run.PresentsBetween(from, to), 2 * (70 + 10)) << c.name;
      const std::vector<int> times = run.TimesShown(from, to);
      EXPECT_EQ(std::count(times.begin(), times.end(), 0), 0) << c.name << ": a frame not shown";
    }
    // Retraces found again within two seconds of the last change.
    const Phase& last = c.display.back();
    if (last.hz != 0) {
      const std::vector<int> times = run.TimesShown(last.from + 2 * kSecond, 11 * kSecond);
      if (leads) {
        const int k = static_cast<int>(std::lround(last.hz / 70));
        EXPECT_EQ(std::count(times.begin(), times.end(), k),
                  static_cast<std::ptrdiff_t>(times.size()))
            << c.name;
      } else {
        ExpectEven(times, last.hz / 70, c.name);
      }
    }
  }
}

TEST(PacingTest, AMachineLateForItsRefreshesCatchesUpWhenPacedByTheClock) {
  constexpr std::int64_t kRefresh = kSecond / 70;
  // The machine had refresh 1 and asks for the next one this much later.
  auto next_after = [](Pacing pacing, std::int64_t late) {
    RefreshClock clock(pacing);
    clock.Began(kRefresh);
    return clock.Next(kRefresh + late);
  };
  // A frame late: refresh 2 at once, though its time has passed.
  EXPECT_EQ(next_after(Pacing::kClock, 40 * kMs), 2 * kRefresh);
  // Over a second late: the refreshes of all but the last second left out.
  const std::int64_t stalled = next_after(Pacing::kClock, 2 * kSecond);
  EXPECT_GT(stalled, kRefresh + kSecond);
  EXPECT_LE(stalled, kRefresh + kSecond + kRefresh);
  // Paced by the display (no retraces known: the 70 Hz slots), a late
  // refresh is left out.
  EXPECT_EQ(next_after(Pacing::kDisplay, 40 * kMs), 4 * kRefresh);
}

TEST(PacingTest, AClockThatKeepsTheMusicsTimeFollowsNoDisplaysRate) {
  const Retraces seventy{true, kSecond / 70 + 20'000, 0, 0};
  for (const bool music : {false, true}) {
    RefreshClock clock(Pacing::kClock);
    clock.Follow(seventy, music);
    EXPECT_EQ(clock.divisor(), music ? 0 : 1) << music;
  }
}

}  // namespace
}  // namespace machine
