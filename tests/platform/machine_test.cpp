/*
 * Drives the emulated machine through its free functions: DAC ports, video memory, console, clock,
 * environment, keys and program exit. These functions share one global state, so the fixture
 * resets it before each test, which keeps tests independent of their order. Time is virtual, so a
 * wait moves the clock and can be checked exactly. Whole programs go through RunProgram with a
 * VirtualFrontend, and their exit code, exit actions and captured output are compared.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "platform/frontend.h"
#include "platform/machine.h"
#include "platform/messages.h"
#include "platform/run.h"

namespace {

using namespace machine;

class MachineTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetMachine(); }
};

TEST_F(MachineTest, DacWritesAutoIncrementAndKeepSixBits) {
  OutPort(kPortDacWriteIndex, 254);
  // Three writes fill an entry, then the index moves on: the first three go to 254, the rest to
  // 255. Of 64 (0x40) the low six bits are 0, and of 0x7F they are 63.
  for (int v : {63, 64, 0x7F, 1, 2, 3}) OutPort(kPortDacData, static_cast<std::uint8_t>(v));
  EXPECT_EQ(DacState().rgb[254][0], 63);
  EXPECT_EQ(DacState().rgb[254][1], 0);
  EXPECT_EQ(DacState().rgb[254][2], 63);
  EXPECT_EQ(DacState().rgb[255][0], 1);
  EXPECT_EQ(DacState().rgb[255][2], 3);

  OutPort(kPortDacReadIndex, 255);
  EXPECT_EQ(InPort(kPortDacData), 1);
  EXPECT_EQ(InPort(kPortDacData), 2);
  EXPECT_EQ(InPort(kPortDacData), 3);
  // Reading on wraps to entry 0, black in the default palette.
  EXPECT_EQ(InPort(kPortDacData), 0);
}

TEST_F(MachineTest, ModeSetClearsMemoryAndLoadsDefaultPalette) {
  SetVideoMode(kModeGraphics);
  std::memset(GraphicsMemory(), 9, kGraphicsBytes);
  OutPort(kPortDacWriteIndex, 1);
  for (int i = 0; i < 3; ++i) OutPort(kPortDacData, 5);
  SetCursorPosition(10, 10);
  // The mode is already current, so this shows that setting it again still clears the memory,
  // palette and cursor.
  SetVideoMode(kModeGraphics);
  for (int i = 0; i < kGraphicsBytes; ++i) ASSERT_EQ(GraphicsMemory()[i], 0);
  EXPECT_EQ(std::memcmp(&DacState(), &DefaultPalette(), sizeof(Dac)), 0);
  EXPECT_EQ(CursorColumn(), 0);
  EXPECT_EQ(CursorRow(), 0);

  SetVideoMode(kModeText);
  // A text cell is two bytes, the character and then its attribute; 0x07 is light grey on black.
  EXPECT_EQ(TextMemory()[0], ' ');
  EXPECT_EQ(TextMemory()[1], 0x07);
}

TEST_F(MachineTest, ResetGivesThePowerOnMachineWhateverCameBefore) {
  // Every part of the machine away from its power-on state.
  SetVideoMode(kModeGraphics);
  std::memset(GraphicsMemory(), 9, kGraphicsBytes);
  std::memset(TextMemory(), 9, kTextBytes);
  SetCursorPosition(10, 5);
  OutPort(kPortDacWriteIndex, 7);
  // If a reset kept this half-written triple, the 11, 12, 13 written at the end would land one
  // component off.
  OutPort(kPortDacData, 1);  // a triple begun
  OutPort(kPortDacReadIndex, 9);
  InPort(kPortDacData);
  ConsoleSetAttribute(0x1E);
  PushKey('x');
  SetEnvironment("BLASTER", "A240");
  bool old_action_ran = false;
  AtExit([&] { old_action_ran = true; });
  WaitMilliseconds(100);
  RequestQuit();

  ResetMachine();
  EXPECT_EQ(VideoMode(), kModeText);
  for (int i = 0; i < kGraphicsBytes; ++i) ASSERT_EQ(GraphicsMemory()[i], 0) << i;
  for (int i = 0; i < kTextBytes; i += 2) {
    ASSERT_EQ(TextMemory()[i], ' ') << i;
    ASSERT_EQ(TextMemory()[i + 1], 0x07) << i;
  }
  EXPECT_EQ(std::memcmp(&DacState(), &DefaultPalette(), sizeof(Dac)), 0);
  EXPECT_EQ(CursorColumn(), 0);
  EXPECT_EQ(CursorRow(), 0);
  EXPECT_EQ(ConsoleAttribute(), 0x07);
  EXPECT_FALSE(KeyQueued());
  // A BLASTER variable in the host's environment takes the place of the built-in setting, so the
  // expected value depends on where the test runs.
  EXPECT_EQ(GetEnvironment("BLASTER"),
            std::getenv("BLASTER") ? std::getenv("BLASTER") : "A220 I5 D1 H5 T6");
  EXPECT_FALSE(QuitRequested());
  EXPECT_EQ(ElapsedMilliseconds(), 0.0);
  // The DAC's ports start at entry 0, component 0.
  for (int v : {11, 12, 13}) OutPort(kPortDacData, static_cast<std::uint8_t>(v));
  EXPECT_EQ((std::array<int, 3>{DacState().rgb[0][0], DacState().rgb[0][1], DacState().rgb[0][2]}),
            (std::array<int, 3>{11, 12, 13}));
  // The read position also starts at entry 0 and has not moved with the three writes.
  EXPECT_EQ(InPort(kPortDacData), 11);
  // The old exit actions are gone.
  EXPECT_EQ(RunProgram(std::make_unique<VirtualFrontend>(), [] { return 0; }), 0);
  EXPECT_FALSE(old_action_ran);
}

TEST_F(MachineTest, DefaultPaletteHasTheVgaLandmarks) {
  const Dac& d = DefaultPalette();
  auto rgb = [&](int i) { return std::array<int, 3>{d.rgb[i][0], d.rgb[i][1], d.rgb[i][2]}; };
  EXPECT_EQ(rgb(1), (std::array<int, 3>{0, 0, 42}));
  // Brown breaks the pattern of the first colours: red and green together would be 42, 42, 0, but
  // green is halved to 21.
  EXPECT_EQ(rgb(6), (std::array<int, 3>{42, 21, 0}));
  EXPECT_EQ(rgb(15), (std::array<int, 3>{63, 63, 63}));
  EXPECT_EQ(rgb(31), (std::array<int, 3>{63, 63, 63}));
  // The circle of 24 hues starts here at blue; red and green follow eight entries apart, a third
  // of the way round each time.
  EXPECT_EQ(rgb(32), (std::array<int, 3>{0, 0, 63}));
  EXPECT_EQ(rgb(40), (std::array<int, 3>{63, 0, 0}));
  EXPECT_EQ(rgb(48), (std::array<int, 3>{0, 63, 0}));
  EXPECT_EQ(rgb(104), (std::array<int, 3>{0, 0, 28}));
  EXPECT_EQ(rgb(247), (std::array<int, 3>{11, 12, 16}));
  EXPECT_EQ(rgb(255), (std::array<int, 3>{0, 0, 0}));
}

// Steps over the attribute bytes and drops trailing blanks, so an empty row gives an empty string.
std::string Row(int row) {
  std::string s;
  for (int c = 0; c < kTextColumns; ++c) s += static_cast<char>(TextMemory()[(row * 80 + c) * 2]);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

TEST_F(MachineTest, ConsoleScrollsInTheCurrentColours) {
  ConsoleTextColour(15);
  ConsoleTextBackground(1);
  for (int i = 0; i < 26; ++i) ConsoleWriteLine("line " + std::to_string(i));
  EXPECT_EQ(Row(0), "line 2");
  EXPECT_EQ(Row(23), "line 25");
  EXPECT_EQ(Row(24), "");
  // The row scrolled in takes the current attribute: background 1 in the high four bits, colour 15
  // in the low, 0x1F.
  EXPECT_EQ(TextMemory()[(24 * 80) * 2 + 1], 0x1F);
  EXPECT_EQ(ConsoleWhereX(), 1);
  // Console positions count from 1, so row 24 of the memory is 25 here.
  EXPECT_EQ(ConsoleWhereY(), 25);
}

TEST_F(MachineTest, ConsoleColoursFollowTheTextAttributeRules) {
  ConsoleTextBackground(15);  // only the low three bits
  EXPECT_EQ(ConsoleAttribute(), 0x77);
  ConsoleTextColour(8);
  EXPECT_EQ(ConsoleAttribute(), 0x78);
  ConsoleClearScreen();
  EXPECT_EQ(TextMemory()[1], 0x78);

  SetVideoMode(kModeGraphics);
  ConsoleClearScreen();  // in mode 13h: a fill in the attribute's palette index
  EXPECT_EQ(GraphicsMemory()[0], 0x78);
  EXPECT_EQ(GraphicsMemory()[kGraphicsBytes - 1], 0x78);
}

TEST_F(MachineTest, WaitsAdvanceTheVirtualClockOnly) {
  EXPECT_EQ(ElapsedMilliseconds(), 0.0);
  WaitMilliseconds(5000);
  EXPECT_DOUBLE_EQ(ElapsedMilliseconds(), 5000.0);
  FrameEnd();
  // Five seconds at 70 refreshes a second take in 350 of them, so the frame ends at the start of
  // number 351.
  EXPECT_EQ(CurrentFrontend().NowNs(), RefreshStartNs(351));
}

TEST_F(MachineTest, RetraceStatusPollsSleepToTheNextEdge) {
  // At power-on the first refresh has just begun: in retrace.
  EXPECT_EQ(InPort(kPortInputStatus) & kStatusRetrace, kStatusRetrace);
  // The same value again: the poll sleeps to the retrace's end.
  EXPECT_EQ(InPort(kPortInputStatus) & kStatusRetrace, 0);
  // Still out of retrace since the last read, so the clock moves on to the next refresh. Without
  // such sleeps a polling loop would never end, as nothing else moves virtual time.
  EXPECT_EQ(InPort(kPortInputStatus) & kStatusRetrace, kStatusRetrace);
  EXPECT_EQ(CurrentFrontend().NowNs(), RefreshStartNs(1));
}

TEST_F(MachineTest, TimeOfDayRunsFromTheStartTime) {
  // 23:59:59.50 and one second carry through every field and past midnight to 00:00:00.50.
  InstallFrontend(std::make_unique<VirtualFrontend>(TimeOfDay{23, 59, 59, 50}));
  WaitMilliseconds(1000);
  TimeOfDay t = GetTimeOfDay();
  EXPECT_EQ(t.hours, 0);
  EXPECT_EQ(t.minutes, 0);
  EXPECT_EQ(t.seconds, 0);
  EXPECT_EQ(t.hundredths, 50);
}

TEST_F(MachineTest, EnvironmentSuppliesASoundBlasterSetting) {
  UnsetEnvironment("BLASTER");
  EXPECT_FALSE(GetEnvironment("BLASTER").has_value());
  ResetMachine();
  if (!std::getenv("BLASTER")) {
    EXPECT_EQ(GetEnvironment("BLASTER"), "A220 I5 D1 H5 T6");
  }
  SetEnvironment("BLASTER", "A240 I7 D3");
  EXPECT_EQ(GetEnvironment("BLASTER"), "A240 I7 D3");
}

TEST_F(MachineTest, KeysAndLineInput) {
  PushKey('a');
  PushExtendedKey(kScanUp);
  PushKey('b');
  PushKey(8);
  PushKey('c');
  PushKey(13);
  EXPECT_EQ(ReadKeyNoEcho(), 'a');
  // The 8 takes back the b, and the 13 ends the line without becoming part of it. The a was read
  // without echo, so the screen shows only "c".
  EXPECT_EQ(ReadLineWithEcho(), "c");  // the arrow is skipped, b rubbed out
  EXPECT_EQ(Row(0), "c");
  // A headless machine with no key left ends the program.
  EXPECT_THROW(ReadKeyNoEcho(), ProgramExit);
}

TEST_F(MachineTest, RunProgramRunsExitActionsAndPrintsTheTextScreen) {
  std::vector<int> order;
  testing::internal::CaptureStdout();
  int code = RunProgram(std::make_unique<VirtualFrontend>(), [&] {
    AtExit([&] { order.push_back(1); });
    AtExit([&] { order.push_back(2); });
    ConsoleWriteLine("Usage:  BUMPSHOW   <filename>");
    // Exit leaves the body at once, so the code is 2; the return after it gives the lambda its int
    // type.
    Exit(2);
    return 0;
  });
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(code, 2);
  // Exit actions run last registered first.
  EXPECT_EQ(order, (std::vector<int>{2, 1}));
  EXPECT_EQ(out, "Usage:  BUMPSHOW   <filename>\n");
}

TEST_F(MachineTest, QuitRequestEndsAtTheNextWaitWithCodeZero) {
  int code = RunProgram(std::make_unique<VirtualFrontend>(), [&] {
    RequestQuit();
    // The request alone does not stop the program. This wait does, so the 7 is never returned.
    FrameEnd();
    return 7;
  });
  EXPECT_EQ(code, 0);
}

}  // namespace

namespace {

TEST(RunProgramTest, AHostFaultEndsWithOneLineAndCodeOne) {
  // This test has no fixture to reset the machine for it.
  machine::ResetMachine();
  bool closed = false;
  testing::internal::CaptureStderr();
  const int code = machine::RunProgram(std::make_unique<machine::VirtualFrontend>(), [&]() -> int {
    // The exit action has to run even when the body ends by an exception.
    machine::AtExit([&] { closed = true; });
    throw std::runtime_error("font file is broken");
  });
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            machine::MessageLine("font file is broken") + "\n");
  EXPECT_EQ(code, 1);
  EXPECT_TRUE(closed);
}

}  // namespace
