// bumpshow-capture: BUMPSHOW on the headless recorder machine.
#include <csignal>
#include <cstdio>
#include <cstdlib>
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
#include "video_checks.h"

namespace {

// The video's title and a chapter for each part of the run, from the parts
// table.
void AddTitleAndChapters(const demo::Part* first, demo::PartRun run, machine::VideoOptions& video) {
  video.title = "BUMPSHOW";
  if (first != nullptr && run == demo::PartRun::kAlone)
    video.title += ": " + std::string(first->title);
  // Each chapter starts where the one before it ends, so parts of 3000 and 5000 ms give chapters 0
  // to 3000 and 3000 to 8000. The times hold only while this loop walks the parts in the order the
  // run plays them.
  std::int64_t start = 0;
  for (const demo::Part& part : demo::PartsOfRun(first, run)) {
    video.chapters.push_back({std::string(part.title), start, start + part.length_ms});
    start += part.length_ms;
  }
}

// For tests: BUMPSHOW_CAPTURE_RAISE=SIGNAL@FRAME raises the signal when the
// run has recorded that frame, a fixed point on the virtual clock.
struct RaiseAt {
  int signal = 0;
  std::int64_t frame = 0;
};
RaiseAt RaiseFromEnvironment() {
  RaiseAt at;
  const char* text = std::getenv("BUMPSHOW_CAPTURE_RAISE");
  long long frame = 0;
  // With "15" alone sscanf has already stored the signal when it finds no frame, so a fresh
  // RaiseAt goes back instead of the half-filled one. Its signal 0 tells main to raise nothing.
  if (text == nullptr || std::sscanf(text, "%d@%lld", &at.signal, &frame) != 2) return {};
  at.frame = frame;
  return at;
}

}  // namespace

int main(int argc, char** argv) {
  argv = machine::host::Utf8Arguments(argc, argv);
  machine::SetProgramName("bumpshow-capture");
  machine::PrepareProcessForVideo();
  capture::Options options;
  // The option handlers write into options by reference. CommandLine sets both operand limits to
  // one, and modules[0] below relies on that.
  const std::vector<std::string> modules =
      machine::TakeHostOptions(capture::CommandLine(options), argc, argv);
  machine::SetHostFolders(options.folders);

  // This waits until the whole command line is read, because the checks compare options with each
  // other and their order is free. Wrong usage exits with 2, a failed recording with 1.
  if (const std::string problem = capture::OptionsProblem(options); !problem.empty()) {
    machine::Error(problem);
    machine::MoreText(machine::UsageLine(capture::CommandLine(options)) + "\n");
    return 2;
  }

  machine::RecorderOptions recording;
  recording.out_dir = machine::host::PathFromUtf8(options.out_dir);
  recording.first_image = options.first_frame;
  recording.last_image = options.last_frame;
  recording.start = options.time;
  recording.wav_path = machine::host::PathFromUtf8(options.wav);
  recording.checksums_path = machine::host::PathFromUtf8(options.checksums);
  recording.video.path = machine::host::PathFromUtf8(options.video);
  recording.video.width = options.video_width;
  recording.video.height = options.video_height;
  recording.video.fps = options.fps;
  recording.video.crf = options.crf;
  recording.video.pieces_at_once = options.jobs;
  recording.video.scaling = options.scaling;
  if (!recording.video.path.empty()) {
    if (const std::string problem = capture::VideoProblem(recording.video); !problem.empty()) {
      machine::Error(problem);
      machine::MoreText(machine::UsageLine(capture::CommandLine(options)) + "\n");
      return 2;
    }
  }
  // A run of one part, from one part to the end, or the whole show.
  const demo::Part* first_part = options.from != nullptr ? options.from : options.only;
  // Without --from and --only, first_part is null and the run is kAlone. That pair means the whole
  // show, so the title stays plain "BUMPSHOW".
  const demo::PartRun run =
      options.from != nullptr ? demo::PartRun::kToTheEnd : demo::PartRun::kAlone;
  AddTitleAndChapters(first_part, run, recording.video);
  recording.length_ms = demo::RunLengthMs(first_part, run);

  std::unique_ptr<machine::RecorderFrontend> recorder;
  try {
    recorder = std::make_unique<machine::RecorderFrontend>(recording);
  } catch (const std::exception& e) {
    machine::Error(e.what());
    return 1;
  }
  // The recorder is moved into RunProgram below, so the shared result is taken out first. It is
  // still needed afterwards to commit or discard the files.
  const std::shared_ptr<machine::Recording> result = recorder->recording();
  std::optional<capture::ProgressLine> progress;
  if (machine::host::IsTerminal(machine::host::kStandardError))
    progress.emplace(stderr, demo::RunLengthMs(first_part, run));
  const RaiseAt raise_at = RaiseFromEnvironment();
  if (progress || raise_at.signal != 0) {
    // The callback refers to progress and raise_at, which live in main until after RunProgram
    // returns. The flag raised belongs to the lambda itself, hence mutable, and limits the signal
    // to one. Comparing with >= still raises it when no call reports exactly that frame.
    recorder->OnProgress([&, raised = false](const machine::RecorderProgress& now) mutable {
      if (progress) progress->Update(now);
      if (raise_at.signal != 0 && !raised && now.frames >= raise_at.frame) {
        raised = true;
        std::raise(raise_at.signal);
      }
    });
  }
  const int code = machine::RunProgram(
      std::move(recorder), [&] { return demo::Bumpshow({modules[0]}, first_part, run); }, nullptr);
  // This has to come before Commit, or files without a single chosen frame would be kept. With
  // --frames 500-600 and a run of 300 frames, 300 < 500 ends here; a run of exactly 500 frames
  // goes on.
  if (machine::QuitSignal() == 0 && code == 0 && result->frames() < options.first_frame) {
    result->Discard();
    if (progress) std::fputs("\n", stderr);
    machine::Error("option '--frames': the run has " + std::to_string(result->frames()) +
                   " frames, none from " + std::to_string(options.first_frame) + " on");
    return 2;
  }
  // Commit is tried only without a signal and with exit code 0. When it returns false, control
  // falls through to the Discard below.
  if (machine::QuitSignal() == 0 && code == 0 && result->Commit()) {
    if (progress) progress->Done(result->frames());
    machine::WriteKeptMessages();
    return 0;
  }
  result->Discard();
  if (progress) std::fputs("\n", stderr);
  // The signal is looked at before the recording's error, so an interrupted run reports the
  // interrupt even if an error was stored too. SIGINT, number 2, gives exit code 130.
  if (const int signal = machine::QuitSignal(); signal != 0) {
    // A reader that stopped reading is no news to tell.
#ifdef SIGPIPE
    if (signal != SIGPIPE) machine::Error("interrupted");
#else
    machine::Error("interrupted");
#endif
    return 128 + signal;
  }
  if (!result->error().empty()) {
    machine::Error(result->error());
    return 1;
  }
  // A program that ends early leaves its message on the text screen.
  if (machine::VideoMode() == machine::kModeText) machine::MoreText(machine::TextScreenAsUtf8());
  machine::WriteKeptMessages();
  return code;
}
