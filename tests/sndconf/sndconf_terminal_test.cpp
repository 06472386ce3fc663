// The real sndconf in a terminal: tmux runs it, send-keys types, and
// capture-pane reads the screen.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <sstream>
#include <thread>
#include <vector>

#include "support/files.h"
#include "support/run_program.h"
#include "support/scratch_folder.h"
#include "support/small_module.h"
#include "support/sound_config.h"

namespace {

namespace fs = std::filesystem;
using test_support::Bytes;
using test_support::ReadBytes;

std::string Quote(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

std::string Output(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

// One tmux server of its own, running sndconf in `dir` in a terminal of the
// given size. The shell around it records the exit status and the terminal
// settings before and after.
class TerminalSession {
 public:
  TerminalSession(const fs::path& dir, const std::string& arguments, int columns = 80,
                  int rows = 25, const std::string& prefix = "")
      : dir_(dir), socket_(control_.path() / "tmux") {
    const std::string program = "echo $$ > " + Quote((control_.path() / "pid").string()) +
                                "; exec " + prefix + " " + Quote(SNDCONF_PATH) + " " + arguments;
    const std::string shell =
        "cd " + Quote(dir.string()) + " && stty -g > " + Quote(File("stty.before")) +
        "; env -u BLASTER -u ULTRASND LANG=C.UTF-8 TERM=xterm-256color "
        "SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME=" +
        Quote(File("config")) + " BUMPSHOW_DATA_DIR=" + Quote(File("data")) + " sh -c " +
        Quote(program) + "; echo $? > " + Quote(File("status")) + "; stty -g > " +
        Quote(File("stty.after")) + "; : > " + Quote(File("done")) + "; exec sleep 600";
    // An empty data folder, which a program run as another user can reach.
    fs::create_directories(File("data"));
    fs::permissions(control_.path(), fs::perms::group_exec | fs::perms::others_exec,
                    fs::perm_options::add);
    Tmux("new-session -d -x " + std::to_string(columns) + " -y " + std::to_string(rows) + " " +
         Quote(shell));
  }
  ~TerminalSession() { Tmux("kill-server"); }

  // Key names as tmux knows them (Enter, Escape, Up, BSpace, C-c).
  void Keys(const std::string& names) { Tmux("send-keys " + names); }
  void Type(const std::string& text) { Tmux("send-keys -l " + Quote(text)); }
  void Resize(int columns, int rows) {
    Tmux("resize-window -x " + std::to_string(columns) + " -y " + std::to_string(rows));
  }
  void Signal(int signal) {
    std::ifstream in(control_.path() / "pid");
    int pid = 0;
    in >> pid;
    ASSERT_GT(pid, 0);
    kill(pid, signal);
  }

  // The cursor's line and column on the pane, "hidden" when it is.
  std::string Cursor() {
    return Tmux("display -p '#{?cursor_flag,#{cursor_y} #{cursor_x},hidden}'");
  }
  std::string Screen(bool colours = false) {
    return Tmux(std::string("capture-pane -p") + (colours ? " -e" : ""));
  }
  // Waits until the screen shows the text.
  bool WaitFor(const std::string& text) {
    return Poll([&] { return Screen().find(text) != std::string::npos; });
  }
  // Waits for the program's end and gives its exit status, or -1.
  int ExitStatus() {
    if (!Poll([&] { return fs::exists(File("done")); })) return -1;
    std::ifstream in(File("status"));
    int status = -1;
    in >> status;
    return status;
  }
  // Where the program saves when the folder it runs in has no MIDAS.CFG.
  fs::path UserConfig() const { return control_.path() / "config" / "bumpshow" / "MIDAS.CFG"; }
  bool TerminalRestored() {
    return ReadBytes(File("stty.before")) == ReadBytes(File("stty.after"));
  }

 private:
  std::string File(const char* name) const { return (control_.path() / name).string(); }
  std::string Tmux(const std::string& command) {
    return Output("tmux -f /dev/null -S " + Quote(socket_.string()) + " " + command + " 2>&1");
  }
  template <typename Done>
  static bool Poll(Done done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  }

  test_support::ScratchFolder control_;
  fs::path dir_;
  fs::path socket_;
};

class SndconfTerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test_support::WriteBytes(dir_.path() / "song.mod", test_support::SmallModule());
  }
  fs::path Config() const { return dir_.path() / "MIDAS.CFG"; }
  test_support::ScratchFolder dir_;
};

TEST_F(SndconfTerminalTest, DialogSavesAndPlaysUntilEnter) {
  TerminalSession session(dir_.path(), "song.mod");
  ASSERT_TRUE(session.WaitFor("Select Sound Card")) << session.Screen();
  const std::string screen = session.Screen();
  EXPECT_NE(screen.find("                    MIDAS Sound System v0.40a configuration\n"
                        "                    ───────────────────────────────────────\n"),
            std::string::npos)
      << screen;
  EXPECT_NE(
      screen.find("      █ │ No Sound                                                     │ █\n"),
      std::string::npos)
      << screen;
  // Blue background, cyan title: the 256-colour forms of 10h and 13h.
  const std::string coloured = session.Screen(true);
  const std::string first_row = coloured.substr(0, coloured.find('\n'));
  EXPECT_NE(first_row.find("48;5;19"), std::string::npos) << first_row;
  EXPECT_NE(first_row.find("38;5;37"), std::string::npos) << first_row;

  session.Keys("Enter");
  ASSERT_TRUE(session.WaitFor("Select Sound Card I/O Port Address"));
  session.Keys("Enter");
  ASSERT_TRUE(session.WaitFor("Select Sound Card IRQ Number"));
  session.Keys("Enter");
  ASSERT_TRUE(session.WaitFor("Select Sound Card DMA Channel Number"));
  session.Keys("Enter");
  ASSERT_TRUE(session.WaitFor("Select mixing rate"));
  session.Keys("Down Enter");
  ASSERT_TRUE(session.WaitFor("Enter Mixing Rate (in DECIMAL)"));
  session.Type("2205x");
  session.Keys("BSpace");
  session.Type("0");
  ASSERT_TRUE(session.WaitFor("│22050 "));
  session.Keys("Enter");
  ASSERT_TRUE(session.WaitFor("Select output mode"));
  session.Keys("Down Enter");
  ASSERT_TRUE(session.WaitFor("Playing - press Enter to stop")) << session.Screen();
  session.Type("é½");
  ASSERT_TRUE(session.WaitFor("é½"));
  session.Keys("Enter");

  EXPECT_EQ(session.ExitStatus(), 0);
  EXPECT_TRUE(session.TerminalRestored());
  // A folder without MIDAS.CFG: the file goes to the user's folder.
  const std::string said = "Configuration written to " + session.UserConfig().string() +
                           "\nPlaying - press Enter to stop\né½\n";
  EXPECT_EQ(session.Screen().substr(0, said.size()), said);
  const Bytes expected = {0x03, 0x00, 0x05, 0x00, 0x20, 0x02, 0x05,
                          0x00, 0x05, 0x00, 0x22, 0x56, 0x0A, 0x00};
  EXPECT_EQ(ReadBytes(session.UserConfig()), expected);
  EXPECT_FALSE(fs::exists(Config()));
}

TEST_F(SndconfTerminalTest, CancelWithoutAFileWritesNothing) {
  TerminalSession session(dir_.path(), "");
  ASSERT_TRUE(session.WaitFor("Select Sound Card"));
  session.Keys("Escape");
  EXPECT_EQ(session.ExitStatus(), 1);
  EXPECT_TRUE(session.TerminalRestored());
  EXPECT_EQ(session.Screen().substr(0, 71),
            "Configuration NOT saved\nConfiguration file not found - run SNDCONF.EXE\n");
  EXPECT_FALSE(fs::exists(Config()));
  EXPECT_FALSE(fs::exists(session.UserConfig()));
}

TEST_F(SndconfTerminalTest, UnwritableFileIsAnErrorAndStaysAsItWas) {
  test_support::WriteBytes(Config(), test_support::SoundBlaster16Config());
  fs::permissions(Config(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::permissions(dir_.path(), fs::perms::owner_read | fs::perms::owner_exec |
                                   fs::perms::group_read | fs::perms::group_exec |
                                   fs::perms::others_read | fs::perms::others_exec);
  // Permissions do not stop root: run as nobody then.
  const std::string prefix =
      geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups" : "";
  TerminalSession session(dir_.path(), "song.mod", 80, 25, prefix);
  ASSERT_TRUE(session.WaitFor("Select Sound Card")) << session.Screen();
  session.Keys("Down Enter");  // No Sound
  EXPECT_EQ(session.ExitStatus(), 1);
  EXPECT_TRUE(session.TerminalRestored());
  // The DOS text, then a line that names the file and why.
  std::string screen = session.Screen();
  EXPECT_EQ(screen.substr(0, 34), "MIDAS Error: Unable to write file\n");
  std::erase(screen, '\n');  // a long path wraps
  EXPECT_NE(screen.find("filesndconf: '" + Config().string() + "': Permission denied"),
            std::string::npos)
      << screen;
  EXPECT_EQ(ReadBytes(Config()), test_support::SoundBlaster16Config());
}

// Without a terminal sndconf opens a window; without a display it says so
// in one line, and prints nothing of the dialog it could not show.
TEST_F(SndconfTerminalTest, WithNeitherTerminalNorDisplayOneLineIsAll) {
  test_support::ScratchFolder host;
  auto environment = test_support::EmptyHostFolders(host.path());
  environment.insert(environment.end(),
                     {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", "x11"}});
  const auto result = test_support::RunIn(dir_.path(), {SNDCONF_PATH, "song.mod"}, environment);
  EXPECT_EQ(result.code, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err.rfind("sndconf: cannot open a window: ", 0), 0u) << result.err;
  EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
}

TEST_F(SndconfTerminalTest, SignalsEndTheProgramAndRestoreTheTerminal) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    TerminalSession session(dir_.path(), "song.mod");
    ASSERT_TRUE(session.WaitFor("Select Sound Card"));
    if (signal == SIGINT) {
      session.Keys("C-c");
    } else {
      session.Signal(signal);
    }
    EXPECT_EQ(session.ExitStatus(), 0) << signal;
    EXPECT_TRUE(session.TerminalRestored()) << signal;
    EXPECT_EQ(session.Screen().find_first_not_of('\n'), std::string::npos) << session.Screen();
  }
}

// A terminal that cannot show the dialog, and no display for a window: one
// line that says what to do, exit code 1, and curses never started.
TEST_F(SndconfTerminalTest, ATerminalThatCannotShowTheDialogIsTold) {
  const std::pair<std::string, std::string> cases[] = {
      {"env -u TERM", "TERM is not set"},
      {"env TERM=dumb", "the terminal is 'dumb'"},
      {"env TERM=no-such-terminal", "TERM='no-such-terminal' names no terminal"},
  };
  for (const auto& [prefix, why] : cases) {
    SCOPED_TRACE(prefix);
    TerminalSession session(dir_.path(), "song.mod", 80, 25, prefix + " DISPLAY= WAYLAND_DISPLAY=");
    EXPECT_EQ(session.ExitStatus(), 1);
    std::string screen = session.Screen();  // as one line: the line wraps
    std::erase(screen, '\n');
    EXPECT_NE(screen.find("sndconf: cannot show the dialog: " + why), std::string::npos) << screen;
    EXPECT_NE(screen.find("run sndconf in a terminal such as xterm"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("Error opening terminal"), std::string::npos) << screen;
    EXPECT_TRUE(session.TerminalRestored());
  }
}

// Too small a terminal is told the size needed in full, in lines of its
// width.
TEST_F(SndconfTerminalTest, ATinyTerminalIsToldTheSizeInFull) {
  TerminalSession session(dir_.path(), "song.mod", 40, 10);
  ASSERT_TRUE(session.WaitFor("This terminal is 40x10; the program\nneeds at least 80x24."))
      << session.Screen();
  EXPECT_NE(session.Screen().find("Enlarge it to go on, or press Ctrl+C to\nquit."),
            std::string::npos)
      << session.Screen();
  session.Keys("C-c");
  EXPECT_EQ(session.ExitStatus(), 0);
}

TEST_F(SndconfTerminalTest, SmallTerminalWaitsForAResize) {
  TerminalSession session(dir_.path(), "", 60, 20);
  ASSERT_TRUE(session.WaitFor("This terminal is 60x20; the program needs at least 80x24."))
      << session.Screen();
  session.Keys("Escape");  // not taken while the screen cannot be seen
  session.Resize(100, 30);
  ASSERT_TRUE(session.WaitFor("Select Sound Card")) << session.Screen();
  EXPECT_NE(session.Screen().find("      █ │ Sound Blaster 16 (DSP v4.00+)"), std::string::npos);
  session.Keys("Up Up Up Up Up Up Up Up Up Up Enter Down Enter");  // UltraSound at 230h
  ASSERT_TRUE(session.WaitFor("Select output mode"));
  session.Keys("Enter");
  EXPECT_EQ(session.ExitStatus(), 0);
  const Bytes expected = {0x00, 0x00, 0x01, 0x00, 0x30, 0x02, 0xFF,
                          0xFF, 0xFF, 0xFF, 0x44, 0xAC, 0x09, 0x00};
  EXPECT_EQ(ReadBytes(session.UserConfig()), expected);
}

TEST_F(SndconfTerminalTest, DialogFitsTwentyFourRowsAndIsCentredInLargerTerminals) {
  const std::string title = std::string(20, ' ') + "MIDAS Sound System v0.40a configuration";
  const std::string hint =
      std::string(12, ' ') + "Use arrows to select, Enter to confirm or Esc to cancel";
  struct Case {
    int columns, rows;
    int top, left;  // where the text screen's first cell shows
  } const cases[] = {{80, 24, 0, 0}, {120, 40, 7, 20}};
  for (const Case& c : cases) {
    TerminalSession session(dir_.path(), "song.mod", c.columns, c.rows);
    ASSERT_TRUE(session.WaitFor("Select Sound Card")) << session.Screen();
    std::vector<std::string> lines;
    std::istringstream in(session.Screen());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(c.rows)) << session.Screen();
    // Rows 1 and 24 of the text screen, and nothing above.
    EXPECT_EQ(lines[c.top], std::string(c.left, ' ') + title) << c.columns;
    EXPECT_EQ(lines[c.top + 23], std::string(c.left, ' ') + hint) << c.columns;
    for (int row = 0; row < c.top; ++row) EXPECT_EQ(lines[row], "") << c.columns << " " << row;
    session.Keys("Escape");
    EXPECT_EQ(session.ExitStatus(), 1);
  }
}

TEST_F(SndconfTerminalTest, TextReachingTheBottomRowKeepsTheCursorInViewAtTwentyFourRows) {
  TerminalSession session(dir_.path(), "song.mod", 80, 24);
  ASSERT_TRUE(session.WaitFor("Select Sound Card")) << session.Screen();
  session.Keys("Down Enter");  // No Sound
  ASSERT_TRUE(session.WaitFor("Playing - press Enter to stop")) << session.Screen();
  // The typed keys show below it: 22 lines and a bit reach the last row,
  // where the cursor then stands; the first row goes out of view.
  session.Type(std::string(22 * 80 + 5, 'x'));
  // The whole screen, which no state on the way there holds.
  std::string last_screen = "Playing - press Enter to stop\n";
  for (int row = 0; row < 22; ++row) last_screen += std::string(80, 'x') + "\n";
  ASSERT_TRUE(session.WaitFor(last_screen + "xxxxx\n")) << session.Screen();
  EXPECT_EQ(session.Cursor(), "23 5\n") << session.Screen();
  EXPECT_EQ(session.Screen().substr(0, 30), "Playing - press Enter to stop\n");
  session.Keys("Enter");
  EXPECT_EQ(session.ExitStatus(), 0);
}

}  // namespace
