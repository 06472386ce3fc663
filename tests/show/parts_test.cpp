// The parts table against real headless runs: each part's length is what it
// takes alone on the virtual clock, and names find their parts.
#include <gtest/gtest.h>

#include <cmath>

#include "demo/parts.h"
#include "demo/show.h"
#include "platform/frontend.h"
#include "platform/run.h"
#include "support/files.h"
#include "support/scratch_folder.h"
#include "support/small_module.h"
#include "support/sound_config.h"

namespace {

class PartsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Must come first: the two files below have relative names, and so has the module the show is
    // given.
    folder_.MakeCurrent();
    // No Sound: the music runs without any audio to produce.
    test_support::WriteBytes("MIDAS.CFG", test_support::NoSoundConfig());
    test_support::WriteBytes("tiny.mod", test_support::SmallModule());
  }
  void TearDown() override { machine::ResetMachine(); }
  test_support::ScratchFolder folder_;
};

TEST_F(PartsTest, EachPartRunsAloneForItsLength) {
  std::int64_t total = 0;
  for (const demo::Part& part : demo::Parts()) {
    // Compares addresses, so the name has to lead to the table's own entry; two parts sharing a
    // name would fail here.
    EXPECT_EQ(demo::FindPart(part.name), &part);
    machine::ResetMachine();
    // Stays negative if the program ends before the assignment, so a run cut short cannot pass for
    // a length.
    double elapsed = -1;
    const int code = machine::RunProgram(std::make_unique<machine::VirtualFrontend>(), [&] {
      const int result = demo::Bumpshow({"tiny.mod"}, &part);
      // Read inside the program, while the frontend whose clock is measured is still in place.
      elapsed = machine::ElapsedMilliseconds();
      return result;
    });
    EXPECT_EQ(code, 0) << part.name;
    EXPECT_EQ(std::llround(elapsed), part.length_ms) << part.name;
    total += part.length_ms;
  }
  EXPECT_EQ(demo::ShowLengthMs(), total);
}

TEST_F(PartsTest, AStartAtAPartPlaysItAndEveryLaterPart) {
  // A part that starts between two refreshes waits for the next one.
  constexpr double kRefreshMs = 1000.0 / machine::kRefreshHz;
  for (const char* name : {"cloud", "credits"}) {
    const demo::Part* part = demo::FindPart(name);
    const std::span<const demo::Part> run = demo::PartsOfRun(part, demo::PartRun::kToTheEnd);
    EXPECT_EQ(&run.front(), part) << name;
    EXPECT_EQ(&run.back(), &demo::Parts().back()) << name;
    machine::ResetMachine();
    double elapsed = -1;
    const int code = machine::RunProgram(std::make_unique<machine::VirtualFrontend>(), [&] {
      const int result = demo::Bumpshow({"tiny.mod"}, part, demo::PartRun::kToTheEnd);
      elapsed = machine::ElapsedMilliseconds();
      return result;
    });
    EXPECT_EQ(code, 0) << name;
    // Each part may start up to one refresh late, so the allowance grows with the run: for cloud
    // and credits, two parts, it is two refreshes.
    EXPECT_NEAR(elapsed, static_cast<double>(demo::RunLengthMs(part, demo::PartRun::kToTheEnd)),
                kRefreshMs * static_cast<double>(run.size()))
        << name;
  }
  // Holds only while credits directly follows cloud and ends the table.
  EXPECT_EQ(demo::RunLengthMs(demo::FindPart("cloud"), demo::PartRun::kToTheEnd),
            demo::FindPart("cloud")->length_ms + demo::FindPart("credits")->length_ms);
}

TEST(PartNamesTest, UnknownNamesFindNoPart) {
  // The match is exact: a capital letter or a trailing space is enough to miss, and an empty name
  // finds nothing.
  for (const char* name : {"", "Spiral", "spiral ", "nothing"}) {
    EXPECT_EQ(demo::FindPart(name), nullptr) << name;
  }
  EXPECT_EQ(demo::PartNameList(),
            "spiral, light, discs, object, orbit, splats, plasma, cloud, credits");
}

}  // namespace
