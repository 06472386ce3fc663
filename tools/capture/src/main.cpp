// bumpshow-capture: BUMPSHOW on the headless recorder machine.
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "demo/show.h"
#include "options.h"
#include "platform/files.h"
#include "platform/host_options.h"
#include "platform/recorder.h"
#include "platform/run.h"
#include "video.h"

namespace {

constexpr const char* kHelp = R"(
Runs BUMPSHOW with MODULE on a headless machine with a virtual clock and
writes every frame it shows into a folder: NNNNNN.png (and NNNNNN.cells for
text frames) and frames.tsv (number, milliseconds, mode, what ended the frame).
"MIDAS.CFG", the pictures and MODULE are looked up as BUMPSHOW does.

  --out DIR             folder for the frames (default: capture)
  --frames FIRST-LAST   write only these frames' images; frames.tsv lists all
  --only NAME           run one part alone, as the show runs it
  --time HH:MM:SS       time of day at the start (default: 12:00:00)
  --wav FILE            the sound, as the configured card plays it
  --video FILE          encode the frames and the sound with ffmpeg
  --checksums FILE      a line a frame: number, milliseconds, mode and the
                        CRC-32 of the screen memory (and DAC); "done" last
  -h, --help            show this help and exit
  --version             show the version and exit
)";

int Fail(const std::string& message, int code) {
  std::fprintf(stderr, "bumpshow-capture: %s\n", message.c_str());
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  const auto options = capture::ParseOptions({argv + 1, argv + argc}, error);
  if (!options) {
    std::fprintf(stderr, "bumpshow-capture: %s\n%s\n", error.c_str(), capture::kUsage);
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

  std::optional<std::filesystem::path> ffmpeg;
  if (!options->video.empty()) {
    ffmpeg = capture::FindOnPath("ffmpeg");
    if (!ffmpeg)
      return Fail("ffmpeg is not installed (not on PATH): cannot make " + options->video, 1);
  }

  machine::RecorderOptions recording;
  recording.out_dir = options->out_dir;
  recording.first_image = options->first_frame;
  recording.last_image = options->last_frame;
  recording.start = options->time;
  recording.wav_path = options->wav;
  recording.checksums_path = options->checksums;
  if (ffmpeg && recording.wav_path.empty()) recording.wav_path = recording.out_dir / "sound.wav";

  std::unique_ptr<machine::RecorderFrontend> recorder;
  try {
    recorder = std::make_unique<machine::RecorderFrontend>(recording);
  } catch (const std::exception& e) {
    return Fail(e.what(), 1);
  }
  const auto report = recorder->report();
  int code = machine::RunProgram(std::move(recorder),
                                 [&] { return demo::Bumpshow({options->module}, options->only); });
  if (!report->error.empty()) return code != 0 ? code : 1;
  std::fprintf(stderr, "bumpshow-capture: %lld frames in %s\n",
               static_cast<long long>(report->frames), recording.out_dir.c_str());

  if (ffmpeg && code == 0) {
    error = capture::MakeVideo(*ffmpeg, recording.out_dir, recording.first_image,
                               recording.last_image, recording.wav_path, options->video);
    if (!error.empty()) return Fail(error, 1);
  }
  return code;
}
