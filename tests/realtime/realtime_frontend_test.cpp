/*
 * Checks how the real-time frontend turns host time into a time of day, runs and pauses its clock,
 * and passes audio on. The clock test uses a fake host clock, so nanoseconds can be compared
 * exactly. The audio tests run in real time and first measure how long three calls take, so that
 * they need not assume a buffer length.
 */
#include "platform/realtime_frontend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <span>
#include <string>
#include <thread>

#include "support/wait.h"

namespace machine {
namespace {

using namespace std::chrono_literals;
using std::chrono::system_clock;

// The local zone for the length of a test.
class ZoneOverride {
 public:
  explicit ZoneOverride(const char* zone) {
    // Copied into a string before setenv, which may invalidate the pointer getenv returned.
    if (const char* tz = std::getenv("TZ")) saved_ = tz;
    setenv("TZ", zone, 1);
    // Makes the C library take up the new zone.
    tzset();
  }
  ~ZoneOverride() {
    if (saved_) {
      setenv("TZ", saved_->c_str(), 1);
    } else {
      // A variable that was not set must be removed again, since an empty TZ does not mean the
      // same as none.
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  std::optional<std::string> saved_;
};

TEST(LocalTimeOfDayTest, HoursToHundredthsInTheLocalZone) {
  struct Case {
    const char* zone;
    system_clock::duration since_epoch;
    TimeOfDay expected;
  };
  // Hundredths are cut off, not rounded: 375 ms gives 37 and 9 ms gives 0. Whole days drop out.
  // The sign in a POSIX zone counts westward, so "UTC-2" is ahead of UTC.
  const Case cases[] = {
      {"UTC", 0s, {0, 0, 0, 0}},
      {"UTC", 13h + 45min + 7s + 375ms, {13, 45, 7, 37}},
      {"UTC", 24h * 20000 + 23h + 59min + 59s + 999ms, {23, 59, 59, 99}},
      {"UTC", 9ms, {0, 0, 0, 0}},
      {"UTC-2", 23h + 30min + 10ms, {1, 30, 0, 1}},  // two hours east: the next day
  };
  for (const Case& c : cases) {
    ZoneOverride zone(c.zone);
    const TimeOfDay t = LocalTimeOfDay(system_clock::time_point(c.since_epoch));
    EXPECT_EQ((std::array{t.hours, t.minutes, t.seconds, t.hundredths}),
              (std::array{c.expected.hours, c.expected.minutes, c.expected.seconds,
                          c.expected.hundredths}))
        << c.zone << " " << c.since_epoch.count();
  }
}

// A host clock that moves only when slept on or told to.
class FakeClock final : public HostClock {
 public:
  std::int64_t NowNs() override { return now_; }
  // A deadline already past leaves the clock where it is, so time never runs backwards.
  void SleepUntil(std::int64_t t_ns) override { now_ = std::max(now_, t_ns); }
  void Advance(std::int64_t ns) { now_ += ns; }

 private:
  // Not zero, so a frontend that forgot to subtract its starting time would be caught.
  std::int64_t now_ = 5'000'000'000;
};

// Fills in just enough overrides to create a frontend, and makes the base class's pause, resume
// and clock offset callable from the tests.
class Bare final : public RealtimeFrontend {
 public:
  explicit Bare(HostClock& clock = HostClock::Steady()) : RealtimeFrontend(clock) {}
  std::int64_t LastRefreshNs() override { return 0; }
  void WaitNextRefresh(WaitCause) override {}
  void WaitUntil(std::int64_t deadline_ns, WaitCause) override { SleepUntil(deadline_ns); }
  void WaitForKey() override {}
  using RealtimeFrontend::ClockOffsetNs;
  using RealtimeFrontend::Pause;
  using RealtimeFrontend::Resume;
};

// One number to compare by: 01:30:00.01 gives 540001.
std::int64_t HundredthsOfDay(const TimeOfDay& t) {
  return ((t.hours * 60 + t.minutes) * 60 + t.seconds) * 100 + t.hundredths;
}

TEST(RealtimeFrontendTest, StartsAtTheHostsTimeOfDay) {
  const std::int64_t before = HundredthsOfDay(LocalTimeOfDay(system_clock::now()));
  Bare frontend;
  const std::int64_t after = HundredthsOfDay(LocalTimeOfDay(system_clock::now()));
  const std::int64_t start = HundredthsOfDay(frontend.StartTimeOfDay());
  if (after >= before) {  // not across midnight
    EXPECT_GE(start, before);
    EXPECT_LE(start, after);
  }
}

TEST(RealtimeFrontendTest, TheClockRunsWithTheHostsButWhilePaused) {
  FakeClock host;
  Bare frontend(host);
  EXPECT_EQ(frontend.NowNs(), 0);
  host.Advance(40'000'000);
  EXPECT_EQ(frontend.NowNs(), 40'000'000);
  frontend.WaitUntil(70'000'000, WaitCause::kWait);
  EXPECT_EQ(frontend.NowNs(), 70'000'000);
  // The offset is the host time at which the frontend's clock read 0, here 5 s.
  EXPECT_EQ(host.NowNs() - frontend.ClockOffsetNs(), 70'000'000);

  frontend.Pause();
  host.Advance(200'000'000);
  EXPECT_EQ(frontend.NowNs(), 70'000'000);
  frontend.Resume();
  EXPECT_EQ(frontend.NowNs(), 70'000'000);
  host.Advance(5'000'000);
  EXPECT_EQ(frontend.NowNs(), 75'000'000);
  // Waits keep to the clock that stopped: 30 ms of it from here.
  const std::int64_t slept_from = host.NowNs();
  frontend.WaitUntil(105'000'000, WaitCause::kWait);
  EXPECT_EQ(host.NowNs() - slept_from, 30'000'000);
  // The pause of 200 ms has gone into the offset, which is now 5.2 s, so host time less offset
  // still gives the frontend's time.
  EXPECT_EQ(host.NowNs() - frontend.ClockOffsetNs(), frontend.NowNs());
}

// Opens silent audio that counts the source's calls, and waits for the first.
void OpenCountingAudio(RealtimeFrontend& frontend, std::atomic<int>& calls) {
  // 0x80 is silence in unsigned 8-bit sound. The source keeps a reference to calls, so the audio
  // must be closed before the counter goes out of scope.
  frontend.OpenAudio({11025, 1, 8}, [&calls](std::span<std::uint8_t> out) {
    std::fill(out.begin(), out.end(), 0x80);
    ++calls;
  });
  test_support::WaitUntil([&] { return calls.load() > 0; });
}

TEST(RealtimeFrontendTest, ForwardsTheAudioUntilClosed) {
  Bare frontend;
  std::atomic<int> calls{0};
  // Keeps anything the audio prints out of the test's output; the text is dropped unread at the
  // end.
  testing::internal::CaptureStderr();
  OpenCountingAudio(frontend, calls);
  EXPECT_GT(calls.load(), 0);
  // Watched for as long as three calls take now.
  const auto three_calls = test_support::TimeToGrow(calls, 3);
  // While the lock is held the source must not be called, so the count stands still for a time in
  // which it would otherwise grow by about three.
  frontend.LockAudio();
  const int locked_at = calls.load();
  std::this_thread::sleep_for(three_calls);
  EXPECT_EQ(calls.load(), locked_at);
  frontend.UnlockAudio();
  frontend.CloseAudio();
  const int closed_at = calls.load();
  std::this_thread::sleep_for(three_calls);
  EXPECT_EQ(calls.load(), closed_at);
  testing::internal::GetCapturedStderr();
}

TEST(RealtimeFrontendTest, APauseStopsTheAudioUntilResumed) {
  Bare frontend;
  std::atomic<int> calls{0};
  testing::internal::CaptureStderr();
  OpenCountingAudio(frontend, calls);
  const auto three_calls = test_support::TimeToGrow(calls, 3);
  frontend.Pause();
  std::this_thread::sleep_for(three_calls);  // a callback under way ends
  const int calls_paused = calls.load();
  std::this_thread::sleep_for(three_calls);
  // The count is taken only after the first sleep, so a call that was already running when the
  // pause came does not fail the test.
  EXPECT_EQ(calls.load(), calls_paused);
  frontend.Resume();
  EXPECT_TRUE(test_support::WaitUntil([&] { return calls.load() > calls_paused; }));
  frontend.CloseAudio();
  testing::internal::GetCapturedStderr();
}

}  // namespace
}  // namespace machine
