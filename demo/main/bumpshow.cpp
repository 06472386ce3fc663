// bumpshow MODULE: the demo in a window, its music on the host's audio output.
#include <string>
#include <utility>
#include <vector>

#include "bumpshow_command_line.h"
#include "demo/show.h"
#include "icon/bumpshow_icon.h"
#include "platform/files.h"
#include "platform/host_audio.h"
#include "platform/host_io.h"
#include "platform/machine.h"
#include "platform/messages.h"
#include "platform/run.h"
#include "platform/window.h"

namespace {

constexpr char kDefaultModule[] = "default.mod";

// Prints the host's audio outputs, one a line.
int ListAudioDevices() {
  // An empty list still counts as success: the warning is given, empty text is written, and only a
  // failed write makes the exit code 1.
  const std::vector<std::string> names = machine::HostAudio::DeviceNames();
  std::string lines;
  for (const std::string& name : names) lines += name + "\n";
  if (names.empty()) machine::Warn("the host has no audio output");
  return machine::WriteOut(lines) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  argv = machine::host::Utf8Arguments(argc, argv);
  machine::SetProgramName("bumpshow");
  machine::UseBoxWithoutConsole(machine::ShowMessageBox);
  bumpshow::Settings settings;
  // The option handlers write into settings through references while this call parses, so settings
  // is read only after it; what they don't take comes back as operands.
  std::vector<std::string> operands =
      machine::TakeHostOptions(bumpshow::CommandLine(settings), argc, argv);
  // Started from the desktop with no module dropped on it: the show's own.
  if (settings.default_module.empty() && !machine::host::HasConsole())
    settings.default_module = kDefaultModule;
  // Has to follow the desktop default above, because an empty operand list is filled from
  // settings.default_module here.
  const std::vector<std::string> arguments =
      bumpshow::ProgramArguments(settings, std::move(operands));
  if (settings.list_audio_devices) return ListAudioDevices();

  // Folders, silence and device are set before RunProgram, ahead of the show's start.
  machine::SetHostFolders(settings.folders);
  machine::SetNoSound(bumpshow::Silent(settings));
  machine::HostAudio::UseDevice(settings.audio_device);
  settings.window.icon = {icon::kSize, icon::kSize, icon::kRgba};
  const demo::Rounds rounds =
      bumpshow::Loops(settings) ? demo::Rounds::kUntilQuit : demo::Rounds::kOnce;
  // The lambda borrows main's locals, which outlive the call. Since --only and --from clear each
  // other, at most one is set; with neither, a null part plays the full show.
  return machine::RunProgram(machine::MakeWindowFrontend(settings.window), [&] {
    return settings.from != nullptr
               ? demo::Bumpshow(arguments, settings.from, demo::PartRun::kToTheEnd, rounds)
               : demo::Bumpshow(arguments, settings.only, demo::PartRun::kAlone, rounds);
  });
}
