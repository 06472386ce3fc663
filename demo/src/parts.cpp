#include "demo/parts.h"

#include <algorithm>
#include <numeric>

#include "demo/effects.h"
#include "screen/screen.h"

namespace demo {
namespace {

// The light scene ends in text mode with its pages given back.
void RunLightPhase(LightScene& light) {
  light.Run();
  screen::SetTextMode();
  light.Release();
}

// A part that needs nothing the show holds.
template <void (*kRun)()>
void Alone(LightScene&) {
  kRun();
}

constexpr Part kParts[] = {
    {"spiral", nullptr, Alone<RunParticleSpiral>, 4286},
    {"light", nullptr, RunLightPhase, 10714},
    {"discs", screen::SetMode13h, Alone<RunBlurredDiscs>, 14286},
    {"object", screen::SetMode13h, Alone<RunRotatingObject>, 21014},
    {"orbit", screen::SetMode13h, Alone<RunOrbitingDiscs>, 21443},
    {"splats", screen::SetMode13h, Alone<RunColourSplats>, 14300},
    {"plasma", screen::SetMode13h, Alone<RunSinePlasma>, 4300},
    {"cloud", screen::SetMode13h, Alone<RunPointCloudZoom>, 7643},
    {"credits", nullptr, Alone<RunCreditsScreen>, 9260},
};

}  // namespace

std::span<const Part> Parts() { return kParts; }

const Part* FindPart(std::string_view name) {
  const auto* part = std::find_if(std::begin(kParts), std::end(kParts),
                                  [&](const Part& p) { return p.name == name; });
  return part == std::end(kParts) ? nullptr : part;
}

std::vector<std::string_view> PartNames() {
  std::vector<std::string_view> names;
  for (const Part& part : kParts) names.push_back(part.name);
  return names;
}

std::string PartNameList() {
  std::string list;
  for (const Part& part : kParts) {
    if (!list.empty()) list += ", ";
    list += part.name;
  }
  return list;
}

std::int64_t ShowLengthMs() {
  return std::accumulate(std::begin(kParts), std::end(kParts), std::int64_t{0},
                         [](std::int64_t sum, const Part& part) { return sum + part.length_ms; });
}

}  // namespace demo
