// Writes the starting corpora: small modules of each signature, and the
// example configuration.
#include <fstream>
#include <string>

#include "../tests/sound/tiny_mod.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const std::pair<const char*, int> signatures[] = {
      {"M.K.", 4}, {"M!K!", 4}, {"FLT4", 4}, {"OCTA", 8}, {"6CHN", 6}, {"12CH", 12}, {"TDZ3", 3}};
  for (const auto& [signature, channels] : signatures) {
    const auto mod = sound_test::TinyMod({signature, 4}, channels);
    std::ofstream(std::string(argv[1]) + "/" + std::to_string(channels) + signature[0] + ".mod",
                  std::ios::binary)
        .write(reinterpret_cast<const char*>(mod.data()), static_cast<std::streamsize>(mod.size()));
  }
  const char example[] = "\x03\x00\x05\x00\x20\x02\x05\x00\x01\x00\x44\xAC\x0A\x00";
  std::ofstream(std::string(argv[2]) + "/example.cfg", std::ios::binary).write(example, 14);
  return 0;
}
