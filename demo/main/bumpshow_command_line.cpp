/*
 * Turns the command line into Settings and answers the questions that depend on several settings
 * at once. CommandLine builds a table of options whose handlers fill one Settings object as they
 * are parsed; the loop, silence and module rules are then worked out from the finished object.
 * Screensaver arguments take a separate path that uses no Settings and falls back to the settings
 * screen for whatever it can't read.
 */
#include "bumpshow_command_line.h"

#include <cctype>
#include <optional>
#include <string_view>

#include "demo/part_options.h"

namespace bumpshow {

bool InForeignWindow(const Settings& settings) {
  return settings.window.target != machine::Target::kOwnWindow;
}
bool Loops(const Settings& settings) { return settings.loop || InForeignWindow(settings); }
// no_sound wins over sound: with both set the result is silent in either kind of window. In the
// program's own window, sound changes nothing.
bool Silent(const Settings& settings) {
  return settings.no_sound || (InForeignWindow(settings) && !settings.sound);
}

// The handlers keep a reference to settings, so it must outlive the returned line.
machine::HostCommandLine CommandLine(Settings& settings) {
  machine::HostCommandLine line;
  line.operands = "MODULE";
  line.description =
      "Shows the demo in a window while MODULE, a ProTracker module, plays on the\n"
      "host's audio output.";
  line.epilogue = "Parts, in show order:\n  " + demo::PartNameList();
  line.options = {
      machine::ConfigFileOption(settings.folders),
      demo::OnlyOption(settings.only, settings.from),
      demo::FromOption(settings.only, settings.from),
      {"loop", 0, "", "after the credits (or the part) start again, until Esc",
       [&settings](std::string_view, std::string&) {
         settings.loop = true;
         return true;
       }},
      {"nosound", 0, "", "the No Sound card, whatever MIDAS.CFG says",
       [&settings](std::string_view, std::string&) {
         settings.no_sound = true;
         return true;
       }},
      {"sound", 0, "", "with --window-id or --root, the music too",
       [&settings](std::string_view, std::string&) {
         settings.sound = true;
         return true;
       }},
      {"audio-device", 0, "NAME", "play on this host audio output",
       [&settings](std::string_view name, std::string& error) {
         // A handler refuses a value by filling error and returning false.
         if (name.empty()) error = "needs a device name";
         settings.audio_device = name;
         return !name.empty();
       }},
      {"list-audio-devices", 0, "", "list the host's audio outputs",
       [&settings](std::string_view, std::string&) {
         settings.list_audio_devices = true;
         return true;
       }},
      {"default-module", 0, "FILE", "play FILE when no MODULE is given",
       [&settings](std::string_view file, std::string& error) {
         if (file.empty()) error = "needs a file name";
         settings.default_module = file;
         return !file.empty();
       }},
  };
  machine::AddWindowOptions(line, settings.window);
  machine::AddForeignWindowOptions(line, settings.window);
  return line;
}

std::vector<std::string> ProgramArguments(const Settings& settings,
                                          std::vector<std::string> operands) {
  if (operands.empty() && !settings.default_module.empty()) operands = {settings.default_module};
  return operands;
}

ScreensaverRun ParseScreensaverArguments(const std::vector<std::string>& arguments) {
  using Kind = ScreensaverRun::Kind;
  if (arguments.empty()) return {};
  const std::string_view first = arguments[0];
  // A switch needs its mark and a letter, so "/" alone or a bare word asks for the settings.
  if (first.size() < 2 || (first[0] != '/' && first[0] != '-')) return {};
  std::string_view rest = first.substr(2);
  // Only a colon may follow the letter: "/p:123" leaves "123" after the next step, while "/show"
  // is turned away here.
  if (!rest.empty() && rest[0] != ':') return {};
  if (!rest.empty()) rest.remove_prefix(1);
  // The cast keeps a negative char out of std::tolower, where it would be undefined.
  switch (std::tolower(static_cast<unsigned char>(first[1]))) {
    case 's':
      return {Kind::kShow};
    case 'p': {
      // "/p 123" has nothing after the letter, so the id is the second argument; "/p:123" uses its
      // own tail.
      const std::string_view id =
          rest.empty() && arguments.size() > 1 ? std::string_view(arguments[1]) : rest;
      if (const std::optional<std::uint64_t> window = machine::ParseWindowId(id))
        return {Kind::kPreview, *window};
      return {};
    }
    default:
      return {};
  }
}

}  // namespace bumpshow
