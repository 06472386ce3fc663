// A small tmpfs mounted on a folder, whose space a filler file can take up.
// Mounting needs root (as CI runs) and Linux; mounted() says whether it
// worked, and a test without it skips.
#pragma once

#ifndef _WIN32
#include <sys/mount.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace test_support {

class FullDisk {
 public:
  explicit FullDisk(const std::filesystem::path& at) : at_(at) {
    std::filesystem::create_directories(at);
#ifndef _WIN32
    mounted_ = geteuid() == 0 && mount("tmpfs", at.c_str(), "tmpfs", 0, "size=16k") == 0;
#endif
  }
  ~FullDisk() {
#ifndef _WIN32
    if (mounted_) umount2(at_.c_str(), MNT_DETACH);
#endif
  }
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;

  bool mounted() const { return mounted_; }
  // Takes the space that is left, to the last byte.
  void Fill() {
    std::ofstream filler(at_ / "filler", std::ios::binary | std::ios::app);
    const std::string block(512, 'f');
    while (filler.write(block.data(), block.size()) && filler.flush()) {
    }
    filler.clear();
    while (filler.put('f') && filler.flush()) {
    }
  }
  // The names in the folder, sorted.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(at_))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::filesystem::path at_;
  bool mounted_ = false;
};

}  // namespace test_support
