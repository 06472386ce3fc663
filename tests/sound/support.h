// Shared fixtures of the sound tests: a headless machine that records what
// the kit sends to the audio output, files in a scratch folder, and a way
// to run code that ends the program.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "platform/run.h"
#include "sound/sound.h"
#include "support/files.h"
#include "support/probe_frontend.h"
#include "support/scratch_folder.h"
#include "support/small_module.h"

namespace test_support {

// What the kit did to the machine's audio output; outlives the frontend.
struct AudioLog {
  machine::AudioFormat format{};
  int opens = 0;
  int closes = 0;
  std::vector<std::uint8_t> samples;
};

// A headless machine that records what the kit does to its audio output
// into the log.
inline std::unique_ptr<ProbeFrontend> RecordingFrontend(std::shared_ptr<AudioLog> log) {
  auto probe = std::make_unique<ProbeFrontend>();
  probe->on_open_audio = [log](const machine::AudioFormat& format) {
    log->format = format;
    ++log->opens;
  };
  probe->on_close_audio = [log] { ++log->closes; };
  probe->on_audio = [log](std::span<const std::uint8_t> samples) {
    log->samples.insert(log->samples.end(), samples.begin(), samples.end());
  };
  return probe;
}

// Runs code that may end the program; the exit code, or -1 when it returned.
inline int ExitCodeOf(const std::function<void()>& code) {
  try {
    code();
  } catch (const machine::ProgramExit& exit) {
    return exit.code;
  }
  return -1;
}

// A fresh machine with a recording frontend, the Sound Blaster of the
// machine's default setting and no UltraSound, the kit at its defaults,
// and a scratch folder.
class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    machine::ResetMachine();
    machine::InstallFrontend(RecordingFrontend(audio_));
    machine::SetEnvironment("BLASTER", "A220 I5 D1 H5 T6");
    machine::UnsetEnvironment("ULTRASND");
    sound::SoundSetDefaults();
  }
  void TearDown() override { sound::SoundSetDefaults(); }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  std::shared_ptr<AudioLog> audio_ = std::make_shared<AudioLog>();
  ScratchFolder dir_;
};

}  // namespace test_support
