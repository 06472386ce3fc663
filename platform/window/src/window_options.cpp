#include <optional>
#include <string>
#include <string_view>

#include "platform/window.h"

namespace machine {
namespace {

// Larger windows than this are surely a typing error.
constexpr int kMostPixels = 16384;

}  // namespace

void AddWindowOptions(HostCommandLine& command_line, WindowOptions& options) {
  command_line.options.push_back(
      {"window", 0, "WxH", "open the window at W x H pixels (e.g. 960x720)",
       [&options](std::string_view value, std::string& error) {
         const std::optional<Size> size = ParseSize(value, 1, kMostPixels);
         if (!size) {
           error = "expects WxH such as 960x720, each 1 to " + std::to_string(kMostPixels);
           return false;
         }
         options.width = size->width;
         options.height = size->height;
         return true;
       }});
  command_line.options.push_back(
      {"fullscreen", 0, "", "start in fullscreen", [&options](std::string_view, std::string&) {
         options.fullscreen = true;
         return true;
       }});
  command_line.options.push_back(ChoiceOption(
      "scaling", "MODE",
      "sharp (the default), pixel-perfect (whole-number\nfactors only) or crt (the VGA "
      "monitor: scanlines,\na soft beam, a glow)",
      {"sharp", "pixel-perfect", "crt"}, [&options](std::size_t i) {
        constexpr Scaling kChoices[] = {Scaling::kSharp, Scaling::kPixelPerfect, Scaling::kCrt};
        options.scaling = kChoices[i];
      }));
  command_line.options.push_back(PacingOption(
      [&options](bool display) { options.pacing = display ? Pacing::kDisplay : Pacing::kClock; }));
}

}  // namespace machine
