#include <charconv>
#include <string>
#include <string_view>

#include "platform/window.h"

namespace machine {
namespace {

// Larger windows than this are surely a typing error.
constexpr int kMostPixels = 16384;

bool ParseSize(std::string_view text, int& width, int& height) {
  const std::size_t x = text.find('x');
  if (x == std::string_view::npos) return false;
  auto number = [](std::string_view digits, int& value) {
    const char* end = digits.data() + digits.size();
    const auto [ptr, ec] = std::from_chars(digits.data(), end, value);
    return !digits.empty() && ec == std::errc() && ptr == end && value > 0 && value <= kMostPixels;
  };
  return number(text.substr(0, x), width) && number(text.substr(x + 1), height);
}

}  // namespace

void AddWindowOptions(HostCommandLine& command_line, WindowOptions& options) {
  command_line.options.push_back(
      {"window", 0, "WxH", "open the window at W x H pixels (e.g. 960x720)",
       [&options](std::string_view value, std::string& error) {
         int width = 0, height = 0;
         if (!ParseSize(value, width, height)) {
           error = "'" + std::string(value) + "' is not a size such as 960x720";
           return false;
         }
         options.width = width;
         options.height = height;
         return true;
       }});
  command_line.options.push_back(
      {"fullscreen", 0, "", "start in fullscreen", [&options](std::string_view, std::string&) {
         options.fullscreen = true;
         return true;
       }});
  command_line.options.push_back(
      {"scaling", 0, "MODE", "sharp (the default) or pixel-perfect (whole-number factors only)",
       [&options](std::string_view value, std::string& error) {
         if (value == "sharp") {
           options.scaling = Scaling::kSharp;
         } else if (value == "pixel-perfect") {
           options.scaling = Scaling::kPixelPerfect;
         } else {
           error = "'" + std::string(value) + "' is neither sharp nor pixel-perfect";
           return false;
         }
         return true;
       }});
}

}  // namespace machine
