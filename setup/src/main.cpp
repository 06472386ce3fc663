// SNDCONF's entry: in the terminal it was started from, else in a window.
#include <unistd.h>

#include "icon/bumpshow_icon.h"
#include "platform/files.h"
#include "platform/host_options.h"
#include "platform/messages.h"
#include "platform/run.h"
#include "platform/terminal.h"
#include "platform/window.h"
#include "setup/setup_flow.h"
#include "sndconf_command_line.h"

int main(int argc, char** argv) {
  machine::SetProgramName("sndconf");
  setup::Settings settings;
  std::vector<std::string> arguments =
      machine::TakeHostOptions(setup::CommandLine(settings), argc, argv);
  machine::SetHostFolders(settings.folders);
  arguments.insert(arguments.begin(), argc > 0 ? argv[0] : "sndconf");

  std::unique_ptr<machine::Frontend> frontend;
  if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) {
    frontend = machine::MakeTerminalFrontend();
  } else {
    settings.window.icon = {icon::kSize, icon::kSize, icon::kRgba};
    frontend = machine::MakeWindowFrontend(settings.window);
  }
  return machine::RunProgram(std::move(frontend), [&] { return setup::RunSetup(arguments); });
}
