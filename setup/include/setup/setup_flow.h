// SNDCONF: the configuration dialog, the save to "MIDAS.CFG" and a test play
// of the module named by the first argument until Enter.
#pragma once

#include <string>
#include <vector>

namespace setup {

inline constexpr const char* kConfigFile = "MIDAS.CFG";

// arguments[0] is the program name. Returns the exit code: 0 normally, 1
// when there is no configuration to play with (the sound kit ends the
// program itself, with 1, on its errors).
int RunSetup(const std::vector<std::string>& arguments);

}  // namespace setup
