// Hostile module files: the kit's check, the library's load, then a few
// seconds of rendering in every output format.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "sound/module.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  sound::ModulePtr module;
  if (sound::ModuleFromMemory({data, data + size}, module) != sound::kOk) return 0;
  const machine::AudioFormat formats[] = {{8000, 2, 16}, {8000, 1, 16}, {8000, 2, 8}, {8000, 1, 8}};
  std::vector<std::uint8_t> chunk(800 * 4);  // 100 ms of 16-bit stereo
  for (const machine::AudioFormat& format : formats) {
    const std::size_t bytes = 800u * format.channels * (format.bits / 8);
    for (int i = 0; i < 10; ++i)
      sound::RenderModule(*module, format, std::span(chunk).first(bytes));
  }
  return 0;
}
