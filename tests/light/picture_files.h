// Picture files for tests, written into a scratch folder that the test
// makes the current directory.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "screen/picture.h"

namespace light_test {

// header_byte fills the 1078 bytes before the pixels.
inline void WritePicture(const std::string& name, const std::vector<std::uint8_t>& pixels,
                         std::uint8_t header_byte = 0) {
  std::ofstream file(name, std::ios::binary);
  const std::vector<char> header(screen::kPicturePixelOffset, static_cast<char>(header_byte));
  file.write(header.data(), static_cast<std::streamsize>(header.size()));
  file.write(reinterpret_cast<const char*>(pixels.data()),
             static_cast<std::streamsize>(pixels.size()));
}

// Makes a fresh empty folder the current directory for the life of the object.
class ScratchFolder {
 public:
  ScratchFolder() : previous_(std::filesystem::current_path()) {
    path_ = std::filesystem::temp_directory_path() /
            ("light_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter_++));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
    std::filesystem::current_path(path_);
  }
  ~ScratchFolder() {
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(path_);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

 private:
  static inline int counter_ = 0;
  std::filesystem::path previous_;
  std::filesystem::path path_;
};

}  // namespace light_test
