#include "screenshot.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/frontend.h"
#include "support/files.h"
#include "support/scratch_folder.h"
#include "window_fixture.h"

namespace machine {
namespace {

using xtest::PngChunks;
using xtest::Word;

TEST(Screenshot, TheFirstFreeNameSkipsFilesAndLinks) {
  test_support::ScratchFolder dir;
  EXPECT_EQ(FreeScreenshotPath(dir.path(), "shot"), dir / "shot-0001.png");
  test_support::WriteText(dir / "shot-0001.png", "");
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
  WriteScreenshot(dir / "text.png", text.picture());
  const auto chunks = PngChunks(dir / "text.png");
  ASSERT_TRUE(chunks.count("IHDR"));
  EXPECT_EQ(Word(chunks.at("IHDR"), 0), 720u);
  EXPECT_EQ(Word(chunks.at("IHDR"), 4), 400u);
  EXPECT_EQ(chunks.at("IHDR")[9], 2);  // RGB
  ASSERT_TRUE(chunks.count("pHYs"));   // pixels 20 wide to 27 high
  EXPECT_EQ(Word(chunks.at("pHYs"), 0), 27u);
  EXPECT_EQ(Word(chunks.at("pHYs"), 4), 20u);
  ResetMachine();
}

}  // namespace
}  // namespace machine
