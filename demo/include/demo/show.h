// BUMPSHOW's program.
#pragma once

#include <string>
#include <vector>

#include "demo/parts.h"

namespace demo {

// The whole show for the command-line arguments (without the program name).
// With part set, the sound starts as usual and the show starts at that part,
// set up as the show would run it. Returns the exit code.
int Bumpshow(const std::vector<std::string>& arguments, const Part* part = nullptr,
             PartRun run = PartRun::kAlone);

}  // namespace demo
