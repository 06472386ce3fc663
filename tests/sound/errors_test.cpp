/*
 * Covers the table of error texts and the two ways the kit ends the program on an error.
 * SoundError closes the audio device when it is open and then prints; SoundFatalError prints its
 * own wording and leaves the device open. The exit is caught by ExitCodeOf, after which the tests
 * inspect the screen and the close count in the audio log.
 */
#include <cstring>

#include "sound/module.h"
#include "support.h"

namespace test_support {
namespace {

using ErrorsTest = SoundTest;

TEST_F(ErrorsTest, MessagesComeFromTheTable) {
  // Codes 38 and 65535 lie past the end of the table and must give the text of code 1 instead of
  // reading beyond it.
  const std::pair<sound::ErrorCode, const char*> cases[] = {
      {0, "OK"},
      {1, "Undefined error"},
      {8, "Expanded Memory Manager failure"},
      {15, "Invalid module file"},
      {21, "Sound Device hardware failure"},
      {23, "File does not exist"},
      {29, "Unexpected end of file"},
      {34, "Invalid Virtual DMA Service version"},
      {37, "Out of system resources"},
      {38, "Undefined error"},
      {65535, "Undefined error"},
  };
  for (const auto& [code, message] : cases) EXPECT_STREQ(sound::ErrorMessage(code), message);

  // 38 texts, the longest of 35 characters, none repeated but "Undefined error".
  std::size_t longest = 0;
  for (sound::ErrorCode code = 0; code < 38; ++code) {
    longest = std::max(longest, std::strlen(sound::ErrorMessage(code)));
    // Comparing only with smaller codes checks each pair once and never a text with itself.
    for (sound::ErrorCode other = 0; other < code; ++other)
      EXPECT_STRNE(sound::ErrorMessage(code), sound::ErrorMessage(other)) << code;
  }
  // Code 34, "Invalid Virtual DMA Service version", is one text of this length.
  EXPECT_EQ(longest, 35u);
}

TEST_F(ErrorsTest, SoundErrorShutsTheKitDownAndPrintsOnAClearedTextScreen) {
  WriteBytes(Path("tiny.mod"), test_support::SmallModule());
  sound::SoundInit();
  sound::Module* module = sound::LoadModule(Path("tiny.mod"), &sound::modPlayer, nullptr);
  sound::PlayModule(module, 0);
  // Starts from a filled graphics screen, so the error has to switch back to text mode before its
  // message can be read.
  machine::SetVideoMode(machine::kModeGraphics);
  std::memset(machine::GraphicsMemory(), 7, machine::kGraphicsBytes);

  EXPECT_EQ(ExitCodeOf([] { sound::SoundError(sound::kFileDoesNotExist); }), 1);
  EXPECT_EQ(machine::VideoMode(), machine::kModeText);
  EXPECT_EQ(machine::TextScreenAsUtf8(), "MIDAS Error: File does not exist\n");
  EXPECT_EQ(audio_->closes, 1);

  // Nothing plays any more; the module can still be released.
  audio_->samples.clear();
  machine::WaitMilliseconds(200);
  EXPECT_TRUE(audio_->samples.empty());
  // The error exit stops playback but does not release the module; that stays with the caller.
  sound::FreeModule(module);
}

TEST_F(ErrorsTest, FatalErrorLeavesTheKitAlone) {
  sound::SoundInit();
  EXPECT_EQ(ExitCodeOf([] { sound::SoundFatalError(sound::kInvalidFileHandle); }), 1);
  EXPECT_EQ(machine::TextScreenAsUtf8(),
            "FATAL MIDAS uninitialization failure: Invalid file handle\n");
  EXPECT_EQ(audio_->closes, 0);
}

TEST_F(ErrorsTest, ErrorBeforeAnyStagePrintsTheSame) {
  // SoundInit has not run, so there is no device to close and the count stays 0. Code 99 is
  // outside the table and prints the fallback text.
  EXPECT_EQ(ExitCodeOf([] { sound::SoundError(99); }), 1);
  EXPECT_EQ(machine::TextScreenAsUtf8(), "MIDAS Error: Undefined error\n");
  EXPECT_EQ(audio_->closes, 0);
}

}  // namespace
}  // namespace test_support
