#include "platform/host_audio.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "platform/messages.h"
#include "support/wait.h"

namespace machine {
namespace {

// Waits for the callback count to pass a value.
bool CalledBeyond(const std::atomic<int>& calls, int value) {
  return test_support::WaitUntil([&] { return calls.load() > value; });
}

// The host's --nosound, and the No Sound card of the configuration.
TEST(HostAudio, AMachineWithoutSoundOpensNothingPullsNothingAndSaysNothing) {
  for (const bool host_no_sound : {true, false}) {
    SCOPED_TRACE(host_no_sound);
    SetNoSound(host_no_sound);
    HostAudio audio;
    bool called = false;
    testing::internal::CaptureStderr();
    audio.Open({44100, 1, 8, !host_no_sound}, [&](std::span<std::uint8_t>) { called = true; });
    EXPECT_FALSE(audio.IsOpen());
    // No audio thread, so nothing can call the source.
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    audio.Pause(false);
    audio.Lock();
    audio.Unlock();
    audio.Close();
    EXPECT_FALSE(called);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  }
  SetNoSound(false);
}

TEST(HostAudio, PullsTheSourceInTheRequestedFormatUntilClosed) {
  HostAudio audio;
  std::atomic<int> calls{0};
  std::atomic<std::size_t> bytes{0};
  testing::internal::CaptureStderr();
  for (int round = 0; round < 2; ++round) {
    audio.Open({22050, 2, 16}, [&](std::span<std::uint8_t> out) {
      std::fill(out.begin(), out.end(), 0);
      bytes = out.size();
      ++calls;
    });
    ASSERT_TRUE(audio.IsOpen());
    ASSERT_TRUE(CalledBeyond(calls, calls.load()));
    // 46 ms of 22050 Hz is about 1014 frames: 1024 of 4 bytes.
    EXPECT_EQ(bytes.load(), 1024u * 4);

    // Watched for as long as three calls take now.
    const auto three_calls = test_support::TimeToGrow(calls, 3);
    audio.Lock();
    const int locked_at = calls.load();
    std::this_thread::sleep_for(three_calls);
    EXPECT_EQ(calls.load(), locked_at);
    audio.Unlock();
    EXPECT_TRUE(CalledBeyond(calls, locked_at));

    audio.Close();
    const int closed_at = calls.load();
    std::this_thread::sleep_for(three_calls);
    EXPECT_EQ(calls.load(), closed_at);
  }
  // Without a device: one warning for the whole run, however often opened.
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(err.empty() ||
              err == machine::MessageLine("no audio device; playing silently") + "\n")
      << err;
}

}  // namespace
}  // namespace machine
