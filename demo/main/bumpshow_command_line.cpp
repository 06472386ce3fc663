/*
 * Binds each option of the command line to a field of the caller's Settings, so that handling the
 * options fills that object in place. A handler answers true to accept its value, or false with a
 * message in error. The handlers hold references to settings, which must therefore stay alive and
 * in place for as long as they can be called.
 */
#include "bumpshow_command_line.h"

#include "demo/part_options.h"

namespace bumpshow {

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
      {"nosound", 0, "", "the No Sound card, whatever MIDAS.CFG says",
       [&settings](std::string_view, std::string&) {
         settings.no_sound = true;
         return true;
       }},
      {"audio-device", 0, "NAME", "play on this host audio output",
       [&settings](std::string_view name, std::string& error) {
         // An empty name is refused because an empty audio_device already means the host's default
         // output, which is had by leaving the option out.
         if (name.empty()) error = "needs a device name";
         settings.audio_device = name;
         return !name.empty();
       }},
      {"list-audio-devices", 0, "", "list the host's audio outputs",
       [&settings](std::string_view, std::string&) {
         settings.list_audio_devices = true;
         return true;
       }},
  };
  machine::AddWindowOptions(line, settings.window);
  return line;
}

}  // namespace bumpshow
