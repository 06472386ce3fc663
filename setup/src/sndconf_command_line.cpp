/*
 * Describes a command line of at most one operand, with options tied to the caller's settings, so
 * those hold the user's choices only after parsing.
 */
#include "sndconf_command_line.h"

namespace setup {

machine::HostCommandLine CommandLine(Settings& settings) {
  machine::HostCommandLine line;
  line.operands = "MODULE";
  line.most_operands = 1;
  line.description =
      "Chooses the sound card in a text-mode dialog, saves the choice to MIDAS.CFG\n"
      "and test-plays MODULE, a ProTracker module, until Enter is pressed.";
  line.options.push_back(machine::ConfigFileOption(settings.folders));
  machine::AddWindowOptions(line, settings.window);
  return line;
}

}  // namespace setup
