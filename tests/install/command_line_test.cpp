// The three programs' command lines, as their hosts take them: what each
// answers on its own (exit code, stdout, stderr) and what it hands on. Then
// the few answers only the real programs can give.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bumpshow_command_line.h"
#include "options.h"
#include "platform/host_options.h"
#include "platform/messages.h"
#include "sndconf_command_line.h"
#include "support/run_program.h"
#include "support/scratch_folder.h"

namespace {

using machine::HostParse;

// The build supplies the macro; the same text is expected after the name of each of the three
// programs when they answer --version.
const std::string kVersion = BUMPSHOW_VERSION;

// The settings a parse left, as "name=value" words for those not at their
// defaults.
class Fields {
 public:
  // An empty value adds nothing, so callers can pass a setting at its default as "" and leave it
  // out. Words are joined by single spaces, with none in front, because the tests compare the
  // whole text exactly.
  Fields& Add(const std::string& name, const std::string& value) {
    if (!value.empty()) text_ += (text_.empty() ? "" : " ") + name + "=" + value;
    return *this;
  }
  // A set flag adds its bare name, so a mix of both kinds reads like "only=plasma nosound
  // audio=Speakers".
  Fields& Flag(const std::string& name, bool on) {
    if (on) text_ += (text_.empty() ? "" : " ") + name;
    return *this;
  }
  // Ends a chain, since it returns the finished text and not the object. The order is fixed here
  // whatever the order of the options: size, fullscreen, then scaling, as in "window=800x600
  // fullscreen pixel-perfect".
  std::string Window(const machine::WindowOptions& window) {
    // A width of 0 stands for no size given, so the height is not looked at then.
    if (window.width != 0)
      Add("window", std::to_string(window.width) + "x" + std::to_string(window.height));
    Flag("fullscreen", window.fullscreen);
    Flag("pixel-perfect", window.scaling == machine::Scaling::kPixelPerfect);
    // The return type is a value, so the text is copied out before a temporary Fields at the head
    // of the chain is destroyed. Scaling other than these two kinds leaves no word.
    return Flag("crt", window.scaling == machine::Scaling::kCrt).text_;
  }
  std::string text() const { return text_; }

 private:
  // The words collected so far; being empty also tells the next word that it needs no space before
  // it.
  std::string text_;
};

// Another program's window: its id in hex, or "root".
std::string Target(const machine::WindowOptions& window) {
  if (window.target == machine::Target::kRootWindow) return "root";
  if (window.target == machine::Target::kOwnWindow) return "";
  // Room for "0x", the 16 digits of a 64-bit id and the closing zero.
  char id[32];
  // The cast makes the argument match %llx whatever integer type the id has. The # adds the
  // prefix, so the decimal 4660 comes out as 0x1234.
  std::snprintf(id, sizeof id, "%#llx", static_cast<unsigned long long>(window.foreign_window));
  return id;
}

// A null part means that none was chosen; it becomes "", which Fields::Add then leaves out.
std::string PartName(const demo::Part* part) {
  return part != nullptr ? std::string(part->name) : "";
}

// The outcome of one parse: what the parser answered or handed on, and the settings it left
// behind, flattened to text so that one comparison also catches a setting that changed by mistake.
struct Parsed {
  HostParse parse;
  std::string settings;
};

// Lets one test body run against several programs. The name goes into the expected messages, and
// parse turns an argument list into a Parsed.
struct Program {
  std::string name;
  std::function<Parsed(const std::vector<std::string>&)> parse;
};

// The settings live inside the lambda, so each parse starts from the defaults and nothing carries
// over from the case before.
const Program kBumpshow{"bumpshow", [](const std::vector<std::string>& arguments) {
                          bumpshow::Settings s;
                          // The command line is built around s and the parse fills s in, so s may
                          // be read only after this line.
                          Parsed parsed{ParseHostOptions(bumpshow::CommandLine(s), arguments), ""};
                          // A second step works on the operands, because the default module is a
                          // setting and not an operand: with --default-module default.mod the
                          // result is default.mod, but x.mod if that was given too.
                          parsed.parse.arguments =
                              bumpshow::ProgramArguments(s, parsed.parse.arguments);
                          // Looping and silence are asked of functions, not read from fields,
                          // since they depend on several options: --window-id alone gives "loop
                          // nosound", and adding --sound leaves "loop".
                          parsed.settings = Fields()
                                                .Add("config", s.folders.config_file.string())
                                                .Add("only", PartName(s.only))
                                                .Add("from", PartName(s.from))
                                                .Flag("loop", bumpshow::Loops(s))
                                                .Flag("nosound", bumpshow::Silent(s))
                                                .Add("audio", s.audio_device)
                                                .Flag("list", s.list_audio_devices)
                                                .Add("into", Target(s.window))
                                                .Window(s.window);
                          return parsed;
                        }};

// Operands are kept as the parser left them, with no second step as for bumpshow.
const Program kSndconf{
    "sndconf", [](const std::vector<std::string>& arguments) {
      setup::Settings s;
      Parsed parsed{ParseHostOptions(setup::CommandLine(s), arguments), ""};
      parsed.settings = Fields().Add("config", s.folders.config_file.string()).Window(s.window);
      return parsed;
    }};

// Many of these settings have a default that is not empty, so each is compared with it and turned
// into "" when equal. An option given with its default value therefore looks the same as one not
// given.
const Program kCapture{
    "bumpshow-capture", [](const std::vector<std::string>& arguments) {
      capture::Options o;
      Parsed parsed{ParseHostOptions(capture::CommandLine(o), arguments), ""};
      char time[16];
      // Two digits a field make the text comparable with "12:00:00", the default time that is left
      // out below.
      std::snprintf(time, sizeof time, "%02d:%02d:%02d", o.time.hours, o.time.minutes,
                    o.time.seconds);
      // The last frame's default is taken from a fresh Options and not written as a number, so
      // this stays right if it changes. Frames are left out only if both ends are at their
      // defaults: 5-9 and 7-7 are shown. A width, rate or crf of 0, 0 and 18 likewise counts as
      // not given.
      parsed.settings =
          Fields()
              .Add("config", o.folders.config_file.string())
              .Add("out", o.out_dir)
              .Add("frames",
                   o.first_frame == 1 && o.last_frame == capture::Options().last_frame
                       ? ""
                       : std::to_string(o.first_frame) + "-" + std::to_string(o.last_frame))
              .Add("only", PartName(o.only))
              .Add("from", PartName(o.from))
              .Add("time", std::string(time) == "12:00:00" ? "" : time)
              .Add("wav", o.wav)
              .Add("checksums", o.checksums)
              .Add("video", o.video)
              .Add("size", o.video_width == 0 ? ""
                                              : std::to_string(o.video_width) + "x" +
                                                    std::to_string(o.video_height))
              .Add("fps", o.fps == 0 ? "" : std::to_string(o.fps))
              .Add("crf", o.crf == 18 ? "" : std::to_string(o.crf))
              .Flag("crt", o.scaling == machine::VideoScaling::kCrt)
              .text();
      return parsed;
    }};

// The programs that the shared tests go through. Pointers let them use the objects above without
// copying them.
const Program* const kPrograms[] = {&kBumpshow, &kSndconf, &kCapture};

// Both wrong command lines and help are checked against this one text: it ends the error output of
// the first and begins the standard output of the second.
std::string Usage(const Program& program) {
  return "usage: " + program.name + " [OPTION]... MODULE\n";
}

// A wrong command line: one line that says why, the usage, exit code 2.
void ExpectWrong(const Program& program, const Parsed& parsed, const std::string& why) {
  // Code 2 is for a command line that is wrong; an answer that could not be written gives 1, as
  // the last test checks.
  EXPECT_EQ(parsed.parse.exit_code, 2);
  EXPECT_EQ(parsed.parse.err, program.name + ": " + why + "\n" + Usage(program));
  EXPECT_EQ(parsed.parse.out, "");
  // Operands of a refused line must not be handed on: in "--only nowhere x.mod" the module is
  // fine, yet the list has to come back empty.
  EXPECT_TRUE(parsed.parse.arguments.empty());
}

// Puts a space before each argument, the first included, so that the result can follow a program's
// name directly: "sndconf" and this give "sndconf --bogus song.mod".
std::string Line(const std::vector<std::string>& arguments) {
  std::string line;
  for (const auto& a : arguments) line += " " + a;
  return line;
}

Parsed Parse(const Program& program, const std::vector<std::string>& arguments) {
  // The name is set apart from the parse and not passed to it. The tests switch between programs,
  // so it has to be set before each parse or the messages would begin with the name of the one
  // before.
  machine::SetProgramName(program.name);
  return program.parse(arguments);
}

TEST(CommandLineTest, TheSameMistakeGetsTheSameAnswerFromEveryProgram) {
  struct Case {
    std::vector<std::string> arguments;
    std::string why;
  };
  // A long option must be written in full: --conf is unknown although --config begins with it. A
  // value that is absent is reported by its placeholder, FILE, while one that is there but empty
  // gets the option's own complaint. With a value, --help is an error and shows no help.
  const Case cases[] = {
      {{"--bogus", "song.mod"}, "unknown option '--bogus'"},
      {{"-x", "song.mod"}, "unknown option '-x'"},
      {{"--conf", "x.cfg", "song.mod"}, "unknown option '--conf'"},
      {{"song.mod", "--config"}, "option '--config' needs FILE"},
      {{"song.mod", "-c"}, "option '-c' needs FILE"},
      {{"--config=", "song.mod"}, "option '--config': needs a file name"},
      {{"--help=1"}, "option '--help' takes no value"},
      {{"--version=1"}, "option '--version' takes no value"},
  };
  for (const Program* program : kPrograms) {
    for (const Case& c : cases) {
      SCOPED_TRACE(program->name + Line(c.arguments));
      // ExpectWrong compares the whole error output, so a second complaint about the same line
      // would fail as well.
      ExpectWrong(*program, Parse(*program, c.arguments), c.why);
    }
  }
}

TEST(CommandLineTest, EveryProgramTakesTheConfigurationHelpAndVersion) {
  for (const Program* program : kPrograms) {
    SCOPED_TRACE(program->name);
    // The value may be a separate word, follow an equals sign, or be joined to the short letter,
    // and the option may stand before or after the operand.
    for (const auto& arguments :
         std::vector<std::vector<std::string>>{{"-c", "x.cfg", "song.mod"},
                                               {"song.mod", "--config=x.cfg"},
                                               {"-cx.cfg", "song.mod"}}) {
      const Parsed parsed = Parse(*program, arguments);
      // No exit code means that the parser gave no answer of its own and the program should go on.
      EXPECT_EQ(parsed.parse.exit_code, std::nullopt) << Line(arguments);
      EXPECT_EQ(parsed.parse.arguments, std::vector<std::string>{"song.mod"}) << Line(arguments);
      // The whole text is compared, so this also shows that the other listed settings kept their
      // defaults.
      EXPECT_EQ(parsed.settings, "config=x.cfg") << Line(arguments);
    }

    // --help wins over what else is there, and says what it is first.
    for (const auto& arguments :
         std::vector<std::vector<std::string>>{{"--help"}, {"a", "-h", "--bogus"}}) {
      const Parsed help = Parse(*program, arguments);
      EXPECT_EQ(help.parse.exit_code, 0);
      // Searching backwards from position 0 can match only at the very start, so this tests for a
      // prefix: the usage, then an empty line.
      EXPECT_EQ(help.parse.out.rfind(Usage(*program) + "\n", 0), 0u) << help.parse.out;
      EXPECT_NE(help.parse.out.find("\n  -c, --config FILE "), std::string::npos);
      EXPECT_EQ(help.parse.err, "");
    }
    // Two operands would be one too many for sndconf and bumpshow-capture, but --version is
    // answered without that complaint.
    const Parsed version = Parse(*program, {"--version", "a", "b"});
    EXPECT_EQ(version.parse.exit_code, 0);
    EXPECT_EQ(version.parse.out, program->name + " " + kVersion + "\n");
  }
}

TEST(CommandLineTest, TheScreensaverTakesWindowsArguments) {
  using Kind = bumpshow::ScreensaverRun::Kind;
  // The letter may be in either case and follow a slash or a dash, and the window may be a word of
  // its own or follow a colon. What is not recognised opens the settings: a preview without a
  // number, "/sx" with a letter too many, "s" without its slash.
  const struct Case {
    std::vector<std::string> arguments;
    Kind kind;
    std::uint64_t window = 0;
  } cases[] = {
      {{}, Kind::kSettings},
      {{"/s"}, Kind::kShow},
      {{"/S"}, Kind::kShow},
      {{"-s"}, Kind::kShow},
      {{"/p", "1234"}, Kind::kPreview, 1234},
      {{"/P:5678"}, Kind::kPreview, 5678},
      {{"/p"}, Kind::kSettings},
      {{"/p", "window"}, Kind::kSettings},
      {{"/c"}, Kind::kSettings},
      {{"/c:1234"}, Kind::kSettings},
      {{"/sx"}, Kind::kSettings},
      {{"s"}, Kind::kSettings},
      {{"default.mod"}, Kind::kSettings},
  };
  for (const Case& c : cases) {
    const bumpshow::ScreensaverRun run = bumpshow::ParseScreensaverArguments(c.arguments);
    // The empty list is one of the cases, and it has no first element to name.
    const std::string given = c.arguments.empty() ? "" : c.arguments[0];
    EXPECT_EQ(run.kind, c.kind) << given;
    // The window keeps its default of 0 unless a preview is asked for, so the number in "/c:1234"
    // must be dropped.
    EXPECT_EQ(run.window, c.window) << given;
  }
}

TEST(CommandLineTest, EachProgramsOwnOptions) {
  // The reference is to one of the programs defined at namespace scope, which outlive the table.
  struct Case {
    const Program& program;
    std::vector<std::string> arguments;
    std::string settings;  // with the operands after a "|"; or the error
    bool wrong = false;
  };
  // The same list is expected from bumpshow and bumpshow-capture, in this order.
  const std::string kPartList =
      "expects one of spiral, light, discs, object, orbit, splats, plasma, cloud, credits";
  // Wrong values sit close to the limits. Window ids need 0x before hex digits and may not be 0,
  // so "12ab" is refused while 4660 is read as decimal. A width of 99999999999 would not fit 32
  // bits and must be refused, not wrapped. Video sizes fail for being odd (641) or too large
  // (8194, though even). Numbers must be digits throughout, so "1e1" is no 10, and hours need both
  // digits.
  const Case cases[] = {
      // bumpshow hands any number of operands to the DOS program, which
      // checks them itself.
      {kBumpshow, {}, "|"},
      {kBumpshow, {"a.mod", "b.mod"}, "|a.mod b.mod"},
      {kBumpshow, {"--", "--help"}, "|--help"},
      {kBumpshow,
       {"--only", "plasma", "--nosound", "--audio-device", "Speakers", "x.mod"},
       "only=plasma nosound audio=Speakers|x.mod"},
      {kBumpshow, {"--list-audio-devices"}, "list|"},
      // The desktop entry's default module stands in only for a missing one.
      {kBumpshow, {"--default-module", "default.mod"}, "|default.mod"},
      {kBumpshow, {"--default-module=default.mod", "x.mod"}, "|x.mod"},
      {kBumpshow,
       {"--default-module=", "x.mod"},
       "option '--default-module': needs a file name",
       true},
      {kBumpshow, {"--from", "cloud", "--loop", "x.mod"}, "from=cloud loop|x.mod"},
      // In another program's window the show loops, silent unless asked.
      {kBumpshow, {"--window-id", "0x1200007", "x.mod"}, "loop nosound into=0x1200007|x.mod"},
      {kBumpshow, {"--window-id=4660", "--sound", "x.mod"}, "loop into=0x1234|x.mod"},
      {kBumpshow, {"--root", "--sound", "--nosound", "x.mod"}, "loop nosound into=root|x.mod"},
      {kBumpshow, {"--sound", "x.mod"}, "|x.mod"},
      // The later of --only and --from wins.
      {kBumpshow, {"--only", "plasma", "--from", "cloud", "x.mod"}, "from=cloud|x.mod"},
      {kCapture, {"--from", "cloud", "--only", "orbit", "x.mod"}, "only=orbit|x.mod"},
      {kBumpshow,
       {"--window=800x600", "--fullscreen", "--scaling", "pixel-perfect", "x.mod"},
       "window=800x600 fullscreen pixel-perfect|x.mod"},
      {kBumpshow, {"--scaling=crt", "x.mod"}, "crt|x.mod"},
      {kBumpshow, {"--only", "nowhere", "x.mod"}, "option '--only': " + kPartList, true},
      {kBumpshow, {"--nosound=yes", "x.mod"}, "option '--nosound' takes no value", true},
      {kBumpshow,
       {"--window-id", "0x", "x.mod"},
       "option '--window-id': expects a window's id such as 0x1200007",
       true},
      {kBumpshow,
       {"--window-id", "0", "x.mod"},
       "option '--window-id': expects a window's id such as 0x1200007",
       true},
      {kBumpshow,
       {"--window-id", "12ab", "x.mod"},
       "option '--window-id': expects a window's id such as 0x1200007",
       true},
      {kBumpshow,
       {"--audio-device=", "x.mod"},
       "option '--audio-device': needs a device name",
       true},
      {kBumpshow,
       {"--window", "10", "x.mod"},
       "option '--window': expects WxH such as 960x720, each 1 to 16384",
       true},
      {kBumpshow,
       {"--window", "800x", "x.mod"},
       "option '--window': expects WxH such as 960x720, each 1 to 16384",
       true},
      {kBumpshow,
       {"--window", "99999999999x600", "x.mod"},
       "option '--window': expects WxH such as 960x720, each 1 to 16384",
       true},
      {kBumpshow,
       {"--scaling", "blurry"},
       "option '--scaling': expects one of sharp, pixel-perfect, crt",
       true},
      // sndconf takes one module (or none: the DOS program's own answer).
      {kSndconf, {}, "|"},
      {kSndconf, {"--window", "640x480", "x.mod"}, "window=640x480|x.mod"},
      {kSndconf, {"a.mod", "b.mod"}, "extra operand 'b.mod'", true},
      {kSndconf, {"--only", "light", "x.mod"}, "unknown option '--only'", true},
      // bumpshow-capture takes exactly one module.
      {kCapture,
       {"--out", "frames", "--frames", "5-9", "--only", "plasma", "--time", "23:59:58", "x.mod"},
       "out=frames frames=5-9 only=plasma time=23:59:58|x.mod"},
      {kCapture,
       {"--wav=a.wav", "--checksums", "a.txt", "--video", "a.mkv", "--video-size", "1600x1200",
        "--fps", "240", "--crf", "1", "x.mod"},
       "wav=a.wav checksums=a.txt video=a.mkv size=1600x1200 fps=240 crf=1|x.mod"},
      {kCapture, {"--video", "a.mp4", "--scaling", "crt", "x.mod"}, "video=a.mp4 crt|x.mod"},
      {kCapture,
       {"--scaling", "pixel-perfect", "x.mod"},
       "option '--scaling': expects one of sharp, crt",
       true},
      {kCapture, {"--frames", "7-7", "x.mod"}, "frames=7-7|x.mod"},
      {kCapture, {}, "missing MODULE", true},
      {kCapture, {"a.mod", "b.mod"}, "extra operand 'b.mod'", true},
      {kCapture, {"--out", "", "x.mod"}, "option '--out': needs a file name", true},
      {kCapture, {"x.mod", "--out"}, "option '--out' needs DIR", true},
      {kCapture,
       {"--frames", "7", "x.mod"},
       "option '--frames': expects FIRST-LAST, 1 <= FIRST <= LAST",
       true},
      {kCapture,
       {"--frames", "9-5", "x.mod"},
       "option '--frames': expects FIRST-LAST, 1 <= FIRST <= LAST",
       true},
      {kCapture,
       {"--frames", "0-5", "x.mod"},
       "option '--frames': expects FIRST-LAST, 1 <= FIRST <= LAST",
       true},
      {kCapture,
       {"--frames", "3-", "x.mod"},
       "option '--frames': expects FIRST-LAST, 1 <= FIRST <= LAST",
       true},
      {kCapture, {"--time", "24:00:00", "x.mod"}, "option '--time': expects HH:MM:SS", true},
      {kCapture, {"--time", "1:00:00", "x.mod"}, "option '--time': expects HH:MM:SS", true},
      {kCapture,
       {"--video", "a.avi", "x.mod"},
       "option '--video': expects a file name ending in .mp4, .mkv or .gif, or -",
       true},
      {kCapture,
       {"--video-size", "641x480", "x.mod"},
       "option '--video-size': expects WxH, each 16 to 8192 and even",
       true},
      {kCapture,
       {"--video-size", "1440", "x.mod"},
       "option '--video-size': expects WxH, each 16 to 8192 and even",
       true},
      {kCapture,
       {"--video-size", "8194x480", "x.mod"},
       "option '--video-size': expects WxH, each 16 to 8192 and even",
       true},
      {kCapture, {"--fps", "0", "x.mod"}, "option '--fps': expects a rate of 1 to 240", true},
      {kCapture, {"--crf", "52", "x.mod"}, "option '--crf': expects a quality of 1 to 51", true},
      {kCapture, {"--crf", "1e1", "x.mod"}, "option '--crf': expects a quality of 1 to 51", true},
      {kCapture, {"--only", "nowhere", "x.mod"}, "option '--only': " + kPartList, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program.name + Line(c.arguments));
    const Parsed parsed = Parse(c.program, c.arguments);
    if (c.wrong) {
      // For a wrong case the settings field holds the message, so the comparison further down
      // would make no sense for it.
      ExpectWrong(c.program, parsed, c.settings);
      continue;
    }
    EXPECT_EQ(parsed.parse.exit_code, std::nullopt) << parsed.parse.err;
    // Operands are joined by spaces and set off by "|", which keeps them apart from the settings:
    // no settings and no operands give just "|".
    std::string operands;
    for (const auto& a : parsed.parse.arguments) operands += (operands.empty() ? "" : " ") + a;
    EXPECT_EQ(parsed.settings + "|" + operands, c.settings);
  }
}

// Capture options that would have nothing to act on are refused after the
// parse, in the parser's words; a run with nothing to write too.
TEST(CommandLineTest, CaptureOptionsThatCannotActAreRefused) {
  // An empty message means that the options are fine together. That case also shows that .MP4 in
  // capitals counts as .mp4, since --crf is accepted with it. Where two outputs both ask for the
  // standard output, the complaint names the second and says which one has it.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"x.mod"}, "nothing to write: give --out DIR, --video FILE, --wav FILE or --checksums FILE"},
      {{"--fps", "30", "--wav", "a.wav", "x.mod"}, "option '--fps' needs --video"},
      {{"--video-size", "640x480", "--out", "f", "x.mod"}, "option '--video-size' needs --video"},
      {{"--crf", "20", "--wav", "a.wav", "x.mod"}, "option '--crf' needs --video"},
      {{"--jobs", "4", "--out", "f", "x.mod"}, "option '--jobs' needs --video"},
      {{"--crf", "20", "--video", "a.mkv", "x.mod"},
       "option '--crf' needs an .mp4 video (a .mkv is lossless, a .gif exact)"},
      {{"--frames", "1-5", "--checksums", "c.txt", "x.mod"},
       "option '--frames' needs --out or --video"},
      {{"--wav", "-", "--checksums", "-", "x.mod"},
       "option '--checksums': the standard output already takes --wav"},
      {{"--frames", "1-5", "--out", "f", "--crf", "20", "--video", "a.MP4", "x.mod"}, ""},
      {{"--video", "-", "--wav", "-", "x.mod"},
       "option '--wav': the standard output already takes --video"},
  };
  for (const auto& [arguments, problem] : cases) {
    SCOPED_TRACE(Line(arguments));
    // Parses directly and not through kCapture, because OptionsProblem needs the options
    // themselves and a Parsed keeps only their text.
    capture::Options options;
    const machine::HostParse parse = ParseHostOptions(capture::CommandLine(options), arguments);
    // These lines must pass the parser, since the problem lies in the combination and not in one
    // option. If one is refused the test stops, as options from a failed parse would say nothing
    // about OptionsProblem.
    ASSERT_EQ(parse.exit_code, std::nullopt) << parse.err;
    EXPECT_EQ(capture::OptionsProblem(options), problem);
  }
}

// Only the real programs show that an answer which cannot be written ends
// with exit code 1 and says why.
TEST(CommandLineTest, AnAnswerThatCannotBeWrittenFails) {
  // One folder is where the programs run, the other holds the host folders that the environment is
  // made from.
  test_support::ScratchFolder dir, host;
  const auto environment = test_support::EmptyHostFolders(host.path());
  // The first pair gives the list its element type, and the plain braces after it are converted to
  // that type.
  for (const auto& [binary, name] : {std::pair{BUMPSHOW_BINARY, "bumpshow"},
                                     {SNDCONF_BINARY, "sndconf"},
                                     {CAPTURE_BINARY, "bumpshow-capture"}}) {
    for (const char* option : {"--help", "--version"}) {
      SCOPED_TRACE(std::string(name) + " " + option);
      // On Linux each write to /dev/full fails for lack of space. A short answer may wait in a
      // buffer, in which case the failure shows only when the buffer is flushed.
      const auto result =
          test_support::RunIn(dir.path(), {binary, option}, environment, "/dev/full");
      EXPECT_EQ(result.code, 1);
      // The error output still works, so it can carry the reason, in the system's own words.
      EXPECT_EQ(result.err, std::string(name) + ": standard output: No space left on device\n");
    }
  }
}

}  // namespace
