/*
 * Builds a tiny module in memory through the program's own writer, then rebuilds the bytes for
 * another signature and channel count. The header is copied and its last four bytes replaced, each
 * pattern row is cut or padded with empty cells, and whatever follows the one pattern is appended
 * unchanged.
 */
#include "support/small_module.h"

#include <algorithm>
#include <cstddef>

#include "mod_file.h"

namespace test_support {

// The signature must have at least four characters, as four are copied whatever its length.
std::vector<std::uint8_t> SmallModule(std::string_view signature, int channels) {
  modmaker::Module module;
  module.title = "tiny";
  modmaker::Sample square;
  square.name = "square";
  // One period of the wave: 32 bytes at 100, then 32 at -100, looped whole.
  for (int i = 0; i < kSmallModuleSampleBytes; ++i)
    square.data.push_back(static_cast<std::int8_t>(i < kSmallModuleSampleBytes / 2 ? 100 : -100));
  square.loop_length = square.data.size();
  module.samples = {square};
  modmaker::Pattern pattern;
  pattern.rows[0][0] = {.note = 12, .sample = 1};  // C-2
  module.patterns = {pattern};
  module.order = {0};
  const std::vector<std::uint8_t> written = modmaker::WriteModule(module);

  // The writer makes "M.K.": take its header and widen (or narrow) every
  // row to the channels asked for.
  constexpr std::size_t kSignatureOffset = modmaker::kHeaderBytes - 4;
  constexpr std::size_t kCellBytes = 4;
  std::vector<std::uint8_t> mod(written.begin(), written.begin() + modmaker::kHeaderBytes);
  std::copy_n(signature.begin(), 4, mod.begin() + kSignatureOffset);
  const std::size_t row_bytes = modmaker::kChannels * kCellBytes;
  for (int row = 0; row < modmaker::kRows; ++row) {
    const auto cells = written.begin() + modmaker::kHeaderBytes + row * row_bytes;
    for (int channel = 0; channel < channels; ++channel) {
      if (channel < modmaker::kChannels)
        mod.insert(mod.end(), cells + channel * kCellBytes, cells + (channel + 1) * kCellBytes);
      else
        mod.insert(mod.end(), kCellBytes, 0);
    }
  }
  // Just one pattern is skipped, so the module above must keep a single one.
  mod.insert(mod.end(), written.begin() + modmaker::kHeaderBytes + modmaker::kPatternBytes,
             written.end());
  return mod;
}

}  // namespace test_support
