// sndconf's command line.
#pragma once

#include "platform/files.h"
#include "platform/host_options.h"
#include "platform/window.h"

namespace setup {

struct Settings {
  machine::HostFolders folders = machine::DefaultHostFolders();
  machine::WindowOptions window;  // when there is no terminal
};

// The host options of sndconf, applied to settings; the one operand is the
// module.
machine::HostCommandLine CommandLine(Settings& settings);

}  // namespace setup
