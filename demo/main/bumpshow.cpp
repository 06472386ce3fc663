// bumpshow MODULE: the demo in a window, its music on the host's audio output.
#include <string>
#include <vector>

#include "demo/show.h"
#include "platform/run.h"
#include "platform/window.h"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  machine::WindowOptions options;
  options.title = "BUMPSHOW";
  options.program_name = "bumpshow";
  options.escape_quits = true;
  return machine::RunProgram(machine::MakeWindowFrontend(options),
                             [&] { return demo::Bumpshow(arguments); });
}
