#include "options.h"

#include <charconv>

#include "demo/parts.h"

namespace capture {
namespace {

// A whole decimal number in [low, high].
bool ParseNumber(std::string_view text, std::int64_t low, std::int64_t high, std::int64_t& out) {
  if (text.empty()) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size() && out >= low && out <= high;
}

bool ParseFrames(std::string_view text, Options& options) {
  const std::size_t dash = text.find('-');
  if (dash == std::string_view::npos) return false;
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  return ParseNumber(text.substr(0, dash), 1, kMax, options.first_frame) &&
         ParseNumber(text.substr(dash + 1), options.first_frame, kMax, options.last_frame);
}

bool ParseTime(std::string_view text, machine::TimeOfDay& time) {
  std::int64_t h, m, s;
  if (text.size() != 8 || text[2] != ':' || text[5] != ':') return false;
  if (!ParseNumber(text.substr(0, 2), 0, 23, h) || !ParseNumber(text.substr(3, 2), 0, 59, m) ||
      !ParseNumber(text.substr(6, 2), 0, 59, s))
    return false;
  time = {static_cast<int>(h), static_cast<int>(m), static_cast<int>(s), 0};
  return true;
}

bool ParseSize(std::string_view text, Options& options) {
  const std::size_t x = text.find('x');
  std::int64_t width, height;
  if (x == std::string_view::npos || !ParseNumber(text.substr(0, x), 16, 8192, width) ||
      !ParseNumber(text.substr(x + 1), 16, 8192, height) || width % 2 != 0 || height % 2 != 0)
    return false;
  options.video_width = static_cast<int>(width);
  options.video_height = static_cast<int>(height);
  return true;
}

bool IsVideoName(std::string_view name) {
  for (std::string_view extension : {".mp4", ".mkv", ".gif"})
    if (name.size() > extension.size() && name.ends_with(extension)) return true;
  return false;
}

}  // namespace

std::optional<Options> ParseOptions(const std::vector<std::string>& arguments, std::string& error) {
  Options options;
  std::vector<std::string> modules;
  bool options_done = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string name = arguments[i];
    std::optional<std::string> value;
    if (options_done || name.size() < 2 || name[0] != '-') {
      modules.push_back(name);
      continue;
    }
    if (name == "--") {
      options_done = true;
      continue;
    }
    if (name == "--help" || name == "-h") {
      options.help = true;
      continue;
    }
    if (name == "--version") {
      options.version = true;
      continue;
    }
    if (const std::size_t eq = name.find('='); eq != std::string::npos) {
      value = name.substr(eq + 1);
      name.resize(eq);
    } else if (i + 1 < arguments.size()) {
      value = arguments[++i];
    }
    const auto bad = [&](const char* what) {
      error = name + ": " + what;
      return std::nullopt;
    };
    // Options that name a file.
    const std::pair<const char*, std::string*> files[] = {{"--out", &options.out_dir},
                                                          {"--wav", &options.wav},
                                                          {"--checksums", &options.checksums},
                                                          {"--video", &options.video}};
    std::string* file = nullptr;
    for (const auto& [option, field] : files)
      if (name == option) file = field;
    if (file == nullptr && name != "--frames" && name != "--only" && name != "--time" &&
        name != "--video-size" && name != "--fps" && name != "--crf")
      return bad("unknown option");
    if (!value) return bad("needs a value");
    std::int64_t number = 0;
    if (file != nullptr) {
      if (value->empty()) return bad("needs a file name");
      *file = *value;
      if (file == &options.video && !IsVideoName(*value))
        return bad("expects a file name ending in .mp4, .mkv or .gif");
    } else if (name == "--video-size") {
      if (!ParseSize(*value, options)) return bad("expects WxH, each 16 to 8192 and even");
    } else if (name == "--fps") {
      if (!ParseNumber(*value, 1, 240, number)) return bad("expects a rate of 1 to 240");
      options.fps = static_cast<int>(number);
    } else if (name == "--crf") {
      if (!ParseNumber(*value, 0, 51, number)) return bad("expects a quality of 0 to 51");
      options.crf = static_cast<int>(number);
    } else if (name == "--frames") {
      if (!ParseFrames(*value, options)) return bad("expects FIRST-LAST, 1 <= FIRST <= LAST");
    } else if (name == "--only") {
      options.only = demo::FindPart(*value);
      if (options.only == nullptr) {
        error = name + ": expects one of " + demo::PartNameList();
        return std::nullopt;
      }
    } else if (name == "--time") {
      if (!ParseTime(*value, options.time)) return bad("expects HH:MM:SS");
    }
  }
  if (options.help || options.version) return options;
  if (modules.size() != 1) {
    error = modules.empty() ? "no MODULE given" : "one MODULE only";
    return std::nullopt;
  }
  options.module = modules[0];
  return options;
}

}  // namespace capture
