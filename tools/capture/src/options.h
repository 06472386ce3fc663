// bumpshow-capture's command line.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "demo/parts.h"
#include "platform/machine.h"

namespace capture {

struct Options {
  std::string out_dir;  // no frame folder when empty
  std::int64_t first_frame = 1;
  std::int64_t last_frame = std::numeric_limits<std::int64_t>::max();
  const demo::Part* only = nullptr;  // the full show when none
  machine::TimeOfDay time{12, 0, 0, 0};
  std::string wav;
  std::string checksums;
  std::string video;
  int video_width = 0;  // 0: the format's default
  int video_height = 0;
  int fps = 0;
  int crf = 18;
  bool help = false;
  bool version = false;
  std::string module;
};

inline constexpr const char* kUsage =
    "usage: bumpshow-capture [--out DIR] [--frames FIRST-LAST] [--only NAME]\n"
    "                        [--time HH:MM:SS] [--wav FILE] [--checksums FILE]\n"
    "                        [--video FILE] [--video-size WxH] [--fps N] [--crf N] MODULE";

// Parses the arguments after the program name; on a mistake, error says
// what is wrong and nothing is returned.
std::optional<Options> ParseOptions(const std::vector<std::string>& arguments, std::string& error);

}  // namespace capture
