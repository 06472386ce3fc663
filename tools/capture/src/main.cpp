// bumpshow-capture: BUMPSHOW on the headless recorder machine.
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "demo/parts.h"
#include "demo/show.h"
#include "options.h"
#include "platform/host_io.h"
#include "platform/host_options.h"
#include "platform/messages.h"
#include "platform/recorder.h"
#include "platform/run.h"
#include "progress.h"

int main(int argc, char** argv) {
  machine::SetProgramName("bumpshow-capture");
  capture::Options options;
  const std::vector<std::string> modules =
      machine::TakeHostOptions(capture::CommandLine(options), argc, argv);
  machine::SetHostFolders(options.folders);

  machine::RecorderOptions recording;
  recording.out_dir = options.out_dir;
  recording.first_image = options.first_frame;
  recording.last_image = options.last_frame;
  recording.start = options.time;
  recording.wav_path = options.wav;
  recording.checksums_path = options.checksums;
  recording.video = {options.video, options.video_width, options.video_height, options.fps,
                     options.crf};

  std::unique_ptr<machine::RecorderFrontend> recorder;
  try {
    recorder = std::make_unique<machine::RecorderFrontend>(recording);
  } catch (const std::exception& e) {
    machine::Error(e.what());
    return 1;
  }
  const std::shared_ptr<machine::Recording> result = recorder->recording();
  std::optional<capture::ProgressLine> progress;
  if (machine::host::IsTerminal(STDERR_FILENO)) {
    progress.emplace(stderr, options.from != nullptr
                                 ? demo::RunLengthMs(options.from, demo::PartRun::kToTheEnd)
                                 : demo::RunLengthMs(options.only, demo::PartRun::kAlone));
    recorder->OnProgress([&](const machine::RecorderProgress& now) { progress->Update(now); });
  }
  const int code = machine::RunProgram(
      std::move(recorder),
      [&] {
        return options.from != nullptr
                   ? demo::Bumpshow({modules[0]}, options.from, demo::PartRun::kToTheEnd)
                   : demo::Bumpshow({modules[0]}, options.only);
      },
      nullptr);
  if (code == 0 && result->Commit()) {
    if (progress) progress->Done(result->frames());
    machine::WriteKeptMessages();
    return 0;
  }
  result->Discard();
  if (progress) std::fputs("\n", stderr);
  if (!result->error().empty()) {
    machine::Error(result->error());
    return 1;
  }
  // A program that ends early leaves its message on the text screen.
  if (machine::VideoMode() == machine::kModeText) machine::MoreText(machine::TextScreenAsUtf8());
  machine::WriteKeptMessages();
  return code;
}
