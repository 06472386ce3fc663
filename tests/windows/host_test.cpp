// The host services' Windows forms: binary files, UTF-16 paths, a rename
// that replaces, both separators, the user's and the data folder, processes.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

#include "platform/atomic_file.h"
#include "platform/files.h"
#include "platform/host_io.h"
#include "support/files.h"
#include "support/run_program.h"
#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using test_support::Bytes;

// Every byte value: CR, LF and Ctrl+Z are what a text-mode file changes.
Bytes EveryByte() {
  // 257 bytes: 0 to 255 in order, then a second LF. Written in text mode each LF would become CR
  // LF, 259 bytes in all; read in text mode the data would end at Ctrl+Z, after 26 bytes.
  Bytes bytes;
  for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<std::uint8_t>(i));
  bytes.push_back('\n');
  return bytes;
}

class WindowsHostTest : public ::testing::Test {
 protected:
  // The host folders outlive a test, so they are reset here, also after a failed ASSERT; otherwise
  // the next test would still look in this one's data folder.
  void TearDown() override { machine::SetHostFolders({}); }
  test_support::ScratchFolder dir_;
};

TEST_F(WindowsHostTest, AtomicWriteReplacesTheOldFileWithTheExactBytes) {
  const fs::path path = dir_ / "MIDAS.CFG";
  test_support::WriteBytes(path, {'o', 'l', 'd'});
  // The first pass replaces the three old bytes, the second a file that already holds all 257.
  for (const bool sync : {false, true}) {
    ASSERT_EQ(machine::WriteFileAtomically(path, EveryByte(), {.sync = sync}), 0);
    EXPECT_EQ(test_support::ReadBytes(path), EveryByte());
  }
  // The target must be the folder's only entry: a temporary left by either write would be a second
  // one.
  std::vector<fs::path> names;
  for (const auto& entry : fs::directory_iterator(dir_.path())) names.push_back(entry.path());
  EXPECT_EQ(names, std::vector<fs::path>{path});
}

TEST_F(WindowsHostTest, DevicesAreWrittenInPlaceInAnyCaseAndFolder) {
  // Were the bare NUL taken for an ordinary relative name, its file would land in dir_, where the
  // check for an empty folder sees it.
  dir_.MakeCurrent();
  for (const fs::path& device :
       {fs::path(L"NUL"), fs::path(L"nul"), fs::path(LR"(\\.\NUL)"), dir_ / L"Nul"}) {
    SCOPED_TRACE(machine::host::Utf8FromPath(device));
    EXPECT_EQ(machine::WriteFileAtomically(device, EveryByte()), 0);
  }
  EXPECT_TRUE(fs::is_empty(dir_.path())) << "no file and no temporary";
}

TEST_F(WindowsHostTest, TextToAFileIsItsUtf8) {
  // Ten bytes for seven characters: U+00E9 takes two and U+266A three, so a conversion to another
  // code page would change the bytes read back.
  const std::string text = "D\xC3\xA9mo \xE2\x99\xAA\n";
  // Binary mode, or the C runtime would write the final LF as CR LF.
  std::FILE* file = _wfopen((dir_ / "out.txt").c_str(), L"wb");
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(machine::host::WriteText(file, text));
  std::fclose(file);
  EXPECT_EQ(test_support::ReadBytes(dir_ / "out.txt"), Bytes(text.begin(), text.end()));
}

TEST_F(WindowsHostTest, FilesOpenInBinary) {
  test_support::WriteBytes(dir_ / "image.vsp", EveryByte());
  // The flags do not ask for binary mode, so OpenRegularFile has to choose it by itself.
  const int fd = machine::OpenRegularFile((dir_ / "image.vsp").string(), O_RDONLY);
  ASSERT_GE(fd, 0);
  Bytes read(1024);
  const int n = _read(fd, read.data(), static_cast<unsigned>(read.size()));
  _close(fd);
  // A failed _read gives -1; taken as 0 it leaves an empty result that fails the comparison, where
  // a cast of -1 would ask for a huge size.
  read.resize(static_cast<std::size_t>(std::max(n, 0)));
  EXPECT_EQ(read, EveryByte());
}

TEST_F(WindowsHostTest, Utf8NamesAreTheFileSystemsUtf16Names) {
  // The literal is split because a hex escape takes every hex digit that follows: the d of "dulo"
  // would become part of \xB3.
  const std::string name =
      "m\xC3\xB3"
      "dulo \xE2\x99\xAA.mod";  // U+00F3, U+266A
  const fs::path wide = dir_ / L"m\u00F3dulo \u266A.mod";
  // Created under its UTF-16 name and opened below under its UTF-8 name, the file is found only if
  // the conversion between the two is exact.
  test_support::WriteBytes(wide, {'M'});
  EXPECT_EQ(machine::host::PathFromUtf8(name), fs::path(L"m\u00F3dulo \u266A.mod"));
  EXPECT_EQ(machine::host::Utf8FromPath(machine::host::PathFromUtf8(name)), name);
  dir_.MakeCurrent();
  const int fd = machine::OpenRegularFile(machine::FindFile(name), O_RDONLY);
  EXPECT_GE(fd, 0);
  if (fd >= 0) _close(fd);
}

TEST_F(WindowsHostTest, OnlyANameWithoutFolderOrDriveIsLookedUpInTheDataFolder) {
  fs::create_directories(dir_ / "data");
  test_support::WriteBytes(dir_ / "data" / "lamp.vsp", {1});
  machine::HostFolders folders;
  folders.data = dir_ / "data";
  machine::SetHostFolders(folders);
  dir_.MakeCurrent();
  EXPECT_EQ(fs::path(machine::FindFile("lamp.vsp")), dir_ / "data" / "lamp.vsp");
  // The data folder does hold a lamp.vsp, yet these names come back unchanged. "C:lamp.vsp" has a
  // drive but no folder, and "\lamp.vsp" a root but no drive; either is enough to rule out the
  // lookup.
  for (const char* named : {"sub\\lamp.vsp", "sub/lamp.vsp", "C:lamp.vsp", "\\lamp.vsp"})
    EXPECT_EQ(machine::FindFile(named), named);
}

TEST_F(WindowsHostTest, UserFolderIsInAppDataAndDataIsBesideTheProgram) {
  const wchar_t* saved = _wgetenv(L"APPDATA");
  // A copy, because the pointer from _wgetenv may no longer be valid once the variable is changed.
  const std::wstring old = saved != nullptr ? saved : L"";
  ASSERT_EQ(_wputenv_s(L"APPDATA", dir_.path().c_str()), 0);
  EXPECT_EQ(machine::host::UserConfigFolder(), dir_ / "bumpshow");
  _wputenv_s(L"APPDATA", old.c_str());

  const fs::path program = machine::host::ExecutablePath();
  EXPECT_EQ(program.filename(), "windows_tests.exe");
  EXPECT_TRUE(fs::is_regular_file(program));
  // image.vsp is there but bumpshow.exe is not: the answer comes from the given path and needs no
  // program at it.
  test_support::WriteBytes(dir_ / "image.vsp", {0});
  EXPECT_EQ(machine::DataFolderBeside(dir_ / "bumpshow.exe"), dir_.path());
}

TEST_F(WindowsHostTest, LeftoversWhoseLockIsFreeGoAndWrittenOnesStay) {
  const fs::path out = dir_ / "show.wav";
  // Nobody holds a lock on this one, as after a process that was killed, while the AtomicFile
  // below keeps its own until the test ends. RemoveLeftovers has to tell the two apart by that.
  const fs::path killed = machine::TemporaryName(out, 900);
  test_support::WriteBytes(killed, {1});
  machine::AtomicFile writing(out);  // holds its temporary's lock
  machine::RemoveLeftovers(dir_.path(), "show.wav");
  EXPECT_FALSE(fs::exists(killed));
  EXPECT_TRUE(fs::exists(writing.written_path()));
}

// Runs a program with a command line of UTF-16 in a folder; its exit code.
int RunWide(const std::wstring& command, const fs::path& folder) {
  // CreateProcessW may write into the command line it is given, so it gets a copy of its own. With
  // no separate program name the program is the line's first token, which is why callers quote its
  // path.
  std::wstring line = command;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
                      &startup, &process))
    return -1;
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 1;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<int>(code);
}

// A name no ANSI code page holds whole.
const wchar_t kUnicodeName[] = L"Jos\u00E9 \u266A";

TEST_F(WindowsHostTest, ArgumentsArriveAsUtf8) {
  const fs::path run = BUMPSHOW_RUN_DIR;
  fs::copy_file(run / "MIDAS.CFG", dir_ / "MIDAS.CFG");
  fs::copy_file(run / "default.mod", dir_ / (std::wstring(kUnicodeName) + L".mod"));
  // The module and every output carry the name.
  const std::wstring name = kUnicodeName;
  // The name contains a space, so each argument made from it is quoted. It is used for reading the
  // module as well as for writing the outputs, so a loss in either direction shows.
  const std::wstring command = L"\"" + fs::path(CAPTURE_BINARY).wstring() +
                               L"\" --only plasma --frames 1-1 --checksums \"" + name +
                               L".txt\" --wav \"" + name + L".wav\" --video \"" + name +
                               L".gif\" --out \"" + name + L"\" \"" + name + L".mod\"";
  EXPECT_EQ(RunWide(command, dir_.path()), 0);
  const auto lines = test_support::ReadLines(dir_ / (name + L".txt"));
  ASSERT_FALSE(lines.empty());
  // The checksum file's last line is "done", which tells a finished list from one cut short.
  EXPECT_EQ(lines.back(), "done");
  for (const fs::path& file : {dir_ / (name + L".wav"), dir_ / (name + L".gif"),
                               dir_ / name / L"000001.png", dir_ / name / L"frames.tsv"})
    EXPECT_TRUE(fs::is_regular_file(file)) << machine::host::Utf8FromPath(file);
}

TEST_F(WindowsHostTest, TheProgramFindsItsDataAndFontInAFolderOfAnyName) {
  const fs::path run = BUMPSHOW_RUN_DIR, beside = dir_ / kUnicodeName;
  fs::create_directories(beside);
  fs::copy_file(CAPTURE_BINARY, beside / "bumpshow-capture.exe");
  for (const char* file :
       {"image.vsp", "lamp.vsp", "clog.bmp", "default.mod", "MIDAS.CFG", "default8x16.psf.gz"})
    fs::copy_file(run / file, beside / file);
  // The program runs in dir_, which has none of the copied files, so it must find default.mod and
  // the rest beside itself. The relative output folder "frames" still belongs to dir_.
  const std::wstring command = L"\"" + (beside / "bumpshow-capture.exe").wstring() +
                               L"\" --only credits --frames 1-1 --out frames default.mod";
  EXPECT_EQ(RunWide(command, dir_.path()), 0);
  // The text screen's frame is drawn with the font.
  EXPECT_TRUE(fs::is_regular_file(dir_ / "frames" / "000001.png"));
}

}  // namespace
