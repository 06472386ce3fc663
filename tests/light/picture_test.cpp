/*
 * Tests the picture loader on whole, oversized, short and absent files, and on names that are not
 * regular files. Each test works in a scratch folder, writes its input there and loads it into a
 * page with 16 guard bytes behind it. The page is filled with 0xAA beforehand, so both missing
 * writes and writes past the end show up.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>

#include "platform/frontend.h"
#include "screen/picture.h"
#include "support/picture_file.h"
#include "support/scratch_folder.h"

namespace {

using test_support::ScratchFolder;
using test_support::WritePicture;

std::vector<std::uint8_t> Ramp(std::size_t n) {
  std::vector<std::uint8_t> bytes(n);
  // Since 320 is not a multiple of 256, row 0 starts with 0 and row 199 with 192, so rows read
  // bottom-up would not match.
  for (std::size_t k = 0; k < n; ++k) bytes[k] = static_cast<std::uint8_t>(k % 256);
  return bytes;
}

class LoadPictureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_.MakeCurrent();
    machine::ResetMachine();
    page_.assign(screen::kPageBytes + 16, 0xAA);  // bytes past the page must stay 0xAA
  }
  // Loads and returns what went to stderr.
  std::string Load(const std::string& name) {
    ::testing::internal::CaptureStderr();
    screen::LoadPicture(name, page_.data());
    return ::testing::internal::GetCapturedStderr();
  }
  void ExpectPastPageUntouched() {
    // A failing ASSERT here returns from this helper only; the calling test carries on.
    for (std::size_t i = screen::kPageBytes; i < page_.size(); ++i) ASSERT_EQ(page_[i], 0xAA) << i;
  }
  ScratchFolder folder_;
  std::vector<std::uint8_t> page_;
};

TEST_F(LoadPictureTest, PixelsComeFromOffset1078TopRowFirst) {
  // Header and colour table content does not matter; bytes past 65078 are not read.
  struct Case {
    std::uint8_t header_byte;
    std::size_t pixel_bytes;
  };
  for (const Case c : {Case{0, 64000}, Case{0xFF, 64000}, Case{7, 70000}}) {
    WritePicture("p.bmp", Ramp(c.pixel_bytes), c.header_byte);
    // Refilled for each case, so pixels left by the previous load cannot satisfy the checks.
    page_.assign(page_.size(), 0xAA);
    EXPECT_EQ(Load("p.bmp"), "");
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x)
        ASSERT_EQ(page_[static_cast<std::size_t>(y * 320 + x)], (y * 320 + x) % 256)
            << x << "," << y;
    ExpectPastPageUntouched();
  }
}

TEST_F(LoadPictureTest, LeavesTheDacAlone) {
  screen::SetMode13h();
  screen::SetPaletteColour(9, 1, 2, 3);
  // This must be a copy: DacState gives access to the live state, and a reference would compare it
  // with itself.
  const machine::Dac before = machine::DacState();
  // With a header full of 0x3F, a loader that applied the colour table would change entry 9 from
  // 1, 2, 3.
  WritePicture("p.bmp", Ramp(64000), 0x3F);
  Load("p.bmp");
  EXPECT_EQ(std::memcmp(&before, &machine::DacState(), sizeof before), 0);
}

TEST_F(LoadPictureTest, MissingOrShortFileReadsAsZeroWithOneWarning) {
  // Negative markers cannot collide with a real file size, and they also come out as zero supplied
  // pixels below.
  constexpr long kNone = -1, kFifo = -2, kFolder = -3;
  struct Case {
    const char* name;
    long file_bytes;  // or what is there instead of a file
  };
  // A FIFO without a writer would block a plain open for ever.
  for (const Case c :
       {Case{"gone.vsp", kNone}, Case{"tiny.vsp", 500}, Case{"short.vsp", 1078 + 1000},
        Case{"fifo.vsp", kFifo}, Case{"folder.vsp", kFolder}}) {
    SCOPED_TRACE(c.name);
    if (c.file_bytes == kFifo) {
      ASSERT_EQ(mkfifo(c.name, 0644), 0);
    }
    if (c.file_bytes == kFolder) std::filesystem::create_directory(c.name);
    if (c.file_bytes >= 0) {
      std::ofstream file(c.name, std::ios::binary);
      const std::vector<char> bytes(static_cast<std::size_t>(c.file_bytes), 5);
      file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    page_.assign(page_.size(), 0xAA);
    const std::string warning = Load(c.name);
    EXPECT_NE(warning.find(c.name), std::string::npos) << warning;
    EXPECT_EQ(std::count(warning.begin(), warning.end(), '\n'), 1) << warning;
    // The 500-byte file ends inside the header and supplies 0 pixels; the 2078-byte file supplies
    // 1000, and the rest of the page must be 0.
    const long supplied = std::max(0L, c.file_bytes - screen::kPicturePixelOffset);
    for (long i = 0; i < screen::kPageBytes; ++i)
      ASSERT_EQ(page_[static_cast<std::size_t>(i)], i < supplied ? 5 : 0) << i;
    ExpectPastPageUntouched();
  }
}

}  // namespace
