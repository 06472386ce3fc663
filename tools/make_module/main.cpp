// Writes the default module to the file named by its argument.
#include <cstring>
#include <exception>

#include "platform/atomic_file.h"
#include "platform/messages.h"
#include "song.h"

// Builds the whole module in memory before touching the file, so an exception from the tune's text
// or its checks leaves the target unopened. Exit status is 2 for wrong usage, 1 for a failure.
int main(int argc, char** argv) {
  machine::SetProgramName("make_module");
  if (argc != 2) {
    machine::MoreText("usage: make_module FILE\n");
    return 2;
  }
  try {
    const std::vector<std::uint8_t> bytes = modmaker::BuildDefaultModule();
    if (const int error = machine::WriteFileAtomically(argv[1], bytes); error != 0) {
      machine::Error(std::string("cannot write ") + argv[1], std::strerror(error));
      return 1;
    }
  } catch (const std::exception& e) {
    machine::Error(e.what());
    return 1;
  }
  return 0;
}
