/*
 * Checks the module that modmaker builds: that the file from the build equals a fresh one, that
 * libopenmpt loads it as a four-channel MOD, that it plays long and loud enough, and that its
 * sample loops join smoothly. The sound is rendered in blocks and measured both as a whole and in
 * windows of four seconds.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <libopenmpt/libopenmpt.hpp>
#include <string>
#include <vector>

#include "mod_file.h"
#include "song.h"
#include "support/files.h"

namespace {

openmpt::module Load(const std::vector<std::uint8_t>& bytes) {
  return openmpt::module(bytes.data(), std::size_t{bytes.size()});
}

TEST(DefaultModule, BuildWroteTheSameBytesAsAFreshBuild) {
  const std::vector<std::uint8_t> built = test_support::ReadBytes(DEFAULT_MODULE_FILE);
  ASSERT_FALSE(built.empty()) << DEFAULT_MODULE_FILE;
  // Comparing inside EXPECT_TRUE keeps a failure from printing both byte lists.
  EXPECT_TRUE(built == modmaker::BuildDefaultModule());
}

TEST(DefaultModule, LoadsAsAFourChannelModOfOverTwoMinutes) {
  const std::vector<std::uint8_t> bytes = modmaker::BuildDefaultModule();
  ASSERT_GE(bytes.size(), modmaker::kHeaderBytes);
  EXPECT_EQ(std::string(bytes.begin() + 1080, bytes.begin() + 1084), "M.K.");
  openmpt::module mod = Load(bytes);
  EXPECT_EQ(mod.get_metadata("type"), "mod");
  EXPECT_EQ(mod.get_num_channels(), 4);
  EXPECT_GE(mod.get_num_orders(), 16);
  EXPECT_GE(mod.get_duration_seconds(), 120.0);
}

TEST(DefaultModule, SoundsThroughoutWithoutClipping) {
  openmpt::module mod = Load(modmaker::BuildDefaultModule());
  constexpr int kRate = 22050;
  constexpr std::size_t kWindow = 4 * kRate;  // frames
  std::vector<float> buffer(2 * 1024);
  std::vector<double> window_energy;
  double energy = 0;
  std::size_t frames = 0, clipped = 0, in_window = 0;
  for (std::size_t n; (n = mod.read_interleaved_stereo(kRate, 1024, buffer.data())) > 0;) {
    for (std::size_t i = 0; i < 2 * n; ++i) {
      const double v = buffer[i];
      if (std::abs(v) >= 1.0) ++clipped;
      // A window opens at the left value of its first frame; the count moves on only after the
      // right one, so a frame is never split.
      if (in_window == 0 && i % 2 == 0) window_energy.push_back(0);
      window_energy.back() += v * v;
      energy += v * v;
      if (i % 2 == 1) in_window = (in_window + 1) % kWindow;
    }
    frames += n;
  }
  ASSERT_GE(frames, std::size_t{120} * kRate);
  // Fewer than one value in 10000 may reach full scale, counting both channels.
  EXPECT_LT(static_cast<double>(clipped) / (2.0 * static_cast<double>(frames)), 1e-4);
  EXPECT_GT(std::sqrt(energy / (2.0 * static_cast<double>(frames))), 0.05);
  window_energy.pop_back();  // the last one is short
  for (std::size_t w = 0; w < window_energy.size(); ++w)
    EXPECT_GT(std::sqrt(window_energy[w] / (2.0 * kWindow)), 0.02) << "quiet at " << w * 4 << " s";
}

TEST(DefaultModule, SampleLoopsJoinWithoutAClick) {
  for (const modmaker::Sample& s : modmaker::DefaultSong().samples) {
    // Without a loop, begin equals end and the walk below would run past it.
    if (s.loop_length == 0) continue;
    const auto begin = s.data.begin() + static_cast<std::ptrdiff_t>(s.loop_start);
    const auto end = begin + static_cast<std::ptrdiff_t>(s.loop_length);
    int largest_step = 0;
    for (auto it = begin; it + 1 != end; ++it)
      largest_step = std::max(largest_step, std::abs(it[1] - it[0]));
    // The jump from the loop's last value back to its first may be no larger than the largest step
    // inside it.
    EXPECT_LE(std::abs(*begin - end[-1]), largest_step) << s.name;
  }
}

}  // namespace
