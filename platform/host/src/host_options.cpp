/*
 * Turns a program's arguments into operands and option effects, and builds the usage and help
 * texts. A HostCommandLine lists the options, each with an apply callback that checks its value
 * and stores it through whatever the callback captured. Parser walks the arguments once; help,
 * version or the first failure sets an exit code, which stops the walk and drops the operands.
 * TakeHostOptions prints the outcome and ends the process in that case, while ParseHostOptions
 * only returns it. The option builders and number parsers below supply ready-made options and
 * strict value checks.
 */
#include "platform/host_options.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

#include "platform/host_io.h"
#include "platform/messages.h"

namespace machine {
namespace {

// Parser::Apply recognizes this option and kVersion by address and answers them itself, so their
// null apply is never called.
const HostOption kHelp{"help", 'h', "", "show this help and exit", nullptr};
const HostOption kVersion{"version", 0, "", "show the version and exit", nullptr};

// The option list as --help shows it: the program's, then the two every
// program has.
std::vector<const HostOption*> AllOptions(const HostCommandLine& spec) {
  // The pointers lead into spec.options, so the spec must outlive the list and its options must
  // stay put. Searches take the first match, so a program's own option wins over a built-in one of
  // the same name.
  std::vector<const HostOption*> all;
  for (const HostOption& option : spec.options) all.push_back(&option);
  all.push_back(&kHelp);
  all.push_back(&kVersion);
  return all;
}

// Four spaces take the place of "-h, " when there is no letter, so the long names line up under
// each other.
std::string OptionTitle(const HostOption& option) {
  std::string title = option.short_name != 0 ? std::string("-") + option.short_name + ", " : "    ";
  title += "--";
  title += option.long_name;
  if (!option.value_name.empty()) {
    title += ' ';
    title += option.value_name;
  }
  return title;
}

std::string HelpText(const HostCommandLine& spec) {
  std::string text = UsageLine(spec) + "\n";
  if (!spec.description.empty()) text += "\n" + spec.description + "\n";
  text += "\nOptions:\n";
  const auto all = AllOptions(spec);
  // The first pass finds the widest title and the second pads to it. With only the two built-in
  // options the titles have 10 and 13 characters, so width is 13 and help starts at column 17: two
  // spaces, the title, two spaces.
  std::size_t width = 0;
  for (const HostOption* option : all) width = std::max(width, OptionTitle(*option).size());
  const std::string indent(width + 4, ' ');
  for (const HostOption* option : all) {
    std::string title = OptionTitle(*option);
    title.resize(width, ' ');
    text += "  " + title + "  ";
    // A line break inside a help text continues under the help column, not at the left edge.
    for (const char c : option->help) text += c == '\n' ? "\n" + indent : std::string(1, c);
    text += "\n";
  }
  if (!spec.epilogue.empty()) text += "\n" + spec.epilogue + "\n";
  return text;
}

// How an option was written, for messages: "--config" or "-c".
std::string Written(const HostOption& option, bool as_short) {
  return as_short ? std::string("-") + option.short_name : "--" + std::string(option.long_name);
}

// Keeps references to the spec and the arguments, so both must outlive it. One parser serves one
// Run, which moves the result out.
class Parser {
 public:
  Parser(const HostCommandLine& spec, const std::vector<std::string>& arguments)
      : spec_(spec), all_(AllOptions(spec)), arguments_(arguments) {}

  HostParse Run() {
    bool options_done = false;
    // next_ is a member because Apply may also advance it, to take an option's value from the
    // following argument.
    for (next_ = 0; next_ < arguments_.size() && !result_.exit_code;) {
      const std::string& argument = arguments_[next_++];
      // A lone "-" and an empty argument are operands, as is everything after "--". Options and
      // operands may be mixed before that.
      if (options_done || argument.size() < 2 || argument[0] != '-') {
        result_.arguments.push_back(argument);
      } else if (argument == "--") {
        options_done = true;
      } else if (argument[1] == '-') {
        LongOption(std::string_view(argument).substr(2));
      } else {
        ShortOptions(std::string_view(argument).substr(1));
      }
    }
    // Operands are counted only when nothing has ended the parse, so --help works even where a
    // required operand is missing.
    const std::size_t operands = result_.arguments.size();
    if (result_.exit_code) {
      result_.arguments.clear();
    } else if (operands < spec_.least_operands) {
      Fail("missing " + spec_.operands);
    } else if (operands > spec_.most_operands) {
      Fail("extra operand '" + result_.arguments[spec_.most_operands] + "'");
    }
    return std::move(result_);
  }

 private:
  // Splits at the first "=", so "--config=a=b" gives the value "a=b". "--config=" passes an empty
  // value, which differs from no value: it does not take the next argument.
  void LongOption(std::string_view text) {
    const std::size_t equals = text.find('=');
    const std::string_view name = text.substr(0, equals);
    const auto found = std::find_if(all_.begin(), all_.end(),
                                    [&](const HostOption* o) { return o->long_name == name; });
    if (found == all_.end()) return Fail("unknown option '--" + std::string(name) + "'");
    const HostOption& option = **found;
    if (equals != std::string_view::npos) {
      if (option.value_name.empty())
        return Fail("option '--" + std::string(name) + "' takes no value");
      return Apply(option, false, text.substr(equals + 1));
    }
    Apply(option, false, std::nullopt);
  }

  // A cluster of single-letter options: "-h", "-cFILE", "-c FILE".
  void ShortOptions(std::string_view letters) {
    for (std::size_t i = 0; i < letters.size() && !result_.exit_code; ++i) {
      const auto found = std::find_if(all_.begin(), all_.end(), [&](const HostOption* o) {
        // Options without a letter hold 0 here and are skipped.
        return o->short_name != 0 && o->short_name == letters[i];
      });
      if (found == all_.end()) return Fail(std::string("unknown option '-") + letters[i] + "'");
      const HostOption& option = **found;
      if (!option.value_name.empty()) {
        // An option with a value ends the cluster: in "-cFILE" the rest, "FILE", is its value even
        // if its letters are options too. With nothing left, Apply takes the next argument.
        if (i + 1 < letters.size()) return Apply(option, true, letters.substr(i + 1));
        return Apply(option, true, std::nullopt);
      }
      Apply(option, true, std::nullopt);
    }
  }

  // value is the text after "=" or after the letter; without it an option
  // that takes a value takes the next argument.
  void Apply(const HostOption& option, bool as_short, std::optional<std::string_view> value) {
    // Help and version return at once with code 0, so later arguments are not looked at, even if
    // they are wrong.
    if (&option == &kHelp) {
      result_.out = HelpText(spec_);
      result_.exit_code = 0;
      return;
    }
    if (&option == &kVersion) {
      result_.out = ProgramName() + " " + ProgramVersion() + "\n";
      result_.exit_code = 0;
      return;
    }
    if (!option.value_name.empty() && !value) {
      if (next_ >= arguments_.size())
        return Fail("option '" + Written(option, as_short) + "' needs " +
                    std::string(option.value_name));
      // The next argument is taken whatever it looks like: "-c --help" names a file called
      // "--help".
      value = arguments_[next_++];
    }
    // apply reports a refusal by returning false and leaves the reason in error. An option without
    // a value gets an empty one.
    std::string error;
    if (!option.apply(value.value_or(""), error))
      Fail("option '" + Written(option, as_short) + "': " + error);
  }

  // Setting the exit code also ends the loops in Run and ShortOptions, so only the first failure
  // is reported.
  void Fail(const std::string& message) {
    result_.err = MessageLine(message) + "\n" + UsageLine(spec_) + "\n";
    result_.arguments.clear();
    result_.exit_code = 2;
  }

  const HostCommandLine& spec_;
  const std::vector<const HostOption*> all_;
  const std::vector<std::string>& arguments_;
  std::size_t next_ = 0;
  HostParse result_;
};

}  // namespace

const char* ProgramVersion() { return BUMPSHOW_VERSION; }

// The option writes through the reference, so folders must outlive it.
HostOption ConfigFileOption(HostFolders& folders) {
  return {"config", 'c', "FILE", "use FILE as the sound configuration (MIDAS.CFG)",
          [&folders](std::string_view value, std::string& error) {
            if (value.empty()) error = "needs a file name";
            folders.config_file = host::PathFromUtf8(value);
            return !value.empty();
          }};
}

HostOption ChoiceOption(std::string_view long_name, std::string_view value_name,
                        std::string_view help, std::vector<std::string_view> names,
                        std::function<void(std::size_t)> take) {
  // The callback owns the list but not the characters its views point to, so the names must
  // outlive the option, as literals do. take receives the position of the match, which ties its
  // meaning to the order of names.
  return {long_name, 0, value_name, help,
          [names = std::move(names), take = std::move(take)](std::string_view value,
                                                             std::string& error) {
            const auto found = std::find(names.begin(), names.end(), value);
            if (found != names.end()) {
              take(static_cast<std::size_t>(found - names.begin()));
              return true;
            }
            error = "expects one of ";
            for (std::size_t i = 0; i < names.size(); ++i)
              error += std::string(i == 0 ? "" : ", ") + std::string(names[i]);
            return false;
          }};
}

// Accepts exactly eight characters, with two digits in each field: "09:05:30" gives 9, 5 and 30,
// while "9:05:30" is refused. The hundredths are 0.
std::optional<TimeOfDay> ParseTimeOfDay(std::string_view text) {
  if (text.size() != 8 || text[2] != ':' || text[5] != ':') return std::nullopt;
  int fields[3];
  for (int i = 0; i < 3; ++i) {
    // Fields start at 0, 3 and 6, past the colons.
    const char tens = text[i * 3];
    const char ones = text[i * 3 + 1];
    if (tens < '0' || tens > '9' || ones < '0' || ones > '9') return std::nullopt;
    fields[i] = (tens - '0') * 10 + (ones - '0');
  }
  if (fields[0] > 23 || fields[1] > 59 || fields[2] > 59) return std::nullopt;
  return TimeOfDay{fields[0], fields[1], fields[2], 0};
}

HostOption PacingOption(std::function<void(bool display)> take) {
  // Position 1 in the list is "display", so reordering the names would turn the flag around.
  return ChoiceOption(
      "pacing", "MODE",
      "clock (the default: 70 Hz of the music heard on every\ndisplay) or display (a frame every "
      "k-th retrace, apart\nfrom the music's time)",
      {"clock", "display"}, [take = std::move(take)](std::size_t i) { take(i == 1); });
}

HostOption TimeOfDayOption(std::string_view help, TimeOfDay& time) {
  return {"time", 0, "HH:MM:SS", help, [&time](std::string_view value, std::string& error) {
            const std::optional<TimeOfDay> parsed = ParseTimeOfDay(value);
            if (!parsed) error = "expects HH:MM:SS";
            // A refused text leaves the earlier time as it was.
            time = parsed.value_or(time);
            return parsed.has_value();
          }};
}

std::optional<std::int64_t> ParseWholeNumber(std::string_view text, std::int64_t least,
                                             std::int64_t most) {
  std::int64_t value = 0;
  const char* end = text.data() + text.size();
  // from_chars skips no spaces and accepts no "+", and reports a number too large for 64 bits as
  // an error. Comparing stop with end refuses trailing text such as "12x". Both limits are
  // inclusive.
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end || value < least || value > most)
    return std::nullopt;
  return value;
}

// "640x480" splits at index 3 into 640 and 480. A second "x" stays in the height and makes it
// fail. The limits are ints, so the casts below lose nothing.
std::optional<Size> ParseSize(std::string_view text, int least, int most) {
  const std::size_t x = text.find('x');
  if (x == std::string_view::npos) return std::nullopt;
  const std::optional<std::int64_t> width = ParseWholeNumber(text.substr(0, x), least, most);
  const std::optional<std::int64_t> height = ParseWholeNumber(text.substr(x + 1), least, most);
  if (!width || !height) return std::nullopt;
  return Size{static_cast<int>(*width), static_cast<int>(*height)};
}

std::string UsageLine(const HostCommandLine& spec) {
  std::string line = "usage: " + ProgramName() + " [OPTION]...";
  if (!spec.operands.empty()) line += " " + spec.operands;
  return line;
}

HostParse ParseHostOptions(const HostCommandLine& spec, const std::vector<std::string>& arguments) {
  return Parser(spec, arguments).Run();
}

std::vector<std::string> TakeHostOptions(const HostCommandLine& spec, int argc, char** argv) {
  // Skips the program's name; the min keeps the range valid when argc is 0.
  HostParse parse = ParseHostOptions(spec, {argv + std::min(argc, 1), argv + argc});
  if (parse.exit_code) {
    MoreText(parse.err);
    // Help and version end with 0 and a bad command line with 2, but a failed write to standard
    // output makes it 1.
    std::exit(WriteOut(parse.out) ? *parse.exit_code : 1);
  }
  return std::move(parse.arguments);
}

}  // namespace machine
