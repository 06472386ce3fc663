// sndconf's command line.
#pragma once

#include "platform/files.h"
#include "platform/host_options.h"
#include "platform/window.h"

namespace setup {

struct Settings {
  machine::HostFolders folders = machine::DefaultHostFolders();
  // When there is no terminal: Esc and P are keys of the dialog.
  machine::WindowOptions window = [] {
    machine::WindowOptions options;
    options.title = "SNDCONF";
    options.escape_quits = false;
    options.pause_keys = false;
    return options;
  }();
};

// The host options of sndconf, applied to settings; the one operand is the
// module.
machine::HostCommandLine CommandLine(Settings& settings);

}  // namespace setup
