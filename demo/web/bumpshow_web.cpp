// BUMPSHOW in the browser: the page calls these through ccall.
#include <emscripten.h>

#include <string>
#include <string_view>
#include <vector>

#include "demo/part_options.h"
#include "demo/show.h"
#include "platform/host_options.h"
#include "platform/run.h"
#include "platform/web.h"
#include "sound/module.h"

namespace {

// "" or "show" for the whole show, else a part's name; false for others.
bool PartOf(std::string_view name, const demo::Part*& part) {
  part = nullptr;
  if (name.empty() || name == "show") return true;
  part = demo::FindPart(name);
  return part != nullptr;
}

int Run(std::unique_ptr<machine::Frontend> frontend, const char* module, const demo::Part* part,
        demo::PartRun run) {
  machine::ResetMachine();
  const std::vector<std::string> arguments = {module};
  return machine::RunProgram(std::move(frontend),
                             [&] { return demo::Bumpshow(arguments, part, run); });
}

}  // namespace

extern "C" {

// Checks one parameter of the page's query with the native option of its
// name: "" when the value is good, else what the native program says of it.
EMSCRIPTEN_KEEPALIVE const char* bumpshow_option(const char* name, const char* value) {
  machine::TimeOfDay time{};
  const demo::Part *only = nullptr, *from = nullptr;
  const machine::HostOption options[] = {
      demo::OnlyOption(only, from),
      demo::FromOption(only, from),
      machine::TimeOfDayOption("", time),
      machine::PacingOption([](bool) {}),
  };
  static std::string message;
  message.clear();
  for (const machine::HostOption& option : options) {
    std::string error;
    if (option.long_name == name && !option.apply(value, error))
      message = "option '--" + std::string(name) + "': " + error;
  }
  return message.c_str();
}

// Plays the show with the module in real time, from the part named (all of
// it for "") to the end, or with alone that part only; display pacing for a
// nonzero display. Returns the exit code, 2 for an unknown part.
EMSCRIPTEN_KEEPALIVE int bumpshow_play(const char* module, const char* part, int alone,
                                       int display) {
  const demo::Part* first;
  if (!PartOf(part, first)) return 2;
  return Run(machine::MakeWebFrontend(display != 0 ? machine::WebPacing::kDisplay
                                                   : machine::WebPacing::kAudioClock),
             module, first, alone != 0 ? demo::PartRun::kAlone : demo::PartRun::kToTheEnd);
}

// Runs the show (or one part) on the virtual clock from the time of day
// given, reporting every frame's checksum line.
EMSCRIPTEN_KEEPALIVE int bumpshow_check(const char* module, const char* part, int hours,
                                        int minutes, int seconds) {
  const demo::Part* only;
  if (!PartOf(part, only)) return 2;
  return Run(machine::MakeWebCheckFrontend({hours, minutes, seconds, 0}), module, only,
             demo::PartRun::kAlone);
}

// The largest module the sound kit reads, in bytes.
EMSCRIPTEN_KEEPALIVE double bumpshow_module_limit() {
  return static_cast<double>(sound::kModuleMaxBytes);
}

// The parts as "NAME<TAB>LENGTH_MS<TAB>TITLE" lines, in show order.
EMSCRIPTEN_KEEPALIVE const char* bumpshow_parts() {
  static const std::string lines = [] {
    std::string text;
    for (const demo::Part& part : demo::Parts()) {
      text += std::string(part.name) + "\t" + std::to_string(part.length_ms) + "\t" +
              std::string(part.title) + "\n";
    }
    return text;
  }();
  return lines.c_str();
}
}
