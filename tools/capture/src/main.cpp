// bumpshow-capture: BUMPSHOW on the headless recorder machine.
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "demo/parts.h"
#include "demo/show.h"
#include "options.h"
#include "platform/files.h"
#include "platform/host_options.h"
#include "platform/messages.h"
#include "platform/recorder.h"
#include "platform/run.h"
#include "progress.h"

namespace {

constexpr const char* kHelp = R"(
Runs BUMPSHOW with MODULE on a headless machine with a virtual clock, far
faster than real time, and keeps what it shows. "MIDAS.CFG", the pictures
and MODULE are looked up as BUMPSHOW does.

  --out DIR             a folder of every frame: NNNNNN.png (NNNNNN.cells too
                        for text frames) and frames.tsv (number, milliseconds,
                        mode, what ended the frame); earlier frames there go
  --frames FIRST-LAST   only these frames' images and video; frames.tsv
                        lists all
  --only NAME           run one part alone, as the show runs it
  --time HH:MM:SS       time of day at the start (default: 12:00:00)
  --wav FILE            the sound, as the configured card plays it
  --checksums FILE      a line a frame: number, milliseconds, mode and the
                        CRC-32 of the screen memory (and DAC); "done" last
  --video FILE          a video of the frames, by the file's extension:
                        .mp4 H.264 and AAC (needs ffmpeg), .mkv lossless FFV1
                        and FLAC (needs ffmpeg), .gif the exact colours
  --video-size WxH      default 1440x1080 (a GIF 640x480); pixel-sharp,
                        shown at 4:3 (1600x1200 is exactly 5x6 a pixel)
  --fps N               frames a second (default 70, a GIF 50)
  --crf N               H.264 quality, 0 (lossless) to 51 (default 18)
  -h, --help            show this help and exit
  --version             show the version and exit

Every file is written under a temporary name and renamed when complete; on a
failure none is left and the exit code is 1. Progress shows on a terminal.
)";

int Fail(const std::string& message, int code) {
  machine::Error(message);
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  machine::SetProgramName("bumpshow-capture");
  std::string error;
  const auto options = capture::ParseOptions({argv + 1, argv + argc}, error);
  if (!options) {
    machine::Error(error);
    machine::MoreText(std::string(capture::kUsage) + "\n");
    return 2;
  }
  if (options->help) {
    std::printf("%s\n%s\nParts, in show order: %s\n", capture::kUsage, kHelp,
                demo::PartNameList().c_str());
    return 0;
  }
  if (options->version) {
    std::printf("bumpshow-capture %s\n", machine::ProgramVersion());
    return 0;
  }

  machine::SetHostFolders(machine::DefaultHostFolders());

  machine::RecorderOptions recording;
  recording.out_dir = options->out_dir;
  recording.first_image = options->first_frame;
  recording.last_image = options->last_frame;
  recording.start = options->time;
  recording.wav_path = options->wav;
  recording.checksums_path = options->checksums;
  recording.video = {options->video, options->video_width, options->video_height, options->fps,
                     options->crf};

  std::unique_ptr<machine::RecorderFrontend> recorder;
  try {
    recorder = std::make_unique<machine::RecorderFrontend>(recording);
  } catch (const std::exception& e) {
    return Fail(e.what(), 1);
  }
  const std::shared_ptr<machine::Recording> result = recorder->recording();
  std::optional<capture::ProgressLine> progress;
  if (isatty(STDERR_FILENO)) {
    progress.emplace(stderr,
                     options->only != nullptr ? options->only->length_ms : demo::ShowLengthMs());
    recorder->OnProgress([&](const machine::RecorderProgress& now) { progress->Update(now); });
  }
  const int code = machine::RunProgram(
      std::move(recorder), [&] { return demo::Bumpshow({options->module}, options->only); },
      nullptr);
  if (code == 0 && result->Commit()) {
    if (progress) progress->Done(result->frames());
    return 0;
  }
  result->Discard();
  if (progress) std::fputs("\n", stderr);
  if (!result->error().empty()) return Fail(result->error(), 1);
  // A program that ends early leaves its message on the text screen.
  if (machine::VideoMode() == machine::kModeText)
    std::fputs(machine::TextScreenAsUtf8().c_str(), stderr);
  return code;
}
