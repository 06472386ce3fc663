/*
 * Runs the whole light scene against a probe frontend and checks what the screen showed. A
 * callback copies video memory, DAC and mode at each refresh and sorts the copies by whether the
 * refresh ended a frame. After the run, the first two frames show the starting offsets and
 * palette, and the refreshes after the last frame end show the closing picture.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "demo/effects.h"
#include "platform/machine.h"
#include "screen/screen.h"
#include "support/picture_file.h"
#include "support/probe_frontend.h"
#include "support/scratch_folder.h"

namespace {

using test_support::ScratchFolder;
using test_support::WritePicture;

// What the screen showed at the first two frame ends and at every refresh
// after the last one.
struct Shown {
  std::vector<std::uint8_t> pixels;
  machine::Dac dac;
  int mode;
};
struct Watched {
  int frame_ends = 0;
  std::int64_t last_frame_end_ns = 0;
  std::vector<Shown> first_frames;
  std::vector<Shown> after_frames;  // refreshes since the latest frame end
};

class LightSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_.MakeCurrent();
    // The callback writes into this fixture through the captured pointer, so the scene has to run
    // while the fixture is alive.
    test_support::InstallProbe().on_refresh = [this](
                                                  const test_support::ProbeFrontend::Refresh& r) {
      Shown shown{std::vector<std::uint8_t>(machine::GraphicsMemory(),
                                            machine::GraphicsMemory() + machine::kGraphicsBytes),
                  machine::DacState(), machine::VideoMode()};
      if (r.frame_end) {
        ++watched_.frame_ends;
        watched_.last_frame_end_ns = r.ns;
        // Clearing at each frame end leaves only the refreshes that follow the last one once the
        // scene is over, which is the time the closing picture is held.
        watched_.after_frames.clear();
        // Two copies are enough for the checks, and keeping all 400 full screens would cost memory
        // for nothing.
        if (watched_.first_frames.size() < 2) watched_.first_frames.push_back(std::move(shown));
      } else {
        watched_.after_frames.push_back(std::move(shown));
      }
    };
  }
  void RunScene() {
    demo::LightScene scene;
    // The mode is set before Run, and both frame 1 and the closing picture are expected to be
    // still in it.
    screen::SetMode13h();
    scene.Run();
  }

  ScratchFolder folder_;
  Watched watched_;
};

TEST_F(LightSceneTest, FourHundredFramesThenTheClosingPictureInBlue) {
  std::vector<std::uint8_t> lamp(64000), closing(64000);
  for (int i = 0; i < 64000; ++i) {
    lamp[i] = static_cast<std::uint8_t>((i % 320) + (i / 320) * 5);
    closing[i] = static_cast<std::uint8_t>(i * 13 / 7);
  }
  WritePicture("image.vsp", std::vector<std::uint8_t>(64000, 90));  // flat: no shifts
  WritePicture("lamp.vsp", lamp);
  WritePicture("clog.bmp", closing);
  RunScene();

  const Watched& w = watched_;
  EXPECT_EQ(w.frame_ends, 400);
  ASSERT_EQ(w.first_frames.size(), 2u);
  // Frame 1: offset (1, 0), in the BIOS palette; frame 2: offset (0, 0).
  const auto& f1 = w.first_frames[0];
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x)
      ASSERT_EQ(f1.pixels[y * 320 + x], lamp[y * 320 + std::min(x + 1, 319)]) << x << "," << y;
  EXPECT_EQ(std::memcmp(&f1.dac, &machine::DefaultPalette(), sizeof f1.dac), 0);
  EXPECT_EQ(f1.mode, machine::kModeGraphics);
  EXPECT_EQ(w.first_frames[1].pixels, lamp);

  // The closing picture in the blue ramp, held 5000 ms.
  EXPECT_EQ(machine::CurrentFrontend().NowNs() - w.last_frame_end_ns, 5'000'000'000);
  EXPECT_EQ(static_cast<int>(w.after_frames.size()), 5 * machine::kRefreshHz);
  // Entry 0 keeps its default colour. The others have no red or green and a blue of i / 4, so
  // entries 1 to 3 are black and 255 reaches 63.
  machine::Dac blue = machine::DefaultPalette();
  for (int i = 1; i < 256; ++i) {
    blue.rgb[i][0] = blue.rgb[i][1] = 0;
    blue.rgb[i][2] = static_cast<std::uint8_t>(i / 4);
  }
  for (const auto& shown : w.after_frames) {
    ASSERT_EQ(shown.pixels, closing);
    ASSERT_EQ(std::memcmp(&shown.dac, &blue, sizeof blue), 0);
    ASSERT_EQ(shown.mode, machine::kModeGraphics);
  }
  // Checked once more after Run, because the scene must leave the blue palette in place when it
  // returns.
  EXPECT_EQ(std::memcmp(&machine::DacState(), &blue, sizeof blue), 0);
}

TEST_F(LightSceneTest, MissingPicturesDoNotStopIt) {
  ::testing::internal::CaptureStderr();
  RunScene();
  const std::string warnings = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(watched_.frame_ends, 400);
  for (const char* name : {"image.vsp", "lamp.vsp", "clog.bmp"})
    EXPECT_NE(warnings.find(name), std::string::npos) << warnings;
  // A picture that cannot be read loads as zeros, so the missing closing picture leaves a blank
  // page.
  EXPECT_TRUE(std::all_of(screen::VideoPage, screen::VideoPage + screen::kPageBytes,
                          [](std::uint8_t b) { return b == 0; }));
}

}  // namespace
