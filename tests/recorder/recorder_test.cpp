/*
 * Runs small scripted programs on the virtual machine with a recorder as its frontend, then reads
 * back what reached the disk: images, text cells, the frames.tsv manifest and WAV sound. Most
 * tests share one path: Record builds the recorder, hands it to RunProgram and ends the recording
 * with Commit or Discard. Machine state is global, so the fixture resets it before each test, and
 * a test that records more than once resets it between runs. Without that, the expected refresh
 * numbers and times would not hold.
 */
#include "platform/recorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/render.h"
#include "platform/run.h"
#include "support/files.h"
#include "support/png_file.h"
#include "support/run_program.h"
#include "support/scratch_folder.h"
#include "support/wav_file.h"

namespace {

namespace fs = std::filesystem;
using machine::RecorderFrontend;
using machine::RecorderOptions;
using machine::WaitCause;

class RecorderTest : public ::testing::Test {
 protected:
  void SetUp() override { machine::ResetMachine(); }

  // Runs program on a recorder writing into folder (under dir_, none when
  // empty); keeps the files when it succeeds.
  int Record(const std::string& folder, const std::function<void()>& program,
             RecorderOptions options = {}) {
    // An empty folder name leaves out_dir as the options carry it, which is how a run without a
    // folder is recorded.
    if (!folder.empty()) options.out_dir = dir_ / folder;
    auto recorder = std::make_unique<RecorderFrontend>(options);
    // The recorder is moved away on the next line, so the shared recording is taken first; it is
    // what commits, discards and later answers frames() and error().
    recording_ = recorder->recording();
    const int code = machine::RunProgram(std::move(recorder), [&] {
      program();
      return 0;
    });
    // Commit is tried only when the program ended with 0. If it fails, control falls through to
    // Discard, so the caller sees 1 both for a program that failed and for files that could not be
    // kept.
    if (code == 0 && recording_->Commit()) return 0;
    recording_->Discard();
    return 1;
  }

  static std::string Line(std::int64_t frame, std::int64_t refresh, const char* mode,
                          WaitCause cause) {
    // The refresh is turned into its start time in whole milliseconds; the division drops the
    // fraction, so refresh 1 reads 14.
    return std::to_string(frame) + "\t" +
           std::to_string(machine::RefreshStartNs(refresh) / 1'000'000) + "\t" + mode + "\t" +
           machine::WaitCauseName(cause);
  }

  test_support::ScratchFolder scratch_;
  // Initialised from scratch_, which must stay declared before it, as members are built in
  // declaration order.
  const fs::path dir_ = scratch_.path();
  std::shared_ptr<machine::Recording> recording_;
};

void SetDac(int index, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  // The index has to be written first, because the three data bytes that follow go to that entry,
  // in the order red, green, blue.
  machine::OutPort(machine::kPortDacWriteIndex, static_cast<std::uint8_t>(index));
  for (std::uint8_t v : {r, g, b}) machine::OutPort(machine::kPortDacData, v);
}

// A picture that differs per frame and uses every index.
void DrawFrame(int frame) {
  std::uint8_t* page = machine::GraphicsMemory();
  // Column, row and a per-frame constant are joined by exclusive or: in frame 3 the constant is
  // 111, so column 5 of row 2 gets 5 ^ 2 ^ 111 = 104. As 37 is odd, 256 successive frames all have
  // different constants in the low byte.
  for (int i = 0; i < machine::kGraphicsBytes; ++i)
    page[i] = static_cast<std::uint8_t>((i % 320) ^ (i / 320) ^ (frame * 37));
  SetDac(frame & 0xFF, static_cast<std::uint8_t>(frame), 63, 0);
}

TEST_F(RecorderTest, GraphicsFrameDecodesToMemoryAndDac) {
  std::vector<std::uint8_t> page;
  machine::Dac dac{};
  Record("out", [&] {
    machine::SetVideoMode(machine::kModeGraphics);
    DrawFrame(3);
    SetDac(0, 63, 32, 1);
    SetDac(255, 17, 0, 62);
    page.assign(machine::GraphicsMemory(), machine::GraphicsMemory() + machine::kGraphicsBytes);
    dac = machine::DacState();
    machine::FrameEnd();
  });
  const test_support::Png png = test_support::ReadPng(dir_ / "out" / "000001.png");
  ASSERT_TRUE(png.valid);
  EXPECT_EQ(png.width, 320u);
  EXPECT_EQ(png.height, 200u);
  EXPECT_EQ(png.bit_depth, 8);
  EXPECT_EQ(png.colour_type, test_support::kPngIndexed);
  EXPECT_EQ(png.pixels, page);
  // Pixels 5:6, so that 320x200 shows at 4:3.
  EXPECT_EQ(png.x_per_unit * 5, png.y_per_unit * 6);
  // The ratio above is crosswise because the fields hold density, not size: pixels 5 wide and 6
  // high lie 6 to 5 per unit. Two zeros would satisfy it too, hence this check.
  EXPECT_NE(png.x_per_unit, 0u);
  ASSERT_EQ(png.palette.size(), 768u);
  for (int i = 0; i < 256; ++i)
    for (int c = 0; c < 3; ++c) {
      const int v = dac.rgb[i][c];
      // Six bits widen to eight by repeating the top two bits at the bottom, so full scale stays
      // full: 63 gives 252 | 3 = 255, 32 gives 128 | 2 = 130, and 0 stays 0.
      ASSERT_EQ(png.palette[i * 3 + c], (v << 2) | (v >> 4)) << i << "/" << c;
    }
  EXPECT_EQ(test_support::ReadLines(dir_ / "out" / "frames.tsv"),
            std::vector<std::string>{Line(1, 1, "13h", WaitCause::kFrame)});
  EXPECT_EQ(recording_->frames(), 1);
}

TEST_F(RecorderTest, TextFrameKeepsCellsAndRendersTheScreen) {
  std::vector<std::uint8_t> cells;
  Record("out", [&] {
    machine::SetVideoMode(machine::kModeText);
    machine::ConsoleTextColour(14);
    machine::ConsoleWriteLine("Text frame \xDA\xC4\xBF");
    cells.assign(machine::TextMemory(), machine::TextMemory() + machine::kTextBytes);
    machine::WaitMilliseconds(20);  // the refresh at 14 ms shows it
  });
  EXPECT_EQ(test_support::ReadBytes(dir_ / "out" / "000001.cells"), cells);
  const test_support::Png png = test_support::ReadPng(dir_ / "out" / "000001.png");
  ASSERT_TRUE(png.valid);
  EXPECT_EQ(png.width, 720u);
  EXPECT_EQ(png.height, 400u);
  EXPECT_EQ(png.colour_type, test_support::kPngRgb);
  // Pixels 20:27, so that 720x400 shows at 4:3.
  EXPECT_EQ(png.x_per_unit * 20, png.y_per_unit * 27);
  EXPECT_NE(png.x_per_unit, 0u);
  std::vector<std::uint8_t> expected(machine::kTextRgbBytes);
  // The expected picture is rendered from the program's own cells in the blink phase of refresh 1,
  // the one that shows them. This checks what reaches the image, not how the glyphs look.
  machine::RenderText({cells.data(), 0, 1, machine::BlinkOn(1)}, machine::VgaFont(), expected);
  EXPECT_EQ(png.pixels, expected);
  EXPECT_EQ(test_support::ReadLines(dir_ / "out" / "frames.tsv"),
            std::vector<std::string>{Line(1, 1, "3", WaitCause::kWait)});
}

TEST_F(RecorderTest, ManifestListsChangesWithWhatEndedThem) {
  Record("out", [] {
    machine::SetVideoMode(machine::kModeGraphics);
    DrawFrame(1);
    machine::FrameEnd();             // refresh 1
    machine::FrameEnd();             // refresh 2: a frame end is kept unchanged
    machine::WaitMilliseconds(100);  // refreshes 3..9 unchanged: none kept
    DrawFrame(2);
    machine::WaitMilliseconds(30);  // refresh 10 shows the change, 11 does not
    SetDac(7, 1, 2, 3);             // a palette change alone is a change
    // Both loops have empty bodies, so the clock has to move on through the port reads themselves.
    // The first loop leaves a retrace that is under way, the second stops once the next one has
    // begun.
    const auto status = [] { return machine::InPort(machine::kPortInputStatus); };
    while (status() & machine::kStatusRetrace) {
    }
    while (!(status() & machine::kStatusRetrace)) {
    }  // refresh 12
    // No wait or frame end follows, so this screen can only be kept when the program ends, as the
    // fifth frame.
    machine::SetVideoMode(machine::kModeText);
    machine::ConsoleWriteLine("bye");  // shown only at the end
  });
  // Frames are numbered without gaps while the refresh jumps from 2 to 10 and then 12: a refresh
  // that changes nothing gets no row unless a frame end asks for one.
  EXPECT_EQ(test_support::ReadLines(dir_ / "out" / "frames.tsv"),
            (std::vector<std::string>{
                Line(1, 1, "13h", WaitCause::kFrame), Line(2, 2, "13h", WaitCause::kFrame),
                Line(3, 10, "13h", WaitCause::kWait), Line(4, 12, "13h", WaitCause::kRetrace),
                // the exit frame carries the clock at the end, still refresh 12
                Line(5, 12, "3", WaitCause::kExit)}));
  for (int frame = 1; frame <= 5; ++frame) {
    char name[16];
    std::snprintf(name, sizeof name, "%06d.png", frame);
    EXPECT_TRUE(fs::exists(dir_ / "out" / name)) << name;
  }
  EXPECT_FALSE(fs::exists(dir_ / "out" / "000006.png"));
  EXPECT_TRUE(fs::exists(dir_ / "out" / "000005.cells"));
  EXPECT_FALSE(fs::exists(dir_ / "out" / "000004.cells"));
}

// Eight changing frames with a text interlude.
void EightFrames() {
  for (int frame = 1; frame <= 8; ++frame) {
    // 15 ms is a little longer than one refresh, so the text screen is shown wherever in a refresh
    // the wait starts. The graphics mode is set anew in each other round, which brings the picture
    // back for frame 6.
    if (frame == 5) {
      machine::SetVideoMode(machine::kModeText);
      machine::ConsoleWriteLine("interlude");
      machine::WaitMilliseconds(15);
      continue;
    }
    machine::SetVideoMode(machine::kModeGraphics);
    DrawFrame(frame);
    machine::FrameEnd();
  }
}

// Sorted because a directory iterator promises no order; it gives names only and does not enter
// subfolders.
std::vector<fs::path> Listing(const fs::path& dir) {
  std::vector<fs::path> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(RecorderTest, FrameRangeLimitsImagesOnly) {
  RecorderOptions options;
  // Both ends of the range are included, and the images keep their frame numbers instead of
  // starting again at 1.
  options.first_image = 4;
  options.last_image = 5;
  Record("out", EightFrames, options);
  EXPECT_EQ(test_support::ReadLines(dir_ / "out" / "frames.tsv").size(), 8u);
  EXPECT_EQ(Listing(dir_ / "out"),
            (std::vector<fs::path>{"000004.png", "000005.cells", "000005.png", "frames.tsv"}));
}

// The private folder the frames go to until the run is complete.
fs::path PrivateFolder(const fs::path& out) { return machine::TemporaryName(out, 0); }

// A frames folder is replaced whole or not at all: only what an earlier
// run made goes (its frames.tsv says what), the user's files stay, frame
// files that no run made are refused, and a run that fails or is cut short
// leaves the earlier one as it was.
TEST_F(RecorderTest, AFramesFolderIsReplacedWholeOrNotAtAll) {
  const fs::path out = dir_ / "out";
  ASSERT_EQ(Record("out", EightFrames), 0);
  const std::vector<fs::path> whole = Listing(out);
  ASSERT_EQ(whole.size(), 10u);
  // Names close to a frame file's: seven digits instead of six, and a further suffix after .png.
  const std::vector<std::string> users = {"notes.txt", "1234567.png", "000001.png.bak"};
  for (const std::string& name : users) std::ofstream(out / name) << "the user's";
  const auto with_users = [&](std::vector<fs::path> names) {
    names.insert(names.end(), users.begin(), users.end());
    std::sort(names.begin(), names.end());
    return names;
  };

  // A run that fails halfway: the earlier frames stay, nothing is added.
  machine::ResetMachine();
  EXPECT_EQ(Record("out",
                   [] {
                     machine::SetVideoMode(machine::kModeGraphics);
                     DrawFrame(9);
                     machine::FrameEnd();
                     machine::Exit(1);
                   }),
            1);
  EXPECT_EQ(Listing(out), with_users(whole));
  EXPECT_EQ(test_support::ReadLines(out / "frames.tsv").size(), 8u);
  EXPECT_EQ(Listing(dir_), std::vector<fs::path>{"out"});

  // A run of three frames replaces the eight; the user's files stay.
  machine::ResetMachine();
  ASSERT_EQ(Record("out",
                   [] {
                     machine::SetVideoMode(machine::kModeGraphics);
                     for (int frame = 1; frame <= 3; ++frame) {
                       DrawFrame(frame);
                       machine::FrameEnd();
                     }
                   }),
            0);
  EXPECT_EQ(Listing(out), with_users({"000001.png", "000002.png", "000003.png", "frames.tsv"}));
  EXPECT_EQ(Listing(dir_), std::vector<fs::path>{"out"});

  // Frame files that no frames.tsv lists are not a run's: refused, named,
  // untouched.
  for (const bool with_manifest : {false, true}) {
    SCOPED_TRACE(with_manifest);
    const fs::path theirs = dir_ / (with_manifest ? "listed" : "photos");
    fs::create_directories(theirs);
    std::ofstream(theirs / "000042.png") << "photo";
    // This manifest lists frame 1 alone, so the mere presence of a frames.tsv does not make
    // 000042.png a run's file.
    if (with_manifest) std::ofstream(theirs / "frames.tsv") << "1\t0\t13h\tframe\n";
    RecorderOptions options;
    options.out_dir = theirs;
    try {
      RecorderFrontend refused(options);
      ADD_FAILURE() << "a folder of someone's frame files was taken";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find("'" + theirs.string() + "'"), std::string::npos)
          << e.what();
    }
    EXPECT_EQ(test_support::ReadLines(theirs / "000042.png"), std::vector<std::string>{"photo"});
  }
}

// Two runs into one folder never mix: the second is refused while the
// first writes.
TEST_F(RecorderTest, ASecondRunIntoTheSameFolderIsRefused) {
  RecorderOptions options;
  options.out_dir = dir_ / "out";
  RecorderFrontend first(options);
  try {
    RecorderFrontend second(options);
    ADD_FAILURE() << "two runs write one folder";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()),
              "cannot write '" + (dir_ / "out").string() + "': another capture is writing it");
  }
  // The refused recorder must not clear away the private folder that the first one is still using.
  EXPECT_TRUE(fs::is_directory(PrivateFolder(dir_ / "out")));
}

TEST_F(RecorderTest, TemporariesOfKilledRunsBesideTheOutputsAreRemoved) {
  // The numbers 0 and 4 show that a leftover need not carry the first number to be found. The last
  // one is a plain file in the place where the run needs its private folder.
  const std::vector<fs::path> leftovers = {machine::TemporaryName(dir_ / "sound.wav", 0),
                                           machine::TemporaryName(dir_ / "sums.txt", 4),
                                           PrivateFolder(dir_ / "out")};
  // Of no output of this run.
  const fs::path others = machine::TemporaryName(dir_ / "notes.txt", 0);
  for (const fs::path& name : leftovers) std::ofstream(name) << "earlier";
  std::ofstream(others) << "earlier";
  RecorderOptions options;
  options.wav_path = dir_ / "sound.wav";
  options.checksums_path = dir_ / "sums.txt";
  Record("out", EightFrames, options);
  EXPECT_EQ(Listing(dir_),
            (std::vector<fs::path>{others.filename(), "out", "sound.wav", "sums.txt"}));
}

TEST_F(RecorderTest, RunThatFailsLeavesNoneOfItsFiles) {
  RecorderOptions options;
  options.wav_path = dir_ / "sound.wav";
  options.checksums_path = dir_ / "sums.txt";
  // Folders the run makes go with it; one that was there stays.
  fs::create_directories(dir_ / "there");
  const int code = Record(
      "out/new/deeper",
      [] {
        machine::OpenAudio({22050, 1, 8}, [](std::span<std::uint8_t> out) {
          std::fill(out.begin(), out.end(), std::uint8_t{0x90});
        });
        EightFrames();
        machine::Exit(1);
      },
      options);
  EXPECT_EQ(code, 1);
  EXPECT_EQ(Listing(dir_), std::vector<fs::path>{"there"});
}

TEST_F(RecorderTest, OutputIsTheSameWhateverTheThreads) {
  RecorderOptions options;
  options.threads = 0;
  Record("serial", EightFrames, options);
  machine::ResetMachine();
  options.threads = 4;
  Record("threads", EightFrames, options);
  const std::vector<fs::path> names = Listing(dir_ / "serial");
  ASSERT_EQ(names.size(), 10u);  // 8 images, one .cells, frames.tsv
  ASSERT_EQ(Listing(dir_ / "threads"), names);
  for (const fs::path& name : names)
    EXPECT_EQ(test_support::ReadBytes(dir_ / "serial" / name),
              test_support::ReadBytes(dir_ / "threads" / name))
        << name;
}

TEST_F(RecorderTest, EmptyFolderWritesNothing) {
  fs::create_directories(dir_);
  EXPECT_EQ(Record("", EightFrames), 0);
  EXPECT_EQ(recording_->frames(), 8);
  EXPECT_TRUE(fs::is_empty(dir_));
}

TEST_F(RecorderTest, UnwritableFolderIsRefusedAndLostFolderEndsTheRun) {
  fs::create_directories(dir_);
  { std::ofstream(dir_ / "file") << "x"; }
  RecorderOptions options;
  options.out_dir = dir_ / "file" / "sub";
  EXPECT_THROW(RecorderFrontend{options}, std::runtime_error);

#ifdef _WIN32
  GTEST_SKIP() << "Windows keeps a folder while it holds an open file";
#endif
  // Declared outside the program so that the count outlives a run cut short; reaching 100 would
  // mean that the lost folder went unnoticed.
  int frames_run = 0;
  const int code = Record("gone", [&] {
    // The recorder was built before the program started and has made its private folder, so this
    // takes it away under a live run.
    fs::remove_all(PrivateFolder(dir_ / "gone"));
    for (; frames_run < 100; ++frames_run) {
      machine::SetVideoMode(machine::kModeGraphics);
      DrawFrame(frames_run);
      machine::FrameEnd();
    }
  });
  EXPECT_EQ(code, 1);
  EXPECT_LT(frames_run, 100);
  EXPECT_NE(recording_->error().find("gone"), std::string::npos) << recording_->error();
}

// Of several failures the earliest frame's is reported, its image before
// the sound written then, however far the image threads have come.
TEST_F(RecorderTest, EarliestFailureIsReportedWhateverTheThreads) {
#ifdef _WIN32
  GTEST_SKIP() << "needs a device that is always full";
#endif
  for (const int threads : {0, 1, 4}) {
    SCOPED_TRACE(threads);
    machine::ResetMachine();
    const std::string folder = "threads" + std::to_string(threads);
    RecorderOptions options;
    options.threads = threads;
    // On Linux /dev/full can be opened but fails writes for lack of space, so the WAV fails
    // independently of the images.
    options.wav_path = "/dev/full";
    const int code = Record(
        folder,
        [&] {
          // A folder in the way of frames 1 and 3.
          for (const char* frame : {"000001.png", "000003.png"})
            fs::create_directories(PrivateFolder(dir_ / folder) / frame);
          // At 22050 Hz, mono, 8 bits, this second becomes 22050 bytes of silence ahead of the
          // sound.
          machine::WaitMilliseconds(1000);
          machine::SetVideoMode(machine::kModeGraphics);
          DrawFrame(1);
          machine::FrameEnd();
          // Its second of silence fails the WAV before the next refresh.
          machine::OpenAudio({22050, 1, 8}, [](std::span<std::uint8_t> out) {
            std::fill(out.begin(), out.end(), std::uint8_t{0x80});
          });
          EightFrames();
        },
        options);
    EXPECT_EQ(code, 1);
    // The message names the final path, not the private folder in which the obstacle lies.
    EXPECT_EQ(recording_->error(),
              "cannot write '" + (dir_ / folder / "000001.png").string() + "': Is a directory");
  }
}

TEST_F(RecorderTest, WavHoldsTheSoundInStepWithTheFrames) {
  for (const machine::AudioFormat format :
       {machine::AudioFormat{11025, 1, 8}, {22050, 2, 8}, {44100, 1, 16}, {48000, 2, 16}}) {
    SCOPED_TRACE(format.rate * 100 + format.channels * 10 + format.bits);
    machine::ResetMachine();
    RecorderOptions options;
    options.wav_path = dir_ / "sound.wav";
    fs::create_directories(dir_);
    std::uint8_t counter = 0;
    Record(
        "out",
        [&] {
          machine::FrameEnd();  // the sound starts one refresh late
          machine::OpenAudio(format, [&](std::span<std::uint8_t> out) {
            // Counts up before storing, so the first byte is 1 and 255 is followed by 0; a lost,
            // repeated or swapped byte breaks the sequence.
            for (auto& b : out) b = ++counter;
          });
          // The sound is expected in whole blocks of 256 frames. At 11025 Hz half a second holds
          // 5512 frames, which makes 21 full blocks, so 5376 frames are counted below and the rest
          // is not.
          machine::WaitMilliseconds(500);
          machine::CloseAudio();
          machine::WaitMilliseconds(100);
        },
        options);

    const test_support::Wav wav = test_support::ReadWav(dir_ / "sound.wav");
    ASSERT_TRUE(wav.valid);
    const unsigned frame_bytes = format.channels * format.bits / 8;
    EXPECT_EQ(wav.format, 1u);
    EXPECT_EQ(wav.channels, unsigned(format.channels));
    EXPECT_EQ(wav.rate, unsigned(format.rate));
    EXPECT_EQ(wav.bits, unsigned(format.bits));
    EXPECT_EQ(wav.block_align, frame_bytes);
    EXPECT_EQ(wav.byte_rate, format.rate * frame_bytes);
    // RIFF pads odd-sized chunk data with one byte that the data size leaves out. The RIFF size
    // does not count the first 8 bytes of the file, hence 36 of the 44 header bytes.
    const std::size_t padded = wav.data.size() + wav.data.size() % 2;
    EXPECT_EQ(wav.riff_size, 36 + padded);
    EXPECT_EQ(wav.file_size, 44 + padded);

    // The time is rounded down to whole sample frames before it is turned into bytes, so the lead
    // cannot end inside a frame.
    const std::size_t lead = machine::RefreshStartNs(1) * format.rate / 1'000'000'000 * frame_bytes;
    // Eight-bit WAV samples are unsigned with their middle at 0x80, 16-bit ones are signed around
    // 0.
    const std::uint8_t silence = format.bits == 8 ? 0x80 : 0;
    ASSERT_GT(wav.data.size(), lead);
    EXPECT_TRUE(std::all_of(wav.data.begin(), wav.data.begin() + lead,
                            [&](std::uint8_t b) { return b == silence; }));
    // Every sample the source produced, in order, and nothing after the close.
    EXPECT_EQ(wav.data.size() - lead,
              static_cast<std::size_t>(format.rate) / 2 / 256 * 256 * frame_bytes);
    // The cast wraps just as the counter does: the first byte after the lead is 1, the 256th is 0.
    for (std::size_t i = lead; i < wav.data.size(); ++i)
      ASSERT_EQ(wav.data[i], static_cast<std::uint8_t>(i - lead + 1)) << i;
  }
}

}  // namespace
