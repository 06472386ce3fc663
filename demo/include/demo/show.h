// BUMPSHOW's program.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace demo {

// The whole show for the command-line arguments (without the program name).
// With only set, the sound starts as usual and just that part runs, set up
// as the show would run it. Returns the exit code.
int Bumpshow(const std::vector<std::string>& arguments, std::string_view only = {});

// The names Bumpshow accepts for only, in show order.
const std::vector<std::string_view>& PartNames();

}  // namespace demo
