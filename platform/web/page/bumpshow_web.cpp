// BUMPSHOW in the browser: the page calls these through ccall.
#include <emscripten.h>

#include <string>
#include <string_view>
#include <vector>

#include "demo/show.h"
#include "platform/run.h"
#include "platform/web.h"

namespace {

// "" or "show" for the whole show, else a part's name; false for others.
bool PartOf(std::string_view name, const demo::Part*& only) {
  only = nullptr;
  if (name.empty() || name == "show") return true;
  only = demo::FindPart(name);
  return only != nullptr;
}

int Run(std::unique_ptr<machine::Frontend> frontend, const char* module, const demo::Part* only) {
  machine::ResetMachine();
  const std::vector<std::string> arguments = {module};
  return machine::RunProgram(std::move(frontend), [&] { return demo::Bumpshow(arguments, only); });
}

}  // namespace

extern "C" {

// Plays the show (or one part) with the module in real time; returns the
// exit code, 2 for an unknown part.
EMSCRIPTEN_KEEPALIVE int bumpshow_play(const char* module, const char* part) {
  const demo::Part* only;
  if (!PartOf(part, only)) return 2;
  return Run(machine::MakeWebFrontend(), module, only);
}

// Runs the show (or one part) on the virtual clock from the time of day
// given, reporting every frame's checksum line.
EMSCRIPTEN_KEEPALIVE int bumpshow_check(const char* module, const char* part, int hours,
                                        int minutes, int seconds) {
  const demo::Part* only;
  if (!PartOf(part, only)) return 2;
  return Run(machine::MakeWebCheckFrontend({hours, minutes, seconds, 0}), module, only);
}

// The names of the parts, separated by ", ".
EMSCRIPTEN_KEEPALIVE const char* bumpshow_parts() {
  static const std::string names = demo::PartNameList();
  return names.c_str();
}
}
