// Writes the starting corpora: small modules of each signature, and the
// example configuration.
#include <string>
#include <utility>

#include "support/files.h"
#include "support/small_module.h"
#include "support/sound_config.h"

// argv[1] is the folder for the modules, argv[2] the one for the configuration; any other argument
// count returns 2 before anything is written.
int main(int argc, char** argv) {
  if (argc != 3) return 2;
  // Each signature is paired with the channel count handed to SmallModule, since nothing here
  // reads it from the text.
  const std::pair<const char*, int> signatures[] = {
      {"M.K.", 4}, {"M!K!", 4}, {"FLT4", 4}, {"OCTA", 8}, {"6CHN", 6}, {"12CH", 12}, {"TDZ3", 3}};
  for (const auto& [signature, channels] : signatures)
    test_support::WriteBytes(
        std::string(argv[1]) + "/" + std::to_string(channels) + signature[0] + ".mod",
        test_support::SmallModule({signature, 4}, channels));
  test_support::WriteBytes(std::string(argv[2]) + "/example.cfg",
                           test_support::SoundBlaster16Config());
  return 0;
}
