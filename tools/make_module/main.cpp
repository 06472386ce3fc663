// Writes the default module to the file named by its argument.
#include <exception>
#include <fstream>

#include "platform/messages.h"
#include "song.h"

int main(int argc, char** argv) {
  machine::SetProgramName("make_module");
  if (argc != 2) {
    machine::MoreText("usage: make_module FILE\n");
    return 2;
  }
  try {
    const std::vector<std::uint8_t> bytes = modmaker::BuildDefaultModule();
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
      machine::Error(argv[1], "cannot write it");
      return 1;
    }
  } catch (const std::exception& e) {
    machine::Error(e.what());
    return 1;
  }
  return 0;
}
