// Prints the show's parts in show order, one name a line, for the bash
// completion.
#include <cstdio>

#include "demo/parts.h"

int main() {
  for (const std::string_view name : demo::PartNames())
    std::printf("%.*s\n", static_cast<int>(name.size()), name.data());
  return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}
