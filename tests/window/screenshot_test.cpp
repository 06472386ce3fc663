/*
 * Checks how a free screenshot name is chosen and what the PNG of a text screen holds, by reading
 * the written file back.
 */
#include "screenshot.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/frontend.h"
#include "support/files.h"
#include "support/png_file.h"
#include "support/scratch_folder.h"
#include "window_fixture.h"

namespace machine {
namespace {

TEST(Screenshot, TheFirstFreeNameSkipsFilesAndLinks) {
  test_support::ScratchFolder dir;
  EXPECT_EQ(FreeScreenshotPath(dir.path(), "shot"), dir / "shot-0001.png");
  test_support::WriteText(dir / "shot-0001.png", "");
  // A link to nothing: a check that follows links would call the name free.
  std::filesystem::create_symlink("missing", dir / "shot-0002.png");
  test_support::WriteText(dir / "shot-0004.png", "");
  EXPECT_EQ(FreeScreenshotPath(dir.path(), "shot"), dir / "shot-0003.png");
}

TEST(Screenshot, TextModeIsItsPictureInRgb) {
  ResetMachine();
  SetVideoMode(kModeText);
  TextPicture text;
  text.Update({TextMemory(), 0, 0, true}, VgaFont());
  test_support::ScratchFolder dir;
  WriteScreenshot(dir / "text.png", nullptr, DacState(), text.picture());
  const test_support::Png png = test_support::ReadPng(dir / "text.png");
  ASSERT_TRUE(png.valid);
  EXPECT_EQ(png.width, 720u);
  EXPECT_EQ(png.height, 400u);
  EXPECT_EQ(png.colour_type, test_support::kPngRgb);
  // Pixels 20 wide to 27 high.
  EXPECT_EQ(png.x_per_unit, 27u);
  // Units, not pixels, give the shape: 720 / 27 to 400 / 20 is 4:3.
  EXPECT_EQ(png.y_per_unit, 20u);
  // The video mode is shared state, so it is put back for later tests.
  ResetMachine();
}

}  // namespace
}  // namespace machine
