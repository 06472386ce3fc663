/*
 * Keeps the show's running order in one table and answers from it: the names, a lookup, the parts
 * of a run and their total length. FindPart's result can go straight to PartsOfRun and
 * RunLengthMs, but its null for an unknown name means the whole show there. The table order is
 * both the playing order and the order of the names, so an index from one list fits the other.
 */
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

// RunLightPhase ends in text mode, so the discs entry has to set mode 13h before it runs.
constexpr Part kParts[] = {
    {"spiral", nullptr, Alone<RunParticleSpiral>, 4286, "spiralling particle cloud"},
    {"light", nullptr, RunLightPhase, 10714, "bump-mapped light scene, then the still picture"},
    {"discs", screen::SetMode13h, Alone<RunBlurredDiscs>, 14286, "blurred discs"},
    {"object", screen::SetMode13h, Alone<RunRotatingObject>, 21014, "rotating shaded object"},
    {"orbit", screen::SetMode13h, Alone<RunOrbitingDiscs>, 21443, "orbiting discs"},
    {"splats", screen::SetMode13h, Alone<RunColourSplats>, 14300, "colour splats"},
    {"plasma", screen::SetMode13h, Alone<RunSinePlasma>, 4300, "sine plasma"},
    {"cloud", screen::SetMode13h, Alone<RunPointCloudZoom>, 7643, "zooming point cloud"},
    {"credits", nullptr, Alone<RunCreditsScreen>, 9260, "credits screen"},
};

}  // namespace

std::span<const Part> Parts() { return kParts; }

const Part* FindPart(std::string_view name) {
  const auto* part = std::find_if(std::begin(kParts), std::end(kParts),
                                  [&](const Part& p) { return p.name == name; });
  return part == std::end(kParts) ? nullptr : part;
}

// The views refer to the static table, so they stay valid after the call.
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

std::span<const Part> PartsOfRun(const Part* part, PartRun run) {
  const std::span<const Part> all = kParts;
  if (part == nullptr) return all;
  // The subtraction turns the pointer into an index, so part must point into kParts. For cloud the
  // index is 7, and a run other than kAlone keeps cloud and credits.
  return all.subspan(static_cast<std::size_t>(part - all.data()),
                     run == PartRun::kAlone ? 1 : std::dynamic_extent);
}

// Playing from cloud to the end gives 7643 + 9260 = 16903.
std::int64_t RunLengthMs(const Part* part, PartRun run) {
  const std::span<const Part> parts = PartsOfRun(part, run);
  return std::accumulate(parts.begin(), parts.end(), std::int64_t{0},
                         [](std::int64_t sum, const Part& p) { return sum + p.length_ms; });
}

// With a null part the run value has no effect, so kAlone still adds up the whole table.
std::int64_t ShowLengthMs() { return RunLengthMs(nullptr, PartRun::kAlone); }

}  // namespace demo
