// The show in a loop: each round plays the run again from its start, the
// music too, until the host asks to quit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "demo/parts.h"
#include "demo/show.h"
#include "platform/frame_checks.h"
#include "platform/run.h"
#include "small_show.h"
#include "support/probe_frontend.h"

namespace {

// Where `pattern` occurs in `in` at or after `from`, or -1.
template <typename T>
std::ptrdiff_t Find(const std::vector<T>& in, std::size_t from, std::span<const T> pattern) {
  const auto found = std::search(in.begin() + static_cast<std::ptrdiff_t>(from), in.end(),
                                 pattern.begin(), pattern.end());
  return found == in.end() ? -1 : found - in.begin();
}

TEST(ShowLoopTest, APartPlaysAgainFromItsStartAndSoDoesTheMusic) {
  const SmallShowWithSound show;

  // The sine plasma draws no random numbers: its rounds are alike.
  const demo::Part* plasma = demo::FindPart("plasma");
  const auto round = static_cast<std::size_t>(
      std::llround(static_cast<double>(plasma->length_ms) * machine::kRefreshHz / 1000.0));
  std::vector<std::uint32_t> screens;
  std::vector<std::uint8_t> sound;
  auto probe = std::make_unique<test_support::ProbeFrontend>();
  probe->on_refresh = [&](const test_support::ProbeFrontend::Refresh&) {
    screens.push_back(machine::ScreenChecksum());
    if (screens.size() == 2 * round + round / 2) machine::RequestQuit();
  };
  probe->on_audio = [&](std::span<const std::uint8_t> samples) {
    sound.insert(sound.end(), samples.begin(), samples.end());
  };
  const int code = machine::RunProgram(std::move(probe), [&] {
    return demo::Bumpshow({"tiny.mod"}, plasma, demo::PartRun::kAlone, demo::Rounds::kUntilQuit);
  });
  EXPECT_EQ(code, 0);

  // The second round shows the first round's pictures, from its first one
  // on, right after the first round's end; so does the third.
  ASSERT_GE(screens.size(), 2 * round + round / 2);
  const std::span<const std::uint32_t> first_round(screens.data(), round - 1);
  const std::ptrdiff_t second = Find(screens, 1, first_round);
  EXPECT_NEAR(static_cast<double>(second), static_cast<double>(round), 1.0);
  const std::span<const std::uint32_t> start(screens.data(), round / 3);
  EXPECT_NEAR(static_cast<double>(Find(screens, static_cast<std::size_t>(second) + 1, start)),
              2.0 * static_cast<double>(second), 1.0);

  // The music starts again with the second round: its first second comes
  // again, a round later.
  const auto music = static_cast<std::size_t>(
      std::find_if(sound.begin(), sound.end(), [](std::uint8_t s) { return s != 0x80; }) -
      sound.begin());
  ASSERT_LT(music + 22050, sound.size());
  const std::span<const std::uint8_t> opening(sound.data() + music, 22050);
  const double bytes_per_refresh = 22050.0 / machine::kRefreshHz;
  EXPECT_NEAR(static_cast<double>(Find(sound, music + 1, opening)),
              static_cast<double>(music) + static_cast<double>(second) * bytes_per_refresh,
              2 * bytes_per_refresh);
  machine::ResetMachine();
}

}  // namespace
