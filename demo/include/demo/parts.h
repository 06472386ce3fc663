// The show's parts in show order. This one table drives the full show, a
// part run on its own, and the part names the hosts offer.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace demo {

class LightScene;

struct Part {
  std::string_view name;
  // Puts the machine into the state the show leaves for this part; none
  // when the part before leaves it ready (or it is the first).
  void (*set_up)();
  // Runs the part to its end; the light scene is the one made at the
  // program's start.
  void (*run)(LightScene& light);
  // Length of set-up and run on the headless clock when the part runs on its
  // own, in milliseconds.
  std::int64_t length_ms;
  // What the part shows, for a listing.
  std::string_view title;
};

std::span<const Part> Parts();

// The part of that name, or nullptr.
const Part* FindPart(std::string_view name);

// The parts' names in show order.
std::vector<std::string_view> PartNames();

// The parts' names in show order, separated by ", ".
std::string PartNameList();

// How much of the show runs from a given part.
enum class PartRun {
  kAlone,     // that part only
  kToTheEnd,  // that part and every one after it
};

// The parts a run from part (the whole show for none) goes through.
std::span<const Part> PartsOfRun(const Part* part, PartRun run);

// The length on the headless clock of the parts a run goes through.
std::int64_t RunLengthMs(const Part* part, PartRun run);

// The full show's length on the headless clock: its parts' lengths summed.
// A part that starts between two refreshes waits for the next one, so a
// whole run may differ from this by up to a refresh a part.
std::int64_t ShowLengthMs();

}  // namespace demo
