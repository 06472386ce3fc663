// A quit from the host in the middle of the show ends it as its normal end
// does: music stopped, cleared text screen, nothing printed, exit code 0.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "demo/show.h"
#include "platform/frontend.h"
#include "platform/run.h"
#include "tiny_module.h"

namespace {

namespace fs = std::filesystem;

// Quits at the first refresh that shows the text screen, after some music.
class QuitInTextMode : public machine::VirtualFrontend {
 public:
  explicit QuitInTextMode(int* audio_calls) : audio_calls_(audio_calls) {}

 protected:
  void OnRefresh(machine::WaitCause, bool) override {
    if (machine::VideoMode() == machine::kModeText) machine::RequestQuit();
  }
  void OnAudio(std::span<const std::uint8_t>) override { ++*audio_calls_; }

 private:
  int* audio_calls_;
};

TEST(ShowQuitTest, QuitDuringTheCreditsEndsLikeTheNormalEnd) {
  const fs::path dir = fs::path(::testing::TempDir()) / "show_quit";
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path previous = fs::current_path();
  fs::current_path(dir);
  // A Sound Blaster 16 at the machine's own settings, 22050 Hz 8-bit mono.
  std::ofstream("MIDAS.CFG", std::ios::binary)
      .write("\x03\x00\x05\x00\x20\x02\x05\x00\x01\x00\x22\x56\x05\x00", 14);
  const auto module = test_files::TinyModule();
  std::ofstream("tiny.mod", std::ios::binary)
      .write(reinterpret_cast<const char*>(module.data()),
             static_cast<std::streamsize>(module.size()));

  machine::ResetMachine();
  machine::SetEnvironment("BLASTER", "A220 I5 D1 H5 T6");
  int audio_calls = 0;
  testing::internal::CaptureStdout();
  const int code = machine::RunProgram(std::make_unique<QuitInTextMode>(&audio_calls), [] {
    return demo::Bumpshow({"tiny.mod"}, demo::FindPart("credits"));
  });
  const std::string printed = testing::internal::GetCapturedStdout();
  fs::current_path(previous);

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

}  // namespace
