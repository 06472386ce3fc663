// SNDCONF's entry: in the terminal it was started from, else (or in a build
// without the terminal frontend) in a window.
#include <cstdlib>
#include <string>

#include "icon/bumpshow_icon.h"
#include "platform/files.h"
#include "platform/host_io.h"
#include "platform/host_options.h"
#include "platform/messages.h"
#include "platform/run.h"
#include "platform/window.h"
#if BUMPSHOW_TERMINAL
#include "platform/terminal.h"
#endif
#include "setup/setup_flow.h"
#include "sndconf_command_line.h"

namespace {

#if BUMPSHOW_TERMINAL
bool HasDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != 0) return true;
  }
  return false;
}
#endif

}  // namespace

int main(int argc, char** argv) {
  argv = machine::host::Utf8Arguments(argc, argv);
  machine::SetProgramName("sndconf");
  machine::UseBoxWithoutConsole(machine::ShowMessageBox);
  setup::Settings settings;
  std::vector<std::string> arguments =
      machine::TakeHostOptions(setup::CommandLine(settings), argc, argv);
  machine::SetHostFolders(settings.folders);
  arguments.insert(arguments.begin(), argc > 0 ? argv[0] : "sndconf");

  std::unique_ptr<machine::Frontend> frontend;
#if BUMPSHOW_TERMINAL
  if (machine::host::IsTerminal(machine::host::kStandardInput) &&
      machine::host::IsTerminal(machine::host::kStandardOutput)) {
    // A terminal that cannot show the dialog gives way to a window, where
    // there is a display to open one on.
    const std::string problem = machine::TerminalProblem();
    if (problem.empty()) {
      frontend = machine::MakeTerminalFrontend();
    } else if (!HasDisplay()) {
      machine::Error("cannot show the dialog: " + problem,
                     "run sndconf in a terminal such as xterm, or where there is a display");
      return 1;
    }
  }
#endif
  if (frontend == nullptr) {
    settings.window.icon = {icon::kSize, icon::kSize, icon::kRgba};
    frontend = machine::MakeWindowFrontend(settings.window);
  }
  return machine::RunProgram(std::move(frontend), [&] { return setup::RunSetup(arguments); });
}
