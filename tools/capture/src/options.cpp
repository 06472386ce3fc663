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
    if (name != "--out" && name != "--frames" && name != "--only" && name != "--time" &&
        name != "--wav" && name != "--video" && name != "--checksums")
      return bad("unknown option");
    if (!value) return bad("needs a value");
    if (name == "--out") {
      if (value->empty()) return bad("needs a folder");
      options.out_dir = *value;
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
    } else if (name == "--wav") {
      if (value->empty()) return bad("needs a file name");
      options.wav = *value;
    } else if (name == "--checksums") {
      if (value->empty()) return bad("needs a file name");
      options.checksums = *value;
    } else {
      if (value->empty()) return bad("needs a file name");
      options.video = *value;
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
