// Keeps a library's own diagnostics off stderr while it lives (ALSA and
// Wayland print lines of their own when there is no device or display).
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "platform/host_io.h"

namespace machine {

class QuietStderr {
 public:
  QuietStderr() : saved_(dup(STDERR_FILENO)) {
    std::fflush(stderr);
    const int null = host::Open(host::kNullDevice, O_WRONLY);
    if (null >= 0) {
      dup2(null, STDERR_FILENO);
      close(null);
    }
  }
  ~QuietStderr() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_;
};

}  // namespace machine
