// A quit from the host in the middle of the show ends it as its normal end
// does: music stopped, cleared text screen, nothing printed, exit code 0.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <span>
#include <utility>

#include "demo/parts.h"
#include "demo/show.h"
#include "platform/run.h"
#include "screen/screen.h"
#include "small_show.h"
#include "support/files.h"
#include "support/probe_frontend.h"
#include "support/scratch_folder.h"
#include "support/small_module.h"
#include "support/sound_config.h"

namespace {

TEST(ShowQuitTest, QuitDuringTheCreditsEndsLikeTheNormalEnd) {
  const SmallShowWithSound show;
  // Quits at the first refresh that shows the text screen, after some music.
  auto probe = std::make_unique<test_support::ProbeFrontend>();
  probe->on_refresh = [](const test_support::ProbeFrontend::Refresh&) {
    if (machine::VideoMode() == machine::kModeText) machine::RequestQuit();
  };
  int audio_calls = 0;
  probe->on_audio = [&](std::span<const std::uint8_t>) { ++audio_calls; };
  testing::internal::CaptureStdout();
  const int code = machine::RunProgram(
      std::move(probe), [] { return demo::Bumpshow({"tiny.mod"}, demo::FindPart("credits")); });
  const std::string printed = testing::internal::GetCapturedStdout();

  EXPECT_EQ(code, 0);
  EXPECT_EQ(printed, "");
  EXPECT_EQ(machine::VideoMode(), machine::kModeText);
  EXPECT_EQ(machine::TextScreenAsUtf8(), "");
  // The music played until the quit and no further.
  const int played = audio_calls;
  EXPECT_GT(played, 0);
  machine::WaitMilliseconds(1000);
  EXPECT_EQ(audio_calls, played);
  machine::ResetMachine();
}

// Run under the sanitizers, this also shows that the pages held when the quit
// came are given back.
TEST(ShowQuitTest, QuitInsideAPartEndsInTextModeWithThePagesGivenBack) {
  test_support::ScratchFolder folder;
  folder.MakeCurrent();
  test_support::WriteBytes("MIDAS.CFG", test_support::NoSoundConfig());
  test_support::WriteBytes("tiny.mod", test_support::SmallModule());
  for (const char* name : {"light", "plasma", "cloud"}) {
    SCOPED_TRACE(name);
    machine::ResetMachine();
    testing::internal::CaptureStderr();  // the light scene's missing pictures
    auto probe = std::make_unique<test_support::ProbeFrontend>();
    probe->on_frame = [](int frame) {
      if (frame == 10) machine::RequestQuit();
    };
    const int code = machine::RunProgram(
        std::move(probe), [&] { return demo::Bumpshow({"tiny.mod"}, demo::FindPart(name)); });
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, 0);
    EXPECT_EQ(machine::VideoMode(), machine::kModeText);
    EXPECT_EQ(machine::TextScreenAsUtf8(), "");
    EXPECT_EQ(screen::WorkPage, nullptr);
  }
  machine::ResetMachine();
}

}  // namespace
