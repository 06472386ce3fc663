// A reader of the WAV files the recorder writes, independent of its code.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support/files.h"

namespace test_support {

// Check valid first: a file rejected early has only file_size filled in.
struct Wav {
  bool valid = false;
  unsigned format = 0, channels = 0, rate = 0, byte_rate = 0, block_align = 0, bits = 0;
  std::uint32_t riff_size = 0;
  std::vector<std::uint8_t> data;
  std::size_t file_size = 0;
};

// A canonical 44-byte-header PCM WAV.
inline Wav ReadWav(const std::filesystem::path& path) {
  const std::vector<std::uint8_t> b = ReadBytes(path);
  Wav w;
  w.file_size = b.size();
  if (b.size() < 44) return w;
  auto u16 = [&](std::size_t i) { return unsigned(b[i] | b[i + 1] << 8); };
  // Little-endian, low half first: the bytes 44 AC 00 00 give 0xAC44, which is 44100.
  auto u32 = [&](std::size_t i) { return std::uint32_t(u16(i) | u16(i + 2) << 16); };
  auto text = [&](std::size_t i, std::size_t n) {
    return std::string(b.begin() + i, b.begin() + i + n);
  };
  if (text(0, 4) != "RIFF" || text(8, 8) != "WAVEfmt " || text(36, 4) != "data" || u32(16) != 16)
    return w;
  w.riff_size = u32(4);
  w.format = u16(20);
  w.channels = u16(22);
  w.rate = u32(24);
  w.byte_rate = u32(28);
  w.block_align = u16(32);
  w.bits = u16(34);
  const std::uint32_t size = u32(40);
  // The sum is made in size_t, so on a 64-bit system a huge size cannot wrap round and pass. A
  // file cut short keeps its header fields but has no data and stays invalid.
  if (44 + std::size_t{size} > b.size()) return w;
  w.data.assign(b.begin() + 44, b.begin() + 44 + size);
  w.valid = true;
  return w;
}

}  // namespace test_support
