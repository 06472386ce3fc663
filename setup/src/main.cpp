// SNDCONF's entry: in the terminal it was started from, else in a window.
#include <unistd.h>

#include "platform/run.h"
#include "platform/terminal.h"
#include "platform/window.h"
#include "setup/setup_flow.h"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv, argv + argc);
  std::unique_ptr<machine::Frontend> frontend;
  if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) {
    frontend = machine::MakeTerminalFrontend("sndconf");
  } else {
    machine::WindowOptions options;
    options.title = "SNDCONF";
    options.program_name = "sndconf";
    options.escape_quits = false;
    frontend = machine::MakeWindowFrontend(options);
  }
  return machine::RunProgram(std::move(frontend), [&] { return setup::RunSetup(arguments); });
}
