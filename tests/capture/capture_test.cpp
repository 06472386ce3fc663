#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <unistd.h>
#include <zlib.h>

#include "demo/parts.h"
#include "platform/crt_look.h"
#include "platform/recorder.h"
#include "platform/render.h"
#include "support/files.h"
#include "support/png_file.h"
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

  // Runs the capture tool with no programs on PATH: it must need none.
  test_support::RunResult Capture(std::vector<std::string> arguments,
                                  std::vector<std::pair<std::string, std::string>> env = {},
                                  std::vector<std::string> before = {}) {
    env.emplace_back("PATH", no_programs_.path().string());
    arguments.insert(arguments.begin(), CAPTURE_BINARY);
    arguments.insert(arguments.begin(), before.begin(), before.end());
    return RunIn(dir_, arguments, env);
  }

  test_support::ScratchFolder scratch_;
  const fs::path dir_ = scratch_.path();
  const test_support::ScratchFolder no_programs_;  // stays empty
};

// Runs that encode seconds of video.
class SlowCaptureTest : public CaptureTest {};

// The shortest part of the show, so that each run stays quick.
constexpr const char* kPart = "credits";

// Videos that would not be what was asked for: refused before the run,
// with the reason or the limit named, and the usage.
TEST_F(CaptureTest, VideosThatCannotBeWhatWasAskedForAreRefused) {
  // The option named as the parser names one with a wrong value.
  const std::vector<std::tuple<std::vector<std::string>, std::string, std::string>> refused = {
      {{"--video", "c.gif", "--fps", "70"}, "--fps", "use --fps 50 or less"},
      {{"--video", "v.mp4", "--crf", "0"}, "--crf", "name a .mkv"},
      {{"--video", "c.gif", "--scaling", "crt"}, "--scaling", "make a .mp4 or .mkv"},
      {{"--video", "v.MP4", "--video-size", "8192x8192"},
       "--video-size",
       "at most 139264 macroblocks a frame"},
      {{"--video", "v.mp4", "--video-size", "8192x4320", "--fps", "240"},
       "--fps",
       "at most 16711680 macroblocks a second"},
  };
  for (const auto& [arguments, option, reason] : refused) {
    SCOPED_TRACE(reason);
    std::vector<std::string> with_module = arguments;
    with_module.push_back("tiny.mod");
    const auto result = Capture(with_module);
    EXPECT_EQ(result.code, 2);
    EXPECT_EQ(result.err.rfind("bumpshow-capture: option '" + option + "': ", 0), 0u) << result.err;
    EXPECT_NE(result.err.find(reason), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("usage: bumpshow-capture"), std::string::npos) << result.err;
    EXPECT_FALSE(fs::exists(dir_ / arguments[1]));
  }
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
      if (entry.path().extension() == ".png") images.push_back(entry.path().filename().string());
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
      const test_support::Png png = test_support::ReadPng(dir_ / (std::string(stem) + ".png"));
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
      std::string(image ? "scale=1440:1080:flags=neighbor," : "") + "scale=240:180:flags=area";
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
  // The point cloud holds its fourth frame for 3 s; graphics frames have
  // no blink that changes them while held.
  constexpr int kFirst = 2, kLast = 12;
  const auto result = Capture({"--only", "cloud", "--out", "cap", "--frames",
                               std::to_string(kFirst) + "-" + std::to_string(kLast), "--video",
                               "v.mkv", "tiny.mod"});
  ASSERT_EQ(result.code, 0) << result.err;

  const auto probe =
      RunIn(dir_, {ffprobe.string(), "-v", "error", "-show_entries",
                   "stream=codec_type,width,height,r_frame_rate", "-of", "csv=p=0", "v.mkv"});
  EXPECT_EQ(probe.out, "video,1440,1080,70/1\naudio,0/0\n");

  // Frame n stands from its refresh until frame n + 1's: that many video
  // frames. Frames that look alike count as the first of them.
  const Manifest m = ReadManifest(dir_ / "cap" / "frames.tsv");
  ASSERT_GT(m.ms.size(), std::size_t{kLast + 1});
  std::vector<std::vector<std::uint8_t>> images;
  std::vector<int> look;  // the first frame of the run with the same picture
  for (int frame = kFirst; frame <= kLast; ++frame) {
    char name[32];
    std::snprintf(name, sizeof name, "cap/%06d.png", frame);
    images.push_back(Gray(dir_, ffmpeg, name, true).at(0));
    const auto same = std::find(images.begin(), images.end(), images.back());
    look.push_back(static_cast<int>(same - images.begin()) + kFirst);
  }
  using Runs = std::vector<std::pair<int, long>>;  // picture, video frames
  const auto add = [](Runs& runs, int picture, long count) {
    if (!runs.empty() && runs.back().first == picture)
      runs.back().second += count;
    else
      runs.emplace_back(picture, count);
  };
  const auto refresh = [&](std::size_t i) {
    return std::lround(static_cast<double>(m.ms[i]) * 70 / 1000.0);
  };
  Runs expected, shown;
  for (std::size_t i = kFirst - 1; i < kLast; ++i)
    add(expected, look[i - (kFirst - 1)], refresh(i + 1) - refresh(i));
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

std::string Probe(const fs::path& dir, const fs::path& ffprobe, const std::string& streams,
                  const std::string& entries, const std::string& file) {
  return RunIn(dir, {ffprobe.string(), "-v", "error", "-select_streams", streams, "-show_entries",
                     entries, "-of", "csv=p=0", file})
      .out;
}

// The top-level boxes of an MP4 file, in order.
std::vector<std::string> Boxes(const fs::path& path) {
  const test_support::Bytes bytes = test_support::ReadBytes(path);
  std::vector<std::string> boxes;
  for (std::size_t at = 0; at + 8 <= bytes.size();) {
    const std::uint64_t size =
        std::uint64_t{bytes[at]} << 24 | bytes[at + 1] << 16 | bytes[at + 2] << 8 | bytes[at + 3];
    boxes.emplace_back(bytes.begin() + static_cast<long>(at) + 4,
                       bytes.begin() + static_cast<long>(at) + 8);
    if (size < 8) break;
    at += size;
  }
  return boxes;
}

TEST_F(CaptureTest, VideoIsTaggedForItsSizeAndRateWithTheIndexFirst) {
  const fs::path ffprobe = OnPath("ffprobe");
  if (ffprobe.empty()) GTEST_SKIP() << "ffmpeg is not installed";
  WriteBytes(dir_ / "MIDAS.CFG", SoundBlaster16Config(22050, 9));
  struct Case {
    std::vector<std::string> options;
    const char* file;
    const char* video;  // codec, size, pixel aspect, colour, rate
    const char* audio;
  };
  const Case cases[] = {
      {{}, "v.mp4", "h264,1440,1080,1:1,tv,bt709,bt709,bt709,70/1", "aac"},
      {{"--video-size", "1920x1080", "--fps", "60", "--crf", "30"},
       "wide.mp4",
       "h264,1920,1080,3:4,tv,bt709,bt709,bt709,60/1",
       "aac"},
      {{}, "v.mkv", "ffv1,1440,1080,1:1,pc,gbr,iec61966-2-1,bt709,70/1", "flac"},
      {{"--video-size", "320x240"}, "V.MP4", "h264,320,240,1:1,tv,bt709,bt709,bt709,70/1", "aac"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::vector<std::string> arguments = {"--only", "spiral",  "--frames",
                                          "1-100",  "--video", c.file};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    arguments.push_back("tiny.mod");
    const auto result = Capture(arguments);
    ASSERT_EQ(result.code, 0) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(Probe(dir_, ffprobe, "v",
                    "stream=codec_name,width,height,sample_aspect_ratio,r_frame_rate,color_range,"
                    "color_space,color_transfer,color_primaries",
                    c.file),
              std::string(c.video) + "\n");
    EXPECT_EQ(Probe(dir_, ffprobe, "a", "stream=codec_name", c.file), std::string(c.audio) + "\n");
    if (std::string(c.file) != "v.mkv") {
      // The sound lasts as long as the picture, to within an audio frame.
      const double video = std::stod(Probe(dir_, ffprobe, "v", "stream=duration", c.file));
      const double audio = std::stod(Probe(dir_, ffprobe, "a", "stream=duration", c.file));
      EXPECT_NEAR(video, 100.0 / 70, 0.5 / 70);
      EXPECT_NEAR(audio, video, 1024.0 / 22050);
      const std::vector<std::string> boxes = Boxes(dir_ / c.file);
      const auto moov = std::find(boxes.begin(), boxes.end(), "moov");
      EXPECT_LT(moov, std::find(boxes.begin(), boxes.end(), "mdat"));
    }
  }
  // No folder of frames unless asked for, nothing left behind.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir_))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"MIDAS.CFG", "V.MP4", "tiny.mod", "v.mkv", "v.mp4",
                                             "wide.mp4"}));
}

// The lossless video holds the frames' own colours: each decoded frame is
// the PNG of the frame it shows, enlarged, pixel for pixel (at 1600x1200 a
// mode 13h pixel is 5x6 video pixels, at 1440x800 a text pixel is 2x2).
TEST_F(SlowCaptureTest, LosslessVideoIsThePngsEnlargedExactly) {
  const fs::path ffmpeg = OnPath("ffmpeg");
  if (ffmpeg.empty()) GTEST_SKIP() << "ffmpeg is not installed";
  WriteBytes(dir_ / "MIDAS.CFG", SoundBlaster16Config(22050, 9));
  struct Case {
    const char* part;
    int first, last;
    int width, height;
  };
  for (const Case c : {Case{"spiral", 120, 124, 1600, 1200}, Case{"credits", 3, 6, 1440, 800}}) {
    SCOPED_TRACE(c.part);
    fs::remove_all(dir_ / "cap");
    const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
    const auto result = Capture({"--only", c.part, "--out", "cap", "--frames",
                                 std::to_string(c.first) + "-" + std::to_string(c.last), "--video",
                                 "v.mkv", "--video-size", size, "tiny.mod"});
    ASSERT_EQ(result.code, 0) << result.err;
    const auto decoded = RunIn(dir_, {ffmpeg.string(), "-v", "error", "-i", "v.mkv", "-f",
                                      "rawvideo", "-pix_fmt", "rgb24", "-"});
    const std::size_t frame_bytes = static_cast<std::size_t>(c.width) * c.height * 3;
    const std::size_t count = decoded.out.size() / frame_bytes;
    ASSERT_GT(count, 0u);
    ASSERT_EQ(decoded.out.size(), count * frame_bytes);
    // Video frame i shows the last frame begun by the first's refresh + i.
    const Manifest m = ReadManifest(dir_ / "cap" / "frames.tsv");
    const auto refresh = [&](int frame) {
      return std::lround(static_cast<double>(m.ms.at(frame - 1)) * 70 / 1000.0);
    };
    std::set<int> shown;
    for (std::size_t i = 0; i < count; ++i) {
      const long at = refresh(c.first) + static_cast<long>(i);
      int frame = c.first;
      while (frame < c.last && refresh(frame + 1) <= at) ++frame;
      // A held text frame blinks on in the video; its PNG has one phase.
      if (machine::BlinkOn(at) != machine::BlinkOn(refresh(frame))) continue;
      shown.insert(frame);
      char name[32];
      std::snprintf(name, sizeof name, "cap/%06d.png", frame);
      const test_support::Png png = test_support::ReadPng(dir_ / name);
      ASSERT_TRUE(png.valid) << name;
      const int across = c.width / static_cast<int>(png.width);
      const int down = c.height / static_cast<int>(png.height);
      const bool indexed = !png.palette.empty();
      const auto* picture =
          reinterpret_cast<const std::uint8_t*>(decoded.out.data()) + i * frame_bytes;
      long differing = 0;
      for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
          const std::size_t source = (y / down) * png.width + x / across;
          for (int k = 0; k < 3; ++k) {
            const int expected =
                indexed ? png.palette[png.pixels[source] * 3 + k] : png.pixels[source * 3 + k];
            differing += picture[(static_cast<std::size_t>(y) * c.width + x) * 3 + k] != expected;
          }
        }
      EXPECT_EQ(differing, 0) << "video frame " << i << " against " << name;
    }
    EXPECT_GT(shown.size(), 2u);
  }
}

// With --scaling crt the video shows the monitor's look of each frame (the
// MKV exactly, the MP4's planes within a step or two), while the folder's
// frames stay the screen's own pictures.
TEST_F(SlowCaptureTest, CrtVideoIsTheMonitorsLookOfTheExactFrames) {
  const fs::path ffmpeg = OnPath("ffmpeg");
  if (ffmpeg.empty()) GTEST_SKIP() << "ffmpeg is not installed";
  WriteBytes(dir_ / "MIDAS.CFG", SoundBlaster16Config(22050, 9));
  constexpr int kWidth = 960, kHeight = 720;
  constexpr int kFirst = 120;
  for (const char* video : {"v.mkv", "v.mp4"}) {
    SCOPED_TRACE(video);
    fs::remove_all(dir_ / "cap");
    const bool mkv = std::string(video) == "v.mkv";
    std::vector<std::string> arguments = {
        "--only",  "spiral",    "--out",
        "cap",     "--frames",  std::to_string(kFirst) + "-" + std::to_string(kFirst),
        "--video", video,       "--video-size",
        "960x720", "--scaling", "crt"};
    // A quality only H.264 takes: the MKV is lossless.
    if (!mkv) arguments.insert(arguments.end(), {"--crf", "1"});
    arguments.push_back("tiny.mod");
    const auto result = Capture(arguments);
    ASSERT_EQ(result.code, 0) << result.err;
    const test_support::Png png = test_support::ReadPng(dir_ / "cap" / "000120.png");
    ASSERT_TRUE(png.valid);
    ASSERT_EQ(png.width, 320u);
    ASSERT_EQ(png.height, 200u);
    std::vector<machine::Rgb> palette;
    for (std::size_t i = 0; i + 2 < png.palette.size(); i += 3)
      palette.push_back({png.palette[i], png.palette[i + 1], png.palette[i + 2]});
    const std::vector<std::uint8_t> want =
        machine::RenderCrt({png.pixels.data(), 320, 200, palette}, kWidth, kHeight);
    // The first video frame: the chosen frame.
    const auto decoded =
        RunIn(dir_, {ffmpeg.string(), "-v", "error", "-i", video, "-frames:v", "1", "-f",
                     "rawvideo", "-pix_fmt", mkv ? "rgb24" : "yuv420p", "-"});
    const auto* got = reinterpret_cast<const std::uint8_t*>(decoded.out.data());
    if (mkv) {
      ASSERT_EQ(decoded.out.size(), want.size());
      EXPECT_TRUE(std::equal(want.begin(), want.end(), got));
      continue;
    }
    ASSERT_EQ(decoded.out.size(), std::size_t{kWidth} * kHeight * 3 / 2);
    // The luma plane against BT.709's of the look, in the video's range.
    double sum = 0;
    int most = 0;
    for (std::size_t i = 0; i < std::size_t{kWidth} * kHeight; ++i) {
      const double y =
          16 +
          219 * (0.2126 * want[i * 3] + 0.7152 * want[i * 3 + 1] + 0.0722 * want[i * 3 + 2]) / 255;
      const int diff = static_cast<int>(std::lround(std::abs(got[i] - y)));
      sum += diff;
      most = std::max(most, diff);
    }
    EXPECT_LE(sum / (kWidth * kHeight), 2.0);
    EXPECT_LE(most, 16);
  }
}

// The blocks of a GIF: each frame's delay in hundredths and its palette.
struct GifFrame {
  int delay;
  std::vector<std::uint8_t> palette;
};

std::vector<GifFrame> ReadGif(const fs::path& path, int& width, int& height) {
  const test_support::Bytes b = test_support::ReadBytes(path);
  std::vector<GifFrame> frames;
  if (b.size() < 13 || std::string(b.begin(), b.begin() + 6) != "GIF89a") return frames;
  const auto u16 = [&](std::size_t at) { return b[at] | b[at + 1] << 8; };
  width = u16(6);
  height = u16(8);
  std::size_t at = 13;
  std::vector<std::uint8_t> global;
  if (b[10] & 0x80) {
    const std::size_t size = 3u << ((b[10] & 7) + 1);
    global.assign(b.begin() + 13, b.begin() + static_cast<long>(13 + size));
    at += size;
  }
  const auto skip_blocks = [&] {
    while (at < b.size() && b[at] != 0) at += b[at] + 1u;
    ++at;
  };
  int delay = 0;
  while (at < b.size() && b[at] != 0x3B) {
    if (b[at] == 0x21) {
      if (b[at + 1] == 0xF9) delay = u16(at + 4);
      at += 2;
      skip_blocks();
    } else if (b[at] == 0x2C) {
      const std::uint8_t flags = b[at + 9];
      at += 10;
      std::vector<std::uint8_t> palette = global;
      if (flags & 0x80) {
        const std::size_t size = 3u << ((flags & 7) + 1);
        palette.assign(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + size));
        at += size;
      }
      ++at;  // LZW code size
      skip_blocks();
      frames.push_back({delay, palette});
    } else {
      break;
    }
  }
  return frames;
}

TEST_F(CaptureTest, GifHoldsEachPictureWithItsOwnPalette) {
  WriteBytes(dir_ / "MIDAS.CFG", SoundBlaster16Config(22050, 9));
  // The point cloud's palette fades in over its first frames, then one is
  // held for 3 s.
  const auto result = Capture(
      {"--only", "cloud", "--out", "cap", "--frames", "1-12", "--video", "c.gif", "tiny.mod"});
  ASSERT_EQ(result.code, 0) << result.err;
  int width = 0, height = 0;
  const std::vector<GifFrame> gif = ReadGif(dir_ / "c.gif", width, height);
  EXPECT_EQ(width, 640);
  EXPECT_EQ(height, 480);

  // At 50 a second, output frame i shows the last frame begun by refresh
  // first + i * 70 / 50; alike pictures in a row are one GIF frame.
  const Manifest m = ReadManifest(dir_ / "cap" / "frames.tsv");
  ASSERT_GT(m.ms.size(), 13u);
  const auto refresh = [&](std::size_t i) {
    return std::lround(static_cast<double>(m.ms[i]) * 70 / 1000.0);
  };
  std::vector<test_support::Png> pngs;
  for (int frame = 1; frame <= 12; ++frame) {
    char name[32];
    std::snprintf(name, sizeof name, "cap/%06d.png", frame);
    pngs.push_back(test_support::ReadPng(dir_ / name));
  }
  std::vector<GifFrame> expected;
  std::size_t shown = 0;
  long start = 0;
  const auto centiseconds = [](long i) { return (i * 200 + 50) / 100; };
  for (long i = 0;; ++i) {
    const long at = refresh(0) + i * 70 / 50;
    if (at >= refresh(12)) {
      expected.back().delay = static_cast<int>(centiseconds(i) - centiseconds(start));
      break;
    }
    std::size_t frame = shown;
    while (frame + 1 < 12 && refresh(frame + 1) <= at) ++frame;
    const bool same = i > 0 && pngs[frame].pixels == pngs[shown].pixels &&
                      pngs[frame].palette == pngs[shown].palette;
    if (i == 0 || !same) {
      if (i > 0) expected.back().delay = static_cast<int>(centiseconds(i) - centiseconds(start));
      expected.push_back({0, pngs[frame].palette});
      start = i;
    }
    shown = frame;
  }
  ASSERT_EQ(gif.size(), expected.size());
  for (std::size_t k = 0; k < gif.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(gif[k].delay, expected[k].delay);
    EXPECT_EQ(gif[k].palette, expected[k].palette);
  }
}

// Every output on a full disk (and on /dev/full): one line, nothing on
// stdout, exit code 1, nothing left behind.
TEST_F(CaptureTest, FailedWritesLeaveNoFilesAndSayWhy) {
  WriteBytes(dir_ / "MIDAS.CFG", SoundBlaster16Config(22050, 9));
  const fs::path full = dir_ / "full";
  fs::create_directories(full);
  const bool mounted =
      RunIn(dir_, {"/bin/mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", full.string()}).code ==
      0;
  struct Unmount {
    const fs::path& dir;
    const fs::path& full;
    bool mounted;
    ~Unmount() {
      if (mounted) RunIn(dir, {"/bin/umount", full.string()});
    }
  } unmount{dir_, full, mounted};
  struct Case {
    std::vector<std::string> options;
    std::string named;  // the file the message names
  };
  std::vector<Case> cases;
#ifndef _WIN32
  cases.push_back({{"--wav", "/dev/full"}, "/dev/full"});
#endif
  if (mounted) {
    const std::string f = full.string();
    cases.push_back({{"--out", f + "/cap"}, f + "/cap/000001.png"});
    cases.push_back({{"--wav", f + "/s.wav"}, f + "/s.wav"});
    cases.push_back({{"--checksums", f + "/c.txt"}, f + "/c.txt"});
    cases.push_back({{"--video", f + "/v.gif"}, f + "/v.gif"});
    cases.push_back({{"--video", f + "/v.mp4"}, f + "/v.mp4"});
  }
  // Fills the disk up to its last byte.
  const auto fill = [&] {
    std::ofstream filler(full / "filler", std::ios::binary | std::ios::app);
    const std::string block(4096, 'x');
    while (filler.write(block.data(), block.size()) && filler.flush()) {
    }
    // Then byte by byte: what the last block left free holds a small file.
    filler.clear();
    while (filler.put('x') && filler.flush()) {
    }
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options.back());
    if (mounted) fill();
    std::vector<std::string> arguments = {"--only", "plasma"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    arguments.push_back("tiny.mod");
    const auto result = Capture(arguments);
    EXPECT_EQ(result.code, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err,
              "bumpshow-capture: cannot write '" + c.named + "': No space left on device\n");
    if (mounted) {
      for (const auto& entry : fs::recursive_directory_iterator(full))
        EXPECT_TRUE(!entry.is_regular_file() || entry.path().filename() == "filler")
            << entry.path();
    }
  }
  // A module that does not load leaves no WAV, nor the folder it made.
  const auto result = Capture({"--wav", "s.wav", "--out", "newdir", "missing.mod"});
  EXPECT_EQ(result.code, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_NE(result.err.find("MIDAS Error"), std::string::npos) << result.err;
  EXPECT_FALSE(fs::exists(dir_ / "s.wav"));
  EXPECT_FALSE(fs::exists(dir_ / "newdir"));
  if (!mounted) GTEST_SKIP() << "no tmpfs could be mounted (needs root): only /dev/full tested";
}

std::vector<std::string> Listing(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A signal at a fixed frame of the run: every output goes, the old file of
// the name stays, one line, exit code 128 + the signal.
TEST_F(CaptureTest, SignalsEndTheRunWithNothingWritten) {
  WriteBytes(dir_ / "MIDAS.CFG", SoundBlaster16Config(22050, 9));
#ifdef SIGHUP
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) {
#else
  for (const int signal : {SIGINT, SIGTERM}) {
#endif
    SCOPED_TRACE(signal);
    WriteBytes(dir_ / "v.mp4", {'o', 'l', 'd'});
    const auto result = Capture({"--only", "plasma", "--video", "v.mp4", "--wav", "s.wav",
                                 "--checksums", "c.txt", "--out", "newdir", "tiny.mod"},
                                {{"BUMPSHOW_CAPTURE_RAISE", std::to_string(signal) + "@150"}});
    EXPECT_EQ(result.code, 128 + signal);
    EXPECT_EQ(result.out, "");
#ifdef SIGPIPE
    // A reader that went away is no news: quiet, as Unix tools are.
    EXPECT_EQ(result.err, signal == SIGPIPE ? "" : "bumpshow-capture: interrupted\n");
#else
    EXPECT_EQ(result.err, "bumpshow-capture: interrupted\n");
#endif
    EXPECT_EQ(test_support::ReadBytes(dir_ / "v.mp4"), (test_support::Bytes{'o', 'l', 'd'}));
    EXPECT_EQ(Listing(dir_), (std::vector<std::string>{"MIDAS.CFG", "tiny.mod", "v.mp4"}));
  }
}

// Outputs that are not regular files are written in place, never renamed
// over: "-" (the standard output), a pipe, a FIFO, /dev/stdout and
// /dev/null. A WAV to a pipe is the file's bytes, its header first. The
// system's own /dev is touched only in a private mount namespace with a
// /dev of its own.
TEST_F(CaptureTest, StreamsAndDevicesAreWrittenInPlace) {
#ifdef _WIN32
  GTEST_SKIP() << "POSIX pipes, FIFOs and devices";
#else
  WriteBytes(dir_ / "MIDAS.CFG", SoundBlaster16Config(22050, 9));
  ASSERT_EQ(
      Capture({"--only", kPart, "--wav", "ref.wav", "--checksums", "ref.txt", "tiny.mod"}).code, 0);
  const test_support::Bytes wav = test_support::ReadBytes(dir_ / "ref.wav");
  const test_support::Bytes sums = test_support::ReadBytes(dir_ / "ref.txt");
  const std::string capture = std::string("'") + CAPTURE_BINARY + "' --only " + kPart + " ";
  struct Case {
    std::string script;  // leaves its output in got
    const test_support::Bytes& expected;
  };
  const Case cases[] = {
      {capture + "--wav - tiny.mod | cat > got", wav},
      {capture + "--checksums - tiny.mod > got", sums},
      {"mkfifo f.wav && { cat f.wav > got & } && " + capture +
           "--wav f.wav tiny.mod && wait &&"
           " [ -p f.wav ]",
       wav},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    const auto result = RunIn(dir_, {"/bin/sh", "-c", c.script});
    ASSERT_EQ(result.code, 0) << result.err;
    EXPECT_TRUE(test_support::ReadBytes(dir_ / "got") == c.expected);
    fs::remove(dir_ / "got");
    fs::remove(dir_ / "f.wav");
  }
  // A video that must be read back cannot go to a pipe; a Matroska can.
  const auto mp4 =
      RunIn(dir_, {"/bin/sh", "-c", "mkfifo v.mp4 && " + capture + "--video v.mp4 tiny.mod"});
  EXPECT_EQ(mp4.code, 2);
  EXPECT_NE(mp4.err.find("option '--video': an MP4 has its index at the front"), std::string::npos)
      << mp4.err;
  const auto mkv =
      RunIn(dir_, {"/bin/sh", "-c",
                   capture + "--video - --video-size 64x48 tiny.mod | head -c 4 | od -An -tx1"});
  EXPECT_EQ(mkv.out, " 1a 45 df a3\n") << mkv.err;  // EBML's magic

  if (RunIn(dir_, {"/usr/bin/unshare", "-m", "/bin/true"}).code != 0)
    GTEST_SKIP() << "unshare -m is not allowed here: /dev/stdout and /dev/null untested";
  const auto devices =
      RunIn(dir_, {"/usr/bin/unshare", "-m", "/bin/sh", "-c",
                   "mount --make-rprivate / && mount -t tmpfs none /dev &&"
                   " ln -s /proc/self/fd/1 /dev/stdout && mknod /dev/null c 1 3 && " +
                       capture + "--wav /dev/stdout tiny.mod > got && " + capture +
                       "--wav /dev/null --checksums /dev/null tiny.mod &&"
                       " [ -L /dev/stdout ] && [ -c /dev/null ] && ls -A /dev"});
  ASSERT_EQ(devices.code, 0) << devices.err;
  EXPECT_EQ(devices.out, "null\nstdout\n");
  EXPECT_TRUE(test_support::ReadBytes(dir_ / "got") == wav);
#endif
}

// Names that a program taking URLs or options would read as something else.
TEST_F(CaptureTest, OutputsGoWhereverTheirPathsSay) {
  WriteBytes(dir_ / "MIDAS.CFG", SoundBlaster16Config(22050, 9));
  const fs::path ffprobe = OnPath("ffprobe");
#ifdef _WIN32
  // A colon or a line break is no part of a Windows name.
  for (const std::string folder : {"-dash", "with space"}) {
#else
  for (const std::string folder : {"take:2", "-dash", "with space", "new\nline"}) {
#endif
    SCOPED_TRACE(folder);
    fs::create_directories(dir_ / folder);
    for (const std::string file : {"o.mp4", "o.mkv", "o.gif"}) {
      const std::string video = folder + "/" + file, wav = folder + "/o.wav";
      const auto result = Capture({"--only", "credits", "--frames", "1-20", "--video", video,
                                   "--video-size", "160x120", "--wav", wav, "tiny.mod"});
      ASSERT_EQ(result.code, 0) << video << ": " << result.err;
      EXPECT_TRUE(test_support::ReadWav(dir_ / wav).valid);
      if (!ffprobe.empty() && file != "o.gif") {
        EXPECT_EQ(Probe(dir_, ffprobe, "v:0", "stream=width", "file:" + video), "160\n");
      }
    }
    EXPECT_EQ(Listing(dir_ / folder),
              (std::vector<std::string>{"o.gif", "o.mkv", "o.mp4", "o.wav"}));
    fs::remove_all(dir_ / folder);
  }
}

// A chapter for each part, where the parts table starts it, and a title.
TEST_F(CaptureTest, VideosHaveTheShowsChaptersAndTitle) {
  const fs::path ffprobe = OnPath("ffprobe");
  if (ffprobe.empty()) GTEST_SKIP() << "ffmpeg is not installed";
  WriteBytes(dir_ / "MIDAS.CFG", SoundBlaster16Config(8000, 1));
  for (const char* file : {"show.mp4", "show.mkv"}) {
    SCOPED_TRACE(file);
    const auto result = Capture({"--video", file, "--video-size", "64x48", "tiny.mod"});
    ASSERT_EQ(result.code, 0) << result.err;
    EXPECT_EQ(RunIn(dir_, {ffprobe.string(), "-v", "error", "-show_entries", "format_tags=title",
                           "-of", "csv=p=0", file})
                  .out,
              "BUMPSHOW\n");
    std::istringstream chapters(
        RunIn(dir_, {ffprobe.string(), "-v", "error", "-show_entries",
                     "chapter=start_time,end_time:chapter_tags=title", "-of", "csv=p=0:s=|", file})
            .out);
    std::vector<std::string> lines;
    for (std::string line; std::getline(chapters, line);) lines.push_back(line);
    const auto parts = demo::Parts();
    ASSERT_EQ(lines.size(), parts.size());
    std::int64_t start = 0;
    for (std::size_t i = 0; i < parts.size(); ++i) {
      std::istringstream fields(lines[i]);
      std::string begin, end, title;
      std::getline(fields, begin, '|');
      std::getline(fields, end, '|');
      std::getline(fields, title);
      EXPECT_EQ(title, parts[i].title);
      // The video starts with the first frame, a refresh into the run.
      EXPECT_NEAR(std::stod(begin), static_cast<double>(start) / 1000.0, 1.0 / 70) << title;
      start += parts[i].length_ms;
      if (i + 1 < parts.size()) {
        EXPECT_NEAR(std::stod(end), static_cast<double>(start) / 1000.0, 1.0 / 70) << title;
      }
    }
  }
}

// With --frames the video is as long as the frames kept, and its chapters
// are cut to them: a part outside has none.
TEST_F(CaptureTest, VideosHaveChaptersCutToTheFramesKept) {
  const fs::path ffprobe = OnPath("ffprobe");
  if (ffprobe.empty()) GTEST_SKIP() << "ffmpeg is not installed";
  WriteBytes(dir_ / "MIDAS.CFG", SoundBlaster16Config(8000, 1));
  for (const char* file : {"cut.mp4", "cut.mkv"}) {
    SCOPED_TRACE(file);
    // Frames 250-400 of the run from the plasma on: the plasma's end and
    // the point cloud's start; the credits are outside.
    const auto result = Capture({"--from", "plasma", "--frames", "250-400", "--video", file,
                                 "--video-size", "64x48", "tiny.mod"});
    ASSERT_EQ(result.code, 0) << result.err;
    const auto seconds = [&](const char* entries, const char* streams) {
      return std::stod(
          RunIn(dir_, {ffprobe.string(), "-v", "error", "-select_streams", streams, "-count_frames",
                       "-show_entries", entries, "-of", "csv=p=0", file})
              .out);
    };
    // The container's length is the video's frames'.
    const double length = seconds("format=duration", "v:0");
    EXPECT_NEAR(length, seconds("stream=nb_read_frames", "v:0") / 70, 2.0 / 70);
    std::istringstream chapters(
        RunIn(dir_, {ffprobe.string(), "-v", "error", "-show_entries",
                     "chapter=end_time:chapter_tags=title", "-of", "csv=p=0:s=|", file})
            .out);
    std::vector<std::string> titles;
    double last_end = 0;
    for (std::string line; std::getline(chapters, line);) {
      last_end = std::stod(line.substr(0, line.find('|')));
      titles.push_back(line.substr(line.find('|') + 1));
    }
    EXPECT_EQ(titles, (std::vector<std::string>{std::string(demo::FindPart("plasma")->title),
                                                std::string(demo::FindPart("cloud")->title)}));
    EXPECT_NEAR(last_end, length, 2.0 / 70);
  }
}

// The progress line's total is the video's frames in all, known before the
// run from its length: as many as the video has, at any rate.
TEST_F(CaptureTest, TheVideosFramesAreKnownBeforeTheRun) {
  const fs::path ffprobe = OnPath("ffprobe");
  if (ffprobe.empty()) GTEST_SKIP() << "ffmpeg is not installed";
  WriteBytes(dir_ / "MIDAS.CFG", SoundBlaster16Config(8000, 1));
  struct Case {
    const char* option;
    const char* part;
    int fps;
  };
  for (const Case c : {Case{"--only", "plasma", 70}, Case{"--only", "light", 70},
                       Case{"--only", "credits", 25}, Case{"--from", "cloud", 70}}) {
    SCOPED_TRACE(std::string(c.part) + " at " + std::to_string(c.fps));
    const auto result = Capture({c.option, c.part, "--video", "v.mkv", "--video-size", "32x24",
                                 "--fps", std::to_string(c.fps), "tiny.mod"});
    ASSERT_EQ(result.code, 0) << result.err;
    const demo::PartRun run =
        c.option == std::string("--from") ? demo::PartRun::kToTheEnd : demo::PartRun::kAlone;
    EXPECT_EQ(
        RunIn(dir_, {ffprobe.string(), "-v", "error", "-count_frames", "-select_streams", "v:0",
                     "-show_entries", "stream=nb_read_frames", "-of", "csv=p=0", "v.mkv"})
            .out,
        std::to_string(
            machine::VideoFramesOfRun(demo::RunLengthMs(demo::FindPart(c.part), run), c.fps)) +
            "\n");
  }
}

// The same run gives the same files byte for byte, on one core or many.
TEST_F(SlowCaptureTest, VideosAreTheSameRunToRunAndOnAnyNumberOfCores) {
#ifdef _WIN32
  GTEST_SKIP() << "takes the cores away with taskset";
#endif
  WriteBytes(dir_ / "MIDAS.CFG", SoundBlaster16Config(22050, 9));
  for (const std::vector<std::string>& video :
       {std::vector<std::string>{"plasma.mp4"}, {"plasma.mkv", "--video-size", "320x240"}}) {
    SCOPED_TRACE(video[0]);
    const auto run = [&](const std::string& name, std::vector<std::string> before,
                         const std::vector<std::string>& options = {}) {
      std::vector<std::string> arguments = {"--only", "plasma", "--video", name};
      arguments.insert(arguments.end(), video.begin() + 1, video.end());
      arguments.insert(arguments.end(), options.begin(), options.end());
      arguments.push_back("tiny.mod");
      const auto result = Capture(arguments, {}, std::move(before));
      ASSERT_EQ(result.code, 0) << result.err;
    };
    run("first-" + video[0], {});
    run("again-" + video[0], {});
    run("one-core-" + video[0], {"/usr/bin/taskset", "-c", "0"});
    // As many pieces at once as asked: the same pieces, joined in order.
    run("jobs-1-" + video[0], {}, {"--jobs", "1"});
    run("jobs-4-" + video[0], {}, {"--jobs", "4"});
    const test_support::Bytes first = test_support::ReadBytes(dir_ / ("first-" + video[0]));
    ASSERT_GT(first.size(), 10'000u);
    EXPECT_TRUE(first == test_support::ReadBytes(dir_ / ("again-" + video[0])));
    EXPECT_TRUE(first == test_support::ReadBytes(dir_ / ("one-core-" + video[0])));
    EXPECT_TRUE(first == test_support::ReadBytes(dir_ / ("jobs-1-" + video[0])));
    EXPECT_TRUE(first == test_support::ReadBytes(dir_ / ("jobs-4-" + video[0])));
  }
}

// A link planted at every temporary name the run may take (the names
// depend on its process id, so a shell plants them and then becomes the
// run): none is written through, every output is a file of its own.
TEST_F(CaptureTest, PlantedLinksAtTemporaryNamesAreNeverFollowed) {
#ifdef _WIN32
  GTEST_SKIP() << "plants links with a POSIX shell";
#endif
  WriteBytes(dir_ / "MIDAS.CFG", SoundBlaster16Config(22050, 9));
  WriteBytes(dir_ / "victim", {'k', 'e', 'e', 'p'});
  fs::create_directories(dir_ / "cap");
  const std::string plant =
      "n=0; while [ $n -lt 16 ]; do"
      " for f in v.mp4 v.mkv v.gif s.wav c.txt cap/frames.tsv cap/000001.png cap/000002.png; do"
      "  case $f in */*) d=${f%/*};; *) d=.;; esac;"
      "  /bin/ln -s \"$PWD/victim\" \"$d/.${f##*/}.$$.$n.tmp\";"
      " done; n=$((n + 1)); done; exec \"$0\" \"$@\"";
  for (const char* video : {"v.mp4", "v.mkv", "v.gif"}) {
    SCOPED_TRACE(video);
    const auto result =
        Capture({"--only", "credits", "--frames", "1-2", "--video", video, "--video-size",
                 "160x120", "--wav", "s.wav", "--checksums", "c.txt", "--out", "cap", "tiny.mod"},
                {}, {"/bin/sh", "-c", plant});
    ASSERT_EQ(result.code, 0) << result.err;
    long links = 0;  // the plant took: they are all still there
    for (const auto& entry : fs::directory_iterator(dir_)) links += entry.is_symlink();
    EXPECT_GE(links, 5 * 16);
    EXPECT_EQ(test_support::ReadBytes(dir_ / "victim"), (test_support::Bytes{'k', 'e', 'e', 'p'}));
    for (const char* output : {video, "s.wav", "c.txt", "cap/frames.tsv", "cap/000001.png"}) {
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir_ / output))) << output;
      EXPECT_GT(fs::file_size(dir_ / output), 4u) << output;
    }
  }
}

// A leftover is known by its lock, not a process id: a live capture keeps
// its temporary (it waits on a FIFO with its WAV's temporary open) while a
// run in another PID namespace, which cannot see its process, starts beside
// it; a killed run's goes.
TEST_F(CaptureTest, LeftoversAreKnownByTheirLocksAcrossPidNamespaces) {
#ifdef _WIN32
  GTEST_SKIP() << "needs unshare and a FIFO";
#else
  if (RunIn(dir_, {"/usr/bin/unshare", "-p", "-f", "/bin/true"}).code != 0)
    GTEST_SKIP() << "unshare -p is not allowed here";
  WriteBytes(dir_ / "MIDAS.CFG", SoundBlaster16Config(22050, 9));
  const std::string capture = CAPTURE_BINARY;
  const std::string run = "--only credits --wav s.wav";
  const auto result =
      RunIn(dir_, {"/bin/sh", "-c",
                   "mkfifo gate.txt && '" + capture + "' " + run +
                       " --checksums gate.txt tiny.mod & a=$!; n=0;"
                       " until ls -A | grep -q '^[.]bumpshow-'; do"
                       "  sleep 0.05; n=$((n + 1)); [ $n -lt 1200 ] || exit 9; done;"
                       " /usr/bin/unshare -p -f '" +
                       capture + "' " + run +
                       " tiny.mod || exit 3;"
                       " cat gate.txt > sums.txt; wait $a || exit 4; rm gate.txt"});
  EXPECT_EQ(result.code, 0) << result.err;
  EXPECT_EQ(test_support::ReadLines(dir_ / "sums.txt").back(), "done");
  EXPECT_TRUE(test_support::ReadWav(dir_ / "s.wav").valid);

  // What a killed run leaves: no writer holds its lock.
  const std::string killed =
      "/usr/bin/unshare -p -f '" + capture + "' " + run + " --checksums c.txt tiny.mod";
  EXPECT_NE(RunIn(dir_, {"/bin/sh", "-c",
                         killed + " & a=$!; until ls -A | grep -q '^[.]bumpshow-'; do sleep 0.01;"
                                  " done; kill -9 $a; wait $a"})
                .code,
            0);
  WriteBytes(dir_ / ".s.wav.999999.0.tmp", {'u'});  // a user's file of the old form
  ASSERT_EQ(
      Capture({"--only", "credits", "--wav", "s.wav", "--checksums", "c.txt", "tiny.mod"}).code, 0);
  EXPECT_EQ(Listing(dir_), (std::vector<std::string>{".s.wav.999999.0.tmp", "MIDAS.CFG", "c.txt",
                                                     "s.wav", "sums.txt", "tiny.mod"}));
#endif
}

}  // namespace
