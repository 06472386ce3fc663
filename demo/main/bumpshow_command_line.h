// bumpshow's command line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "demo/parts.h"
#include "platform/files.h"
#include "platform/host_options.h"
#include "platform/window.h"

namespace bumpshow {

struct Settings {
  machine::HostFolders folders = machine::DefaultHostFolders();
  const demo::Part* only = nullptr;  // the full show when neither
  const demo::Part* from = nullptr;  // the show from there to the end
  bool loop = false;                 // the run again and again until a quit
  bool no_sound = false;
  bool sound = false;        // in another program's window too
  std::string audio_device;  // the host's default when empty
  bool list_audio_devices = false;
  std::string default_module;  // played when the command line names none
  machine::WindowOptions window;
};

// In another program's window (a screensaver's) the show loops, silent
// unless the sound is asked for.
bool InForeignWindow(const Settings& settings);
bool Loops(const Settings& settings);
bool Silent(const Settings& settings);

// The host options of bumpshow, applied to settings. The program itself
// takes its one argument, the module (see demo::Bumpshow).
machine::HostCommandLine CommandLine(Settings& settings);

// The program's arguments: the operands left by the host options, or the
// default module when there are none and one is set.
std::vector<std::string> ProgramArguments(const Settings& settings,
                                          std::vector<std::string> operands);

// How Windows starts a screensaver: /s to play it, /p HWND for a preview in
// that window, /c (or /c:HWND) or nothing for its settings. The letter in
// either case, "-" for "/", "/p:HWND" for "/p HWND"; anything else asks for
// the settings, as Windows' own screensavers take it.
struct ScreensaverRun {
  enum class Kind { kShow, kPreview, kSettings };
  Kind kind = Kind::kSettings;
  std::uint64_t window = 0;  // the preview's
};
ScreensaverRun ParseScreensaverArguments(const std::vector<std::string>& arguments);

}  // namespace bumpshow
