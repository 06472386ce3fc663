// Test fixtures: a scratch directory that becomes the current one, a
// minimal ProTracker module, and whole-file reads and writes.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace testing_support {

using Bytes = std::vector<std::uint8_t>;

inline Bytes ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// A four-channel "M.K." module: one empty pattern, no samples.
inline void WriteModule(const std::filesystem::path& path) {
  Bytes module(1084 + 1024, 0);
  module[950] = 1;    // song length
  module[951] = 127;  // restart position
  const char signature[] = "M.K.";
  std::copy(signature, signature + 4, module.begin() + 1080);
  WriteBytes(path, module);
}

// A fresh directory under the system's temporary one, removed at the end.
class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "sndconf-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~ScratchDir() {
    std::error_code ignored;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The "MIDAS.CFG" of a Sound Blaster 16 at 220h, IRQ 5, DMA 1, 44100 Hz,
// 16-bit stereo, and of the No Sound device with every other field left -1.
inline const Bytes kBlaster16Config = {0x03, 0x00, 0x05, 0x00, 0x20, 0x02, 0x05,
                                       0x00, 0x01, 0x00, 0x44, 0xAC, 0x0A, 0x00};
inline const Bytes kNoSoundConfig = {0x04, 0x00, 0x01, 0x00, 0xFF, 0xFF, 0xFF,
                                     0xFF, 0xFF, 0xFF, 0x44, 0xAC, 0x00, 0x00};

}  // namespace testing_support
