// The host's command-line options. They are taken from the command line
// before the program sees it, as an emulator takes its own options before the
// DOS program starts; the program gets the arguments that are left, in order.
//
// Every program has -h/--help and --version; "--" ends the options. The
// program's name in the usage and messages is machine::ProgramName(). A
// frontend adds its own options with further HostOption entries, for
// example:
//   spec.options.push_back({"window", 0, "WxH", "open the window at WxH",
//                           [&](std::string_view v, std::string& error) { ... }});
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "platform/machine.h"

namespace machine {

// The project's version, as the build gives it.
const char* ProgramVersion();

struct HostOption {
  std::string_view long_name;   // without the leading "--"
  char short_name = 0;          // a single-letter form with one "-", or 0
  std::string_view value_name;  // "FILE" when the option takes a value, else empty
  std::string_view help;        // for --help; a "\n" starts an indented line
  // Takes the value (empty for an option without one). On a wrong value it
  // sets error to what is wrong and returns false.
  std::function<bool(std::string_view value, std::string& error)> apply;
};

struct HostCommandLine {
  std::string operands;  // "MODULE": what follows the options in the usage
  // How many arguments the program takes after the options; fewer or more
  // is a wrong command line.
  std::size_t least_operands = 0;
  std::size_t most_operands = std::numeric_limits<std::size_t>::max();
  std::string description;  // a paragraph for --help, below the usage
  std::vector<HostOption> options;
  std::string epilogue;  // text for --help after the option list, or empty
};

struct HostParse {
  std::vector<std::string> arguments;  // what the program sees
  // Set when the command line is answered by the host alone: print out on
  // stdout and err on stderr, and end with this code (0 for --help and
  // --version, 2 for a wrong command line).
  std::optional<int> exit_code;
  std::string out;
  std::string err;
};

// -c FILE, --config FILE: the configuration file is FILE, for reading and
// writing, wherever it is.
HostOption ConfigFileOption(HostFolders& folders);

// An option whose value is one of names; take gets the index of the one
// given. Any other value "expects one of NAME, NAME, ...".
HostOption ChoiceOption(std::string_view long_name, std::string_view value_name,
                        std::string_view help, std::vector<std::string_view> names,
                        std::function<void(std::size_t)> take);

// A whole decimal number from least to most, digits only; nothing for any
// other text.
std::optional<std::int64_t> ParseWholeNumber(std::string_view text, std::int64_t least,
                                             std::int64_t most);

// "WxH": two whole numbers from least to most, joined by "x".
struct Size {
  int width = 0;
  int height = 0;
};
std::optional<Size> ParseSize(std::string_view text, int least, int most);

// "HH:MM:SS", a time of day from 00:00:00 to 23:59:59; nothing for any
// other text.
std::optional<TimeOfDay> ParseTimeOfDay(std::string_view text);
// --time HH:MM:SS: sets time.
HostOption TimeOfDayOption(std::string_view help, TimeOfDay& time);

// --pacing clock|display: whether the refreshes follow the clock at 70 Hz
// or the display's retraces; take gets true for display.
HostOption PacingOption(std::function<void(bool display)> take);

// "usage: PROGRAM [OPTION]... OPERANDS"
std::string UsageLine(const HostCommandLine& spec);

// Takes the host options from the arguments after the program name.
HostParse ParseHostOptions(const HostCommandLine& spec, const std::vector<std::string>& arguments);

// ParseHostOptions on main's arguments: returns the program's arguments, or
// prints the host's answer and exits with its code (1 when stdout cannot
// take it).
std::vector<std::string> TakeHostOptions(const HostCommandLine& spec, int argc, char** argv);

}  // namespace machine
