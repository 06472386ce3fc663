/*
 * Tests the command line parser, its help and version texts, and the parsing of times of day. Spec
 * describes three sample options whose callbacks record what they get in a Seen; ParseHostOptions
 * runs them and returns the remaining arguments, or an exit code with the text to print. Nothing
 * is printed by the parser itself, so each test compares strings. The program's name is shared
 * state that goes into the messages, so it is set first.
 */
#include "platform/host_options.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/messages.h"

namespace {

using machine::HostCommandLine;
using machine::ParseHostOptions;

struct Seen {
  std::string config;
  int flags = 0;
  std::string part;
};

// The callbacks hold a reference to seen, so it must outlive the returned specification. An empty
// value name makes an option a plain flag, and a letter of 0 means it has no short form. A
// callback that returns false rejects the value, and its error text ends up in the message.
HostCommandLine Spec(Seen& seen) {
  HostCommandLine spec;
  spec.operands = "MODULE";
  spec.description = "Does a thing.";
  spec.options = {
      {"config", 'c', "FILE", "read FILE",
       [&seen](std::string_view v, std::string&) {
         seen.config = v;
         return true;
       }},
      {"flag", 'f', "", "a flag",
       [&seen](std::string_view, std::string&) {
         ++seen.flags;
         return true;
       }},
      {"only", 0, "NAME", "one part\nof the show",
       [&seen](std::string_view v, std::string& error) {
         if (v != "light") error = "expects light";
         seen.part = v;
         return v == "light";
       }},
  };
  return spec;
}

// Follows from the program name the tests set and the operands in Spec, so a change to either has
// to be made here too.
const char kUsage[] = "usage: prog [OPTION]... MODULE\n";

TEST(HostOptionsTest, CommandLines) {
  machine::SetProgramName("prog");
  struct Case {
    std::vector<std::string> arguments;
    std::vector<std::string> program_sees;
    // No value means the program goes on with program_sees; 0 means help or version was asked for;
    // 2 means a wrong command line.
    std::optional<int> exit_code;
    std::string err;  // for exit code 2
    std::string config = "";
    int flags = 0;
  };
  // Arguments are taken from left to right and the first that ends the parse decides: "--help
  // --bogus" gives 0, while "--only=nowhere --help" gives 2. In "-fcx.cfg" the flag f comes first,
  // then c takes the rest, "x.cfg"; with "--flag" after it the flag counts 2. An option that needs
  // a value takes the next argument even if it looks like an option, so "-c --flag" sets the
  // configuration to "--flag".
  const Case cases[] = {
      {{}, {}, std::nullopt, ""},
      {{"song.mod"}, {"song.mod"}, std::nullopt, ""},
      {{"a", "b"}, {"a", "b"}, std::nullopt, ""},
      {{"-"}, {"-"}, std::nullopt, ""},
      {{"--", "--help", "-c"}, {"--help", "-c"}, std::nullopt, ""},
      {{"a", "--config", "x.cfg", "b"}, {"a", "b"}, std::nullopt, "", "x.cfg"},
      {{"--config=x.cfg", "a"}, {"a"}, std::nullopt, "", "x.cfg"},
      {{"--config=", "a"}, {"a"}, std::nullopt, "", ""},
      {{"-c", "x.cfg"}, {}, std::nullopt, "", "x.cfg"},
      {{"-cx.cfg"}, {}, std::nullopt, "", "x.cfg"},
      {{"-fcx.cfg", "--flag"}, {}, std::nullopt, "", "x.cfg", 2},
      {{"-c", "--flag"}, {}, std::nullopt, "", "--flag"},
      {{"--only", "light", "a"}, {"a"}, std::nullopt, ""},
      {{"--bogus", "a"}, {}, 2, "prog: unknown option '--bogus'\n"},
      {{"-x"}, {}, 2, "prog: unknown option '-x'\n"},
      {{"-fx"}, {}, 2, "prog: unknown option '-x'\n"},
      {{"--fla"}, {}, 2, "prog: unknown option '--fla'\n"},
      {{"--config"}, {}, 2, "prog: option '--config' needs FILE\n"},
      {{"a", "-c"}, {}, 2, "prog: option '-c' needs FILE\n"},
      {{"--flag=1"}, {}, 2, "prog: option '--flag' takes no value\n"},
      {{"--help=1"}, {}, 2, "prog: option '--help' takes no value\n"},
      {{"--only", "nowhere"}, {}, 2, "prog: option '--only': expects light\n"},
      {{"--only=nowhere", "--help"}, {}, 2, "prog: option '--only': expects light\n"},
      {{"--help", "--bogus"}, {}, 0, ""},
      {{"a", "-h"}, {}, 0, ""},
      {{"--version", "a", "b"}, {}, 0, ""},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const auto& a : c.arguments) line += " [" + a + "]";
    // New for each case, so counts and values do not add up across command lines.
    Seen seen;
    const auto parse = ParseHostOptions(Spec(seen), c.arguments);
    EXPECT_EQ(parse.exit_code, c.exit_code) << line;
    if (!c.exit_code) {
      EXPECT_EQ(parse.arguments, c.program_sees) << line;
      EXPECT_EQ(seen.config, c.config) << line;
      EXPECT_EQ(seen.flags, c.flags) << line;
      EXPECT_EQ(parse.out + parse.err, "") << line;
    } else if (*c.exit_code == 2) {
      EXPECT_EQ(parse.err, c.err + kUsage) << line;
      EXPECT_EQ(parse.out, "") << line;
    } else {
      EXPECT_EQ(parse.err, "") << line;
      // Only that there is some text; the next test compares its wording.
      EXPECT_NE(parse.out, "") << line;
    }
  }
}

TEST(HostOptionsTest, HelpListsEveryOptionAndVersionNamesTheProgram) {
  machine::SetProgramName("prog");
  Seen seen;
  const auto help = ParseHostOptions(Spec(seen), {"--help"});
  // The descriptions line up after the longest option, and a line break inside one continues in
  // the same column. Help and version are added by the parser, as Spec does not list them.
  EXPECT_EQ(help.out,
            "usage: prog [OPTION]... MODULE\n"
            "\n"
            "Does a thing.\n"
            "\n"
            "Options:\n"
            "  -c, --config FILE  read FILE\n"
            "  -f, --flag         a flag\n"
            "      --only NAME    one part\n"
            "                     of the show\n"
            "  -h, --help         show this help and exit\n"
            "      --version      show the version and exit\n");

  const auto version = ParseHostOptions(Spec(seen), {"--version"});
  EXPECT_EQ(version.out, std::string("prog ") + machine::ProgramVersion() + "\n");
  EXPECT_STRNE(machine::ProgramVersion(), "");
}

TEST(HostOptionsTest, TimesOfDayAreTwoDigitsEachWithinTheDay) {
  // The whole text has to match: a trailing space, a single digit or a sign is refused even when
  // the numbers would fit. 24:00:00 is refused as well, the last time of the day being 23:59:59.
  const std::pair<const char*, std::optional<std::array<int, 3>>> cases[] = {
      {"00:00:00", std::array{0, 0, 0}},   {"23:59:59", std::array{23, 59, 59}},
      {"08:30:15", std::array{8, 30, 15}}, {"24:00:00", std::nullopt},
      {"12:60:00", std::nullopt},          {"12:00:60", std::nullopt},
      {"-1:00:00", std::nullopt},          {"1a:00:00", std::nullopt},
      {"12:5:00", std::nullopt},           {"12:00:00 ", std::nullopt},
      {"12-00-00", std::nullopt},          {"", std::nullopt},
  };
  for (const auto& [text, want] : cases) {
    const std::optional<machine::TimeOfDay> got = machine::ParseTimeOfDay(text);
    // Has to be an ASSERT, because want is dereferenced below whenever got holds a value.
    ASSERT_EQ(got.has_value(), want.has_value()) << text;
    if (got) {
      EXPECT_EQ((std::array{got->hours, got->minutes, got->seconds}), *want) << text;
      EXPECT_EQ(got->hundredths, 0) << text;
    }
  }
}

}  // namespace
