// The parts table against real headless runs: each part's length is what it
// takes alone on the virtual clock, and names find their parts.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "demo/parts.h"
#include "demo/show.h"
#include "platform/frontend.h"
#include "platform/run.h"
#include "tiny_module.h"

namespace {

namespace fs = std::filesystem;

class PartsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(::testing::TempDir()) / "show_parts";
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    previous_ = fs::current_path();
    fs::current_path(dir_);
    // No Sound: the music runs without any audio to produce.
    std::ofstream("MIDAS.CFG", std::ios::binary)
        .write("\x04\x00\x01\x00\xff\xff\xff\xff\xff\xff\x44\xac\x00\x00", 14);
    const auto module = test_files::TinyModule();
    std::ofstream("tiny.mod", std::ios::binary)
        .write(reinterpret_cast<const char*>(module.data()),
               static_cast<std::streamsize>(module.size()));
  }
  void TearDown() override {
    fs::current_path(previous_);
    fs::remove_all(dir_);
    machine::ResetMachine();
  }
  fs::path dir_;
  fs::path previous_;
};

TEST_F(PartsTest, EachPartRunsAloneForItsLength) {
  std::int64_t total = 0;
  for (const demo::Part& part : demo::Parts()) {
    EXPECT_EQ(demo::FindPart(part.name), &part);
    machine::ResetMachine();
    double elapsed = -1;
    const int code = machine::RunProgram(std::make_unique<machine::VirtualFrontend>(), [&] {
      const int result = demo::Bumpshow({"tiny.mod"}, &part);
      elapsed = machine::ElapsedMilliseconds();
      return result;
    });
    EXPECT_EQ(code, 0) << part.name;
    EXPECT_EQ(std::llround(elapsed), part.length_ms) << part.name;
    total += part.length_ms;
  }
  EXPECT_EQ(demo::ShowLengthMs(), total);
}

TEST(PartNamesTest, UnknownNamesFindNoPart) {
  for (const char* name : {"", "Spiral", "spiral ", "nothing"}) {
    EXPECT_EQ(demo::FindPart(name), nullptr) << name;
  }
  EXPECT_EQ(demo::PartNameList(),
            "spiral, light, discs, object, orbit, splats, plasma, cloud, credits");
}

}  // namespace
