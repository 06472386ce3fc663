// The window frontend: the machine shown in an SDL2 window on a real-time
// clock, with the host's keys and audio output.
#pragma once

#include <memory>
#include <string>

#include "platform/frontend.h"

namespace machine {

struct WindowOptions {
  std::string title = "BUMPSHOW";
  std::string program_name = "bumpshow";  // prefixes messages on stderr
  bool escape_quits = true;               // false: Esc is queued as key 27
  int width = 960;                        // initial window size
  int height = 720;
};

// The window opens at the first refresh. Without a display the program ends
// with one line on stderr and exit code 1.
std::unique_ptr<Frontend> MakeWindowFrontend(const WindowOptions& options);

}  // namespace machine
