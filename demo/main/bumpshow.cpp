// bumpshow MODULE: the demo in a window, its music on the host's audio output.
#include <string>
#include <vector>

#include "demo/show.h"
#include "icon/bumpshow_icon.h"
#include "platform/files.h"
#include "platform/host_options.h"
#include "platform/run.h"
#include "platform/window.h"

int main(int argc, char** argv) {
  machine::HostCommandLine command_line;
  command_line.program = "bumpshow";
  command_line.operands = "MODULE";
  command_line.description =
      "Shows the demo in a window while MODULE, a ProTracker module, plays on the\n"
      "host's audio output.";
  machine::HostFolders folders = machine::DefaultHostFolders();
  command_line.options.push_back(machine::ConfigFileOption(folders));
  machine::WindowOptions options;
  options.title = "BUMPSHOW";
  options.program_name = "bumpshow";
  options.escape_quits = true;
  options.icon = {icon::kSize, icon::kSize, icon::kRgba};
  machine::AddWindowOptions(command_line, options);
  const std::vector<std::string> arguments = machine::TakeHostOptions(command_line, argc, argv);
  machine::SetHostFolders(folders);
  return machine::RunProgram(machine::MakeWindowFrontend(options),
                             [&] { return demo::Bumpshow(arguments); });
}
