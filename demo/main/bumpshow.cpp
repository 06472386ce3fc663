// bumpshow MODULE: the demo in a window, its music on the host's audio output.
#include <string>
#include <vector>

#include "demo/parts.h"
#include "demo/show.h"
#include "icon/bumpshow_icon.h"
#include "platform/files.h"
#include "platform/host_audio.h"
#include "platform/host_options.h"
#include "platform/machine.h"
#include "platform/messages.h"
#include "platform/run.h"
#include "platform/window.h"

namespace {

// Prints the host's audio outputs, one a line.
int ListAudioDevices() {
  const std::vector<std::string> names = machine::HostAudio::DeviceNames();
  std::string lines;
  for (const std::string& name : names) lines += name + "\n";
  if (names.empty()) machine::Warn("the host has no audio output");
  return machine::WriteOut(lines) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  machine::SetProgramName("bumpshow");
  machine::HostCommandLine command_line;
  command_line.operands = "MODULE";
  command_line.description =
      "Shows the demo in a window while MODULE, a ProTracker module, plays on the\n"
      "host's audio output.";
  command_line.epilogue = "Parts, in show order: " + demo::PartNameList();

  machine::HostFolders folders = machine::DefaultHostFolders();
  const demo::Part* only = nullptr;
  bool no_sound = false;
  bool list_audio_devices = false;
  command_line.options.push_back(machine::ConfigFileOption(folders));
  command_line.options.push_back({"only", 0, "NAME", "run one part of the show on its own",
                                  [&](std::string_view name, std::string& error) {
                                    only = demo::FindPart(name);
                                    if (only == nullptr)
                                      error = "expects one of " + demo::PartNameList();
                                    return only != nullptr;
                                  }});
  command_line.options.push_back({"nosound", 0, "", "the No Sound card, whatever MIDAS.CFG says",
                                  [&](std::string_view, std::string&) {
                                    no_sound = true;
                                    return true;
                                  }});
  command_line.options.push_back({"audio-device", 0, "NAME", "play on this host audio output",
                                  [](std::string_view name, std::string& error) {
                                    if (name.empty()) error = "needs a device name";
                                    machine::HostAudio::UseDevice(std::string(name));
                                    return !name.empty();
                                  }});
  command_line.options.push_back({"list-audio-devices", 0, "", "list the host's audio outputs",
                                  [&](std::string_view, std::string&) {
                                    list_audio_devices = true;
                                    return true;
                                  }});
  machine::WindowOptions options;
  options.title = "BUMPSHOW";
  options.escape_quits = true;
  options.icon = {icon::kSize, icon::kSize, icon::kRgba};
  machine::AddWindowOptions(command_line, options);
  const std::vector<std::string> arguments = machine::TakeHostOptions(command_line, argc, argv);
  if (list_audio_devices) return ListAudioDevices();

  machine::SetHostFolders(folders);
  machine::SetNoSound(no_sound);
  return machine::RunProgram(machine::MakeWindowFrontend(options),
                             [&] { return demo::Bumpshow(arguments, only); });
}
