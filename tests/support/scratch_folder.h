// A fresh folder under the system's temporary one, removed with everything
// in it when the object goes (unless kept, to look at after a failure).
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <system_error>

namespace test_support {

class ScratchFolder {
 public:
  ScratchFolder() {
#ifdef _WIN32
    // A new name of the same form, by trial.
    std::random_device random;
    for (int attempt = 0; path_.empty(); ++attempt) {
      const auto candidate = std::filesystem::temp_directory_path() /
                             ("bumpshow-test-" + std::to_string(random() % 1000000));
      if (std::filesystem::create_directory(candidate)) path_ = candidate;
      if (attempt == 100)
        throw std::filesystem::filesystem_error("create_directory", candidate,
                                                std::make_error_code(std::errc::file_exists));
    }
#else
    std::string pattern =
        (std::filesystem::temp_directory_path() / "bumpshow-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
      throw std::filesystem::filesystem_error("mkdtemp", pattern,
                                              std::error_code(errno, std::generic_category()));
    path_ = pattern;
#endif
  }
  ~ScratchFolder() {
    std::error_code ignored;
    if (!previous_.empty()) std::filesystem::current_path(previous_, ignored);
    if (keep_) return;
    // A test may have taken rights away; give them back to remove it all.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

  // The folder is the current directory until the object goes.
  void MakeCurrent() {
    if (previous_.empty()) previous_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
  }
  void Keep() {
    keep_ = true;
    std::cerr << "kept " << path_.string() << "\n";
  }

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
  bool keep_ = false;
};

}  // namespace test_support
