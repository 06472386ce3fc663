// The orbiting discs in a window with their music on a PulseAudio server of
// the test's own, recorded at its sink's monitor: the picture keeps the time
// of the music heard, and the music has no gap.
#include "support/music_sync.h"

#include <gtest/gtest.h>

#include <cmath>

#include "window_fixture.h"

namespace machine {
namespace {

class MusicSyncTest : public test_support::WindowTest {};

TEST_F(MusicSyncTest, TheOrbitingDiscsEndWithTheirMusicWithoutAGap) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "a sanitized build draws too slowly to keep the show's time";
#endif
  if (const std::string why = StartDisplay(1024, 768, false); !why.empty()) GTEST_SKIP() << why;
  const test_support::MusicSync sync = test_support::MeasureMusicSync(demo::FindPart("orbit"));
  if (!sync.why.empty()) GTEST_SKIP() << sync.why;
  ASSERT_GT(sync.offsets_ms.size(), 1400u);
  // Within 45 ms, however loaded the machine is: the first frame, the last
  // that has its music heard, and all but a few between (a loaded recorder
  // may lose frames).
  EXPECT_LE(std::abs(sync.offsets_ms.front()), 45);
  EXPECT_LE(std::abs(sync.LastOffsetMs()), 45);
  int far = 0, unknown = 0;
  for (const double offset : sync.offsets_ms) {
    if (std::isnan(offset)) {
      ++unknown;
    } else if (std::abs(offset) > 45) {
      ++far;
    }
  }
  const auto few = static_cast<int>(sync.offsets_ms.size() / 50);
  EXPECT_LE(far, few);
  EXPECT_LE(unknown, few);
  EXPECT_TRUE(sync.music_to_the_end);
  EXPECT_EQ(sync.gaps, 0);
}

}  // namespace
}  // namespace machine
