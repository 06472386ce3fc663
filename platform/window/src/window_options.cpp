/*
 * Adds entries to a command line's option list, each with a handler that writes its result into
 * the caller's WindowOptions. Adding an entry changes no setting; that happens when a handler
 * runs. The handlers hold the WindowOptions by reference, so it must outlive them. A handler that
 * refuses its value returns false with the reason in error and leaves the settings as they were.
 */
#include <charconv>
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
         // OpenWindowHere picks a start size itself while either number is zero or less; a size
         // given here is still fitted to the desktop there.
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
        // In the order of the names above, as i indexes both: "pixel-perfect" is 1 and gives
        // kPixelPerfect.
        constexpr Scaling kChoices[] = {Scaling::kSharp, Scaling::kPixelPerfect, Scaling::kCrt};
        options.scaling = kChoices[i];
      }));
  command_line.options.push_back(PacingOption(
      [&options](bool display) { options.pacing = display ? Pacing::kDisplay : Pacing::kClock; }));
}

// Takes decimal, or hexadecimal after 0x: "0x1200007" gives 18874375. Zero, a sign, a space or a
// number beyond 64 bits gives nullopt.
std::optional<std::uint64_t> ParseWindowId(std::string_view text) {
  int base = 10;
  // from_chars takes no 0x prefix, so it is cut off here. A bare "0x" stays decimal and fails
  // below, where parsing stops at the x.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
    base = 16;
  }
  std::uint64_t id = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, id, base);
  // The stop check refuses trailing text: "12ab" parses as 12 but stops at the a.
  if (text.empty() || error != std::errc() || stop != end || id == 0) return std::nullopt;
  return id;
}

void AddForeignWindowOptions(HostCommandLine& command_line, WindowOptions& options) {
  command_line.options.push_back({"window-id", 0, "ID",
                                  "draw into that window of another program\n(XScreenSaver's)",
                                  [&options](std::string_view value, std::string& error) {
                                    const std::optional<std::uint64_t> id = ParseWindowId(value);
                                    if (!id) {
                                      error = "expects a window's id such as 0x1200007";
                                      return false;
                                    }
                                    options.target = Target::kForeignWindow;
                                    options.foreign_window = *id;
                                    // With kIgnored, the window thread's Handle drops key and text
                                    // events.
                                    options.input = Input::kIgnored;
                                    return true;
                                  }});
  command_line.options.push_back({"root", 0, "", "draw into the root window (or XScreenSaver's)",
                                  [&options](std::string_view, std::string&) {
                                    // Leaves an id set by window-id in place; only the target
                                    // changes.
                                    options.target = Target::kRootWindow;
                                    options.input = Input::kIgnored;
                                    return true;
                                  }});
}

}  // namespace machine
