// The three programs' command lines: what each answers on its own, with its
// exit code and what it prints on stdout and stderr. None of these runs
// opens a window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/scratch_folder.h"

namespace {

const std::string kVersion = BUMPSHOW_VERSION;
const std::string kBumpshowUsage = "usage: bumpshow [OPTION]... MODULE\n";
const std::string kSndconfUsage = "usage: sndconf [OPTION]... MODULE\n";
const std::string kCaptureUsage = "usage: bumpshow-capture [";

// What a stream must hold: exactly the text, or begin with it.
struct Stream {
  std::string text;
  bool prefix = false;
};
Stream Exactly(std::string text) { return {std::move(text), false}; }
Stream StartsWith(std::string text) { return {std::move(text), true}; }

void ExpectStream(const std::string& got, const Stream& want, const char* name) {
  if (want.prefix) {
    EXPECT_EQ(got.substr(0, want.text.size()), want.text) << name << ":\n" << got;
  } else {
    EXPECT_EQ(got, want.text) << name;
  }
}

TEST(CommandLineTest, EachProgramAnswersItsCommandLine) {
  struct Case {
    const char* program;
    std::vector<std::string> arguments;
    int code;
    Stream out, err;
  };
  const Case cases[] = {
      {BUMPSHOW_BINARY,
       {"--help"},
       0,
       StartsWith(kBumpshowUsage + "\nShows the demo"),
       Exactly("")},
      {BUMPSHOW_BINARY, {"-h", "song.mod"}, 0, StartsWith(kBumpshowUsage), Exactly("")},
      {BUMPSHOW_BINARY, {"--version"}, 0, Exactly("bumpshow " + kVersion + "\n"), Exactly("")},
      {BUMPSHOW_BINARY,
       {"--bogus", "song.mod"},
       2,
       Exactly(""),
       Exactly("bumpshow: unknown option '--bogus'\n" + kBumpshowUsage)},
      {BUMPSHOW_BINARY,
       {"-x"},
       2,
       Exactly(""),
       Exactly("bumpshow: unknown option '-x'\n" + kBumpshowUsage)},
      {BUMPSHOW_BINARY,
       {"song.mod", "--config"},
       2,
       Exactly(""),
       Exactly("bumpshow: option '--config' needs FILE\n" + kBumpshowUsage)},
      {BUMPSHOW_BINARY,
       {"--only", "nowhere", "song.mod"},
       2,
       Exactly(""),
       Exactly("bumpshow: option '--only': expects one of spiral, light, discs, object, orbit, "
               "splats, plasma, cloud, credits\n" +
               kBumpshowUsage)},
      {BUMPSHOW_BINARY,
       {"--window", "10", "song.mod"},
       2,
       Exactly(""),
       StartsWith("bumpshow: option '--window': ")},
      {BUMPSHOW_BINARY,
       {"--nosound=yes", "song.mod"},
       2,
       Exactly(""),
       Exactly("bumpshow: option '--nosound' takes no value\n" + kBumpshowUsage)},
      // The program's own texts: the usage of the DOS program, the missing
      // configuration.
      {BUMPSHOW_BINARY, {}, 2, Exactly("Usage:  BUMPSHOW   <filename>\n"), Exactly("")},
      {BUMPSHOW_BINARY,
       {"--fullscreen", "--nosound"},
       2,
       Exactly("Usage:  BUMPSHOW   <filename>\n"),
       Exactly("")},
      {BUMPSHOW_BINARY,
       {"a.mod", "b.mod"},
       2,
       Exactly("Usage:  BUMPSHOW   <filename>\n"),
       Exactly("")},
      {BUMPSHOW_BINARY,
       {"--", "--help"},
       1,
       Exactly("Configuration file not found - run SNDCONF.EXE\n"),
       Exactly("")},
      {BUMPSHOW_BINARY,
       {"-c", "nowhere.cfg", "song.mod"},
       1,
       Exactly("Configuration file not found - run SNDCONF.EXE\n"),
       Exactly("")},
      {BUMPSHOW_BINARY, {"--list-audio-devices"}, 0, StartsWith(""), Exactly("")},
      {SNDCONF_BINARY,
       {"--help"},
       0,
       StartsWith(kSndconfUsage + "\nChooses the sound card"),
       Exactly("")},
      {SNDCONF_BINARY, {"--version"}, 0, Exactly("sndconf " + kVersion + "\n"), Exactly("")},
      {SNDCONF_BINARY,
       {"--bogus"},
       2,
       Exactly(""),
       Exactly("sndconf: unknown option '--bogus'\n" + kSndconfUsage)},
      {SNDCONF_BINARY,
       {"--config"},
       2,
       Exactly(""),
       Exactly("sndconf: option '--config' needs FILE\n" + kSndconfUsage)},
      {CAPTURE_BINARY, {"--help"}, 0, StartsWith(kCaptureUsage), Exactly("")},
      {CAPTURE_BINARY,
       {"--version"},
       0,
       Exactly("bumpshow-capture " + kVersion + "\n"),
       Exactly("")},
      {CAPTURE_BINARY,
       {"--bogus", "song.mod"},
       2,
       Exactly(""),
       StartsWith("bumpshow-capture: --bogus: unknown option\n" + kCaptureUsage)},
  };
  test_support::ScratchFolder dir, host;
  auto environment = test_support::EmptyHostFolders(host.path());
  environment.insert(environment.end(), {{"DISPLAY", ""},
                                         {"WAYLAND_DISPLAY", ""},
                                         {"SDL_VIDEODRIVER", "x11"},
                                         {"SDL_AUDIODRIVER", "dummy"}});
  for (const Case& c : cases) {
    std::vector<std::string> argv = {c.program};
    std::string line = c.program;
    for (const auto& a : c.arguments) {
      argv.push_back(a);
      line += " " + a;
    }
    SCOPED_TRACE(line);
    const auto result = test_support::RunIn(dir.path(), argv, environment);
    EXPECT_EQ(result.code, c.code);
    ExpectStream(result.out, c.out, "stdout");
    ExpectStream(result.err, c.err, "stderr");
  }
}

}  // namespace
