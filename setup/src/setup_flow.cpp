/*
 * Runs the dialog, saves if it was confirmed, then test-plays the module. The configuration file
 * is looked for whether or not it was just saved, so a cancelled dialog still plays with an
 * earlier file. Only a missing file gives exit code 1; a missing module argument ends with 0.
 */
#include "setup/setup_flow.h"

#include <cstdint>

#include "platform/frontend.h"
#include "platform/machine.h"
#include "sound/sound.h"
#include "soundcfg/config_dialog.h"
#include "soundcfg/config_file.h"
#include "soundcfg/music.h"
#include "soundcfg/text_window.h"

namespace setup {
namespace {

// A quit from the host while the dialog is up leaves no dialog behind to be
// printed as the program's last screen.
bool dialog_on_screen = false;

void ClearDialogOnQuit() {
  if (dialog_on_screen && machine::QuitRequested()) soundcfg::SetVideoMode(machine::kModeText);
}

}  // namespace

int RunSetup(const std::vector<std::string>& arguments) {
  sound::SoundSetDefaults();
  // Registered before the flag is set, so a quit at any point in the dialog finds the hook in
  // place.
  machine::AtExit(ClearDialogOnQuit);
  dialog_on_screen = true;
  const int confirmed = soundcfg::RunConfigDialog();
  dialog_on_screen = false;
  soundcfg::SetVideoMode(machine::kModeText);
  if (confirmed == 1) {
    machine::ConsoleWriteLine("Configuration written to " + soundcfg::SaveSoundConfig(kConfigFile));
  } else {
    machine::ConsoleWriteLine("Configuration NOT saved");
  }

  std::int16_t found = 0;
  if (const sound::ErrorCode code = sound::FileExists(kConfigFile, found)) sound::SoundError(code);
  if (found != 1) {
    machine::ConsoleWriteLine("Configuration file not found - run SNDCONF.EXE");
    return 1;
  }
  if (arguments.size() < 2) {
    machine::ConsoleWriteLine("No module file given - nothing to test-play");
    return 0;
  }

  soundcfg::Music music(kConfigFile, arguments[1]);
  machine::ConsoleWriteLine("Playing - press Enter to stop");
  // The music plays in the background while this waits for Enter.
  machine::ReadLineWithEcho();
  music.End();
  return 0;
}

}  // namespace setup
