#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <zlib.h>

#include "png_read.h"
#include "support/files.h"
#include "support/run_program.h"
#include "support/scratch_folder.h"
#include "support/small_module.h"
#include "support/sound_config.h"
#include "support/wav_file.h"

namespace {

namespace fs = std::filesystem;
using test_support::RunIn;
using test_support::SoundBlaster16Config;
using test_support::WriteBytes;

class CaptureTest : public ::testing::Test {
 protected:
  void SetUp() override { WriteBytes(dir_ / "tiny.mod", test_support::SmallModule()); }
  void TearDown() override {
    if (HasFailure()) scratch_.Keep();
  }

  test_support::RunResult Capture(
      std::vector<std::string> arguments,
      const std::vector<std::pair<std::string, std::string>>& env = {}) {
    arguments.insert(arguments.begin(), CAPTURE_BINARY);
    return RunIn(dir_, arguments, env);
  }

  test_support::ScratchFolder scratch_;
  const fs::path dir_ = scratch_.path();
};

// The shortest part of the show, so that each run stays quick.
constexpr const char* kPart = "credits";

TEST_F(CaptureTest, BadCommandLinesGiveTheUsageAndCode2) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"a.mod", "b.mod"},
      {"--bogus", "tiny.mod"},
      {"--out"},
      {"--frames", "5-2", "tiny.mod"},
      {"--frames", "0-3", "tiny.mod"},
      {"--frames", "7", "tiny.mod"},
      {"--time", "24:00:00", "tiny.mod"},
      {"--time", "12:5:00", "tiny.mod"},
      {"--only", "nothing", "tiny.mod"},
  };
  for (const auto& arguments : cases) {
    std::string joined;
    for (const auto& a : arguments) joined += a + " ";
    SCOPED_TRACE(joined);
    const auto result = Capture(arguments);
    EXPECT_EQ(result.code, 2);
    EXPECT_NE(result.err.find("usage: bumpshow-capture"), std::string::npos) << result.err;
    EXPECT_FALSE(fs::exists(dir_ / "capture"));
  }
}

TEST_F(CaptureTest, VideoWithoutFfmpegIsRefusedBeforeTheRun) {
  fs::create_directories(dir_ / "empty_path");
  const auto result =
      Capture({"--video", "show.mp4", "tiny.mod"}, {{"PATH", (dir_ / "empty_path").string()}});
  EXPECT_EQ(result.code, 1);
  EXPECT_NE(result.err.find("ffmpeg"), std::string::npos) << result.err;
  EXPECT_FALSE(fs::exists(dir_ / "capture"));
}

struct Manifest {
  std::vector<std::int64_t> numbers, ms;
  std::vector<std::string> modes, causes;
};

Manifest ReadManifest(const fs::path& path) {
  Manifest m;
  for (const std::string& line : test_support::ReadLines(path)) {
    std::istringstream fields(line);
    std::int64_t number, ms;
    std::string mode, cause;
    fields >> number >> ms >> mode >> cause;
    m.numbers.push_back(number);
    m.ms.push_back(ms);
    m.modes.push_back(mode);
    m.causes.push_back(cause);
  }
  return m;
}

// Largest distance of a sample from silence.
int Loudness(const test_support::Wav& wav) {
  int peak = 0;
  if (wav.bits == 8) {
    for (std::uint8_t b : wav.data) peak = std::max(peak, std::abs(b - 128));
  } else {
    for (std::size_t i = 0; i + 1 < wav.data.size(); i += 2)
      peak =
          std::max(peak, std::abs(static_cast<std::int16_t>(wav.data[i] | wav.data[i + 1] << 8)));
  }
  return peak;
}

TEST_F(CaptureTest, ShortRunWritesFramesAndTheSoundOfTheConfiguredCard) {
  struct Case {
    std::uint16_t rate, output_mode;
    unsigned channels, bits;
  };
  for (const Case c : {Case{44100, 10, 2, 16}, Case{22050, 5, 1, 8}}) {
    SCOPED_TRACE(c.rate);
    WriteBytes(dir_ / "MIDAS.CFG", SoundBlaster16Config(c.rate, c.output_mode));
    fs::remove_all(dir_ / "cap");
    const auto result =
        Capture({"--only", kPart, "--out", "cap", "--frames", "2-3", "--wav", "s.wav", "tiny.mod"});
    ASSERT_EQ(result.code, 0) << result.err;

    const Manifest m = ReadManifest(dir_ / "cap" / "frames.tsv");
    ASSERT_GT(m.numbers.size(), 3u);
    for (std::size_t i = 0; i < m.numbers.size(); ++i) {
      ASSERT_EQ(m.numbers[i], static_cast<std::int64_t>(i + 1));
      if (i > 0) {
        ASSERT_GE(m.ms[i], m.ms[i - 1]);
      }
      ASSERT_TRUE(m.modes[i] == "13h" || m.modes[i] == "3") << m.modes[i];
    }
    // Only the chosen frames' images.
    std::vector<std::string> images;
    for (const auto& entry : fs::directory_iterator(dir_ / "cap"))
      if (entry.path().extension() == ".png") images.push_back(entry.path().filename());
    std::sort(images.begin(), images.end());
    EXPECT_EQ(images, (std::vector<std::string>{"000002.png", "000003.png"}));

    const test_support::Wav wav = test_support::ReadWav(dir_ / "s.wav");
    ASSERT_TRUE(wav.valid);
    EXPECT_EQ(wav.rate, c.rate);
    EXPECT_EQ(wav.channels, c.channels);
    EXPECT_EQ(wav.bits, c.bits);
    EXPECT_GT(Loudness(wav), c.bits == 8 ? 8 : 2000);
    // The sound lasts as long as the run, to within one refresh.
    const double seconds = static_cast<double>(wav.data.size()) / wav.block_align / wav.rate;
    EXPECT_NEAR(seconds * 1000, static_cast<double>(m.ms.back()), 1000.0 / 70 + 1);
  }
}

TEST_F(CaptureTest, TheTimeOfDayDecidesTheRandomDraws) {
  WriteBytes(dir_ / "MIDAS.CFG", SoundBlaster16Config(22050, 9));
  const auto run = [&](const char* out, const char* time) {
    const auto result = Capture({"--only", "spiral", "--time", time, "--out", out, "--frames",
                                 "1-40", "--wav", std::string(out) + ".wav", "tiny.mod"});
    ASSERT_EQ(result.code, 0) << result.err;
  };
  run("first", "07:30:15");
  run("again", "07:30:15");
  run("later", "07:30:16");
  const auto same = [&](const char* other) {
    for (const auto& entry : fs::directory_iterator(dir_ / "first"))
      if (test_support::ReadBytes(entry.path()) !=
          test_support::ReadBytes(dir_ / other / entry.path().filename()))
        return false;
    return true;
  };
  const auto files = std::distance(fs::directory_iterator(dir_ / "first"), {});
  ASSERT_GE(files, 41);  // 40 images and frames.tsv
  EXPECT_TRUE(same("again"));
  EXPECT_EQ(test_support::ReadBytes(dir_ / "first.wav"),
            test_support::ReadBytes(dir_ / "again.wav"));
  EXPECT_FALSE(same("later"));
}

// Each checksum line holds the CRC-32 of the bytes its frame's files hold:
// the indexed pixels and the palette as 6-bit values, or the text cells.
TEST_F(CaptureTest, ChecksumsMatchTheFramesFiles) {
  WriteBytes(dir_ / "MIDAS.CFG", SoundBlaster16Config(22050, 9));
  const auto result =
      Capture({"--only", "spiral", "--out", "cap", "--checksums", "sums.txt", "tiny.mod"});
  ASSERT_EQ(result.code, 0) << result.err;
  const std::vector<std::string> lines = test_support::ReadLines(dir_ / "sums.txt");
  const std::vector<std::string> manifest = test_support::ReadLines(dir_ / "cap" / "frames.tsv");
  ASSERT_EQ(lines.size(), manifest.size() + 1);
  EXPECT_EQ(lines.back(), "done");
  std::set<std::string> modes;
  for (std::size_t i = 0; i < manifest.size(); ++i) {
    char stem[32];
    std::snprintf(stem, sizeof stem, "cap/%06zu", i + 1);
    std::istringstream fields(manifest[i]);
    std::string number, ms, mode;
    fields >> number >> ms >> mode;
    modes.insert(mode);
    std::vector<std::uint8_t> bytes;
    if (mode == "13h") {
      const test_files::Png png = test_files::ReadPng(dir_ / (std::string(stem) + ".png"));
      ASSERT_TRUE(png.valid) << stem;
      bytes = png.pixels;
      for (std::uint8_t v : png.palette) bytes.push_back(v >> 2);
    } else {
      bytes = test_support::ReadBytes(dir_ / (std::string(stem) + ".cells"));
    }
    char expected[64];
    std::snprintf(expected, sizeof expected, "%s\t%s\t%s\t%08lx", number.c_str(), ms.c_str(),
                  mode.c_str(), crc32(0L, bytes.data(), static_cast<uInt>(bytes.size())));
    ASSERT_EQ(lines[i], expected);
  }
  EXPECT_EQ(modes, (std::set<std::string>{"13h", "3"}));
}

// The program's path on PATH, or empty.
fs::path OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path != nullptr ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');)
    if (fs::exists(fs::path(dir) / program)) return fs::path(dir) / program;
  return {};
}

// Pictures as small gray images, decoded by ffmpeg: every frame of a video,
// or one image scaled as the video scales it.
std::vector<std::vector<std::uint8_t>> Gray(const fs::path& dir, const fs::path& ffmpeg,
                                            const std::string& input, bool image) {
  const std::string filter =
      std::string(image ? "scale=960:720:flags=neighbor," : "") + "scale=240:180:flags=area";
  const auto result =
      RunIn(dir, {ffmpeg.string(), "-v", "error", "-i", input, "-vf", filter, "-fps_mode",
                  "passthrough", "-f", "rawvideo", "-pix_fmt", "gray", "-"});
  constexpr std::size_t kBytes = 240 * 180;
  std::vector<std::vector<std::uint8_t>> frames;
  for (std::size_t at = 0; at + kBytes <= result.out.size(); at += kBytes)
    frames.emplace_back(result.out.begin() + at, result.out.begin() + at + kBytes);
  return frames;
}

TEST_F(CaptureTest, VideoShowsEachChosenFrameUntilTheNextWithTheSound) {
  const fs::path ffmpeg = OnPath("ffmpeg"), ffprobe = OnPath("ffprobe");
  if (ffmpeg.empty() || ffprobe.empty()) GTEST_SKIP() << "ffmpeg is not installed";
  WriteBytes(dir_ / "MIDAS.CFG", SoundBlaster16Config(22050, 9));
  const auto result = Capture(
      {"--only", kPart, "--out", "cap", "--frames", "3-12", "--video", "v.mkv", "tiny.mod"});
  ASSERT_EQ(result.code, 0) << result.err;

  const auto probe =
      RunIn(dir_, {ffprobe.string(), "-v", "error", "-show_entries",
                   "stream=codec_type,width,height,r_frame_rate", "-of", "csv=p=0", "v.mkv"});
  EXPECT_EQ(probe.out, "video,960,720,70/1\naudio,0/0\n");

  // Frame n stands from its refresh until frame n + 1's: that many video
  // frames. Frames that look alike count as the first of them.
  const Manifest m = ReadManifest(dir_ / "cap" / "frames.tsv");
  ASSERT_GT(m.ms.size(), 13u);
  std::vector<std::vector<std::uint8_t>> images;
  std::vector<int> look;  // the first frame of the run with the same picture
  for (int frame = 3; frame <= 12; ++frame) {
    char name[32];
    std::snprintf(name, sizeof name, "cap/%06d.png", frame);
    images.push_back(Gray(dir_, ffmpeg, name, true).at(0));
    const auto same = std::find(images.begin(), images.end(), images.back());
    look.push_back(static_cast<int>(same - images.begin()) + 3);
  }
  using Runs = std::vector<std::pair<int, long>>;  // picture, video frames
  const auto add = [](Runs& runs, int picture, long count) {
    if (!runs.empty() && runs.back().first == picture)
      runs.back().second += count;
    else
      runs.emplace_back(picture, count);
  };
  const auto refresh = [&](std::size_t i) { return std::llround(m.ms[i] * 70 / 1000.0); };
  Runs expected, shown;
  for (std::size_t i = 2; i < 12; ++i) add(expected, look[i - 2], refresh(i + 1) - refresh(i));
  for (const auto& picture : Gray(dir_, ffmpeg, "v.mkv", false)) {
    std::size_t best = 0;
    long best_distance = -1;
    for (std::size_t k = 0; k < images.size(); ++k) {
      long distance = 0;
      for (std::size_t p = 0; p < picture.size(); ++p)
        distance += std::abs(picture[p] - images[k][p]);
      if (best_distance < 0 || distance < best_distance) {
        best_distance = distance;
        best = k;
      }
    }
    add(shown, look[best], 1);
  }
  EXPECT_EQ(shown, expected);
}

}  // namespace
