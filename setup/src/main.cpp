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

int main(int argc, char** argv) {
  machine::SetProgramName("sndconf");
  machine::HostCommandLine command_line;
  command_line.operands = "MODULE";
  command_line.most_operands = 1;
  command_line.description =
      "Chooses the sound card in a text-mode dialog, saves the choice to MIDAS.CFG\n"
      "and test-plays MODULE, a ProTracker module, until Enter is pressed.";
  machine::HostFolders folders = machine::DefaultHostFolders();
  command_line.options.push_back(machine::ConfigFileOption(folders));
  // In a window when there is no terminal.
  machine::WindowOptions options;
  options.title = "SNDCONF";
  options.escape_quits = false;
  options.icon = {icon::kSize, icon::kSize, icon::kRgba};
  options.pause_keys = false;
  machine::AddWindowOptions(command_line, options);
  std::vector<std::string> arguments = machine::TakeHostOptions(command_line, argc, argv);
  machine::SetHostFolders(folders);
  arguments.insert(arguments.begin(), argc > 0 ? argv[0] : "sndconf");

  std::unique_ptr<machine::Frontend> frontend;
  if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) {
    frontend = machine::MakeTerminalFrontend();
  } else {
    frontend = machine::MakeWindowFrontend(options);
  }
  return machine::RunProgram(std::move(frontend), [&] { return setup::RunSetup(arguments); });
}
