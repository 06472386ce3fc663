// bumpshow.scr: the show as a Windows screensaver, with Windows' arguments
// for one: /s plays it fullscreen until a key, a click or a move of the
// pointer; /p HWND plays a small preview in that window; /c, or none, shows
// what it is. It loops in silence, saves nothing and writes nothing.
#include <algorithm>
#include <string>
#include <vector>

#include "bumpshow_command_line.h"
#include "demo/show.h"
#include "icon/bumpshow_icon.h"
#include "platform/files.h"
#include "platform/host_io.h"
#include "platform/machine.h"
#include "platform/messages.h"
#include "platform/run.h"
#include "platform/window.h"

namespace {

constexpr char kAbout[] =
    "BUMPSHOW, a VGA demo of the 1990s, as a screensaver: the show plays again and "
    "again in silence until a key, a click or a move of the mouse.\n\n"
    "There is nothing to set.";

}  // namespace

int main(int argc, char** argv) {
  argv = machine::host::Utf8Arguments(argc, argv);
  machine::SetProgramName("bumpshow");
  const bumpshow::ScreensaverRun run =
      bumpshow::ParseScreensaverArguments({argv + std::min(argc, 1), argv + argc});
  if (run.kind == bumpshow::ScreensaverRun::Kind::kSettings)
    return machine::ShowMessageBox("BUMPSHOW", kAbout) ? 0 : 1;

  machine::SetHostFolders(machine::DefaultHostFolders());
  machine::SetNoSound(true);
  machine::WindowOptions window;
  window.icon = {icon::kSize, icon::kSize, icon::kRgba};
  if (run.kind == bumpshow::ScreensaverRun::Kind::kShow) {
    window.fullscreen = true;
    window.input = machine::Input::kEnds;
  } else {
    window.target = machine::Target::kForeignWindow;
    window.foreign_window = run.window;
    window.input = machine::Input::kIgnored;
  }
  return machine::RunProgram(machine::MakeWindowFrontend(window), [] {
    return demo::Bumpshow({"default.mod"}, nullptr, demo::PartRun::kAlone,
                          demo::Rounds::kUntilQuit);
  });
}
