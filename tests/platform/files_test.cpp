/*
 * Tests where files are looked for and where the configuration is written, given a current folder,
 * a user's folder and a data folder. The fixture builds all three in a scratch folder and runs
 * from "cwd"; a test passes them on with SetHostFolders before calling FindFile or FileForWriting.
 * That setting is kept by the machine from call to call, so ResetMachine runs before and after
 * each test. The last two tests cover where the folders come from: the executable's place and the
 * environment.
 */
#include "platform/files.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/frontend.h"
#include "platform/messages.h"
#include "support/files.h"
#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using test_support::Bytes;
using test_support::ReadBytes;
using test_support::WriteBytes;

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    machine::ResetMachine();
    for (const char* folder : {"cwd", "user", "data"}) fs::create_directories(root_ / folder);
    root_.MakeCurrent();
    fs::current_path(root_ / "cwd");
    // Only prepared here. The machine does not know these folders until a test calls
    // SetHostFolders, which lets one test look at the state before that.
    folders_.user_config = root_ / "user";
    folders_.data = root_ / "data";
  }
  void TearDown() override { machine::ResetMachine(); }
  // The name may contain a subfolder, which has to exist already.
  void Put(const char* folder, const char* name) { WriteBytes(root_ / folder / name, {1}); }
  std::string In(const char* folder, const char* name) { return (root_ / folder / name).string(); }

  test_support::ScratchFolder root_;
  machine::HostFolders folders_;
};

TEST_F(FilesTest, BareNamesAreLookedUpCurrentFolderFirst) {
  struct Case {
    const char* name;
    std::vector<const char*> held_by;
    const char* found_in;  // nullptr: the name itself
  };
  // A null found_in covers two outcomes that look alike to the caller: the file is in the current
  // folder, or it is nowhere. Both give the bare name back, and opening it then succeeds or fails.
  const Case cases[] = {
      {"MIDAS.CFG", {"cwd", "user", "data"}, nullptr},
      {"MIDAS.CFG", {"user", "data"}, "user"},
      {"MIDAS.CFG", {"data"}, "data"},
      {"MIDAS.CFG", {}, nullptr},
      {"image.vsp", {"cwd", "data"}, nullptr},
      {"image.vsp", {"data"}, "data"},
      // Only the configuration is looked for in the user's folder.
      {"image.vsp", {"user"}, nullptr},
      {"default.mod", {"user", "data"}, "data"},
  };
  machine::SetHostFolders(folders_);
  for (const Case& c : cases) {
    // Clears what the case before left, as the cases share the three folders.
    for (const char* folder : {"cwd", "user", "data"}) fs::remove(root_ / folder / c.name);
    for (const char* folder : c.held_by) Put(folder, c.name);
    EXPECT_EQ(machine::FindFile(c.name), c.found_in ? In(c.found_in, c.name) : c.name)
        << c.name << " found in " << (c.found_in ? c.found_in : "none");
  }
}

TEST_F(FilesTest, OtherNamesAndMachinesWithoutHostFoldersStayAsNamed) {
  Put("data", "image.vsp");
  Put("user", "MIDAS.CFG");
  fs::create_directories(root_ / "data" / "sub");
  Put("data", "sub/image.vsp");
  // Until the host sets its folders: the current folder only, as on DOS.
  EXPECT_EQ(machine::FindFile("image.vsp"), "image.vsp");
  EXPECT_EQ(machine::FindFile("MIDAS.CFG"), "MIDAS.CFG");

  machine::SetHostFolders(folders_);
  // A name with a folder in it is not searched for, even though data/sub/image.vsp exists.
  EXPECT_EQ(machine::FindFile("sub/image.vsp"), "sub/image.vsp");
  EXPECT_EQ(machine::FindFile(In("data", "image.vsp")), In("data", "image.vsp"));
  // A FIFO in the current folder is found; opening it is the reader's business.
  ASSERT_EQ(mkfifo("image.vsp", 0644), 0);
  // The data folder holds a file of this name as well, and the FIFO still wins. The lookup must
  // not open it: opening a FIFO for reading waits until there is a writer.
  EXPECT_EQ(machine::FindFile("image.vsp"), "image.vsp");

  // A reset forgets the folders, so the copy in the user's folder is no longer found.
  machine::ResetMachine();
  EXPECT_EQ(machine::FindFile("MIDAS.CFG"), "MIDAS.CFG");
}

TEST_F(FilesTest, TheConfigurationIsWrittenWhereItWillBeFoundFirst) {
  // Where a path is: "name" the bare name, "none" nowhere, else a folder of
  // the fixture or "given".
  struct Case {
    const char* what;
    bool user_folder;
    bool data_is_current;  // run from the data folder
    bool given;            // named on the command line
    std::vector<const char*> held_by;
    const char* found;
    const char* written;
  };
  // Normally the current folder comes before the user's. When the current folder is also the data
  // folder, its file counts as the data folder's: it comes second, is named by its full path and
  // is not written. With no user's folder either, FileForWriting returns an empty string.
  const Case cases[] = {
      {"a new one", true, false, false, {}, "name", "user"},
      {"one in the current folder", true, false, false, {"cwd"}, "name", "name"},
      {"no user folder", false, false, false, {}, "name", "name"},
      // The data folder's is read, after the user's, and never written.
      {"the data folder's", true, true, false, {"cwd"}, "cwd", "user"},
      {"the user's first", true, true, false, {"cwd", "user"}, "user", "user"},
      {"nowhere to write", false, true, false, {"cwd"}, "cwd", "none"},
      // A file named on the command line is the configuration, wherever it is.
      {"named", true, true, true, {"cwd", "user"}, "given", "given"},
  };
  // This file is not created, so the case that names it shows that the name is taken without
  // looking whether the file exists.
  const fs::path given = root_ / "elsewhere.cfg";
  const auto where = [&](const char* place) -> std::string {
    if (std::string(place) == "name") return "MIDAS.CFG";
    if (std::string(place) == "none") return "";
    if (std::string(place) == "given") return given.string();
    return In(place, "MIDAS.CFG");
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* folder : {"cwd", "user", "data"}) fs::remove(root_ / folder / "MIDAS.CFG");
    for (const char* folder : c.held_by) Put(folder, "MIDAS.CFG");
    // A fresh copy for each case, so that a folder cleared or a file named in one does not carry
    // over to the next.
    machine::HostFolders folders = folders_;
    if (!c.user_folder) folders.user_config.clear();
    if (c.data_is_current) folders.data = root_ / "cwd";
    if (c.given) folders.config_file = given;
    machine::SetHostFolders(folders);
    EXPECT_EQ(machine::FindFile("MIDAS.CFG"), where(c.found));
    EXPECT_EQ(machine::FileForWriting("MIDAS.CFG"), where(c.written));
    // Names other than the configuration's are written as given, whatever the folders are.
    EXPECT_EQ(machine::FileForWriting("image.vsp"), "image.vsp");
  }
}

TEST_F(FilesTest, TheDataFolderIsFoundBesideTheExecutable) {
  // Two layouts: an installed one with bin and share side by side, and a build tree with
  // CMakeCache.txt at its top.
  const fs::path prefix = root_ / "prefix", build = root_ / "build";
  fs::create_directories(prefix / "bin");
  fs::create_directories(prefix / "share" / "bumpshow");
  fs::create_directories(build / "run");
  fs::create_directories(build / "demo" / "main");
  WriteBytes(build / "CMakeCache.txt", {});
  EXPECT_EQ(machine::DataFolderBeside(prefix / "bin" / "bumpshow"), prefix / "share" / "bumpshow");
  // From demo/main and from run itself the answer is the same run folder, so the depth below the
  // top of the build does not matter.
  EXPECT_EQ(machine::DataFolderBeside(build / "demo" / "main" / "bumpshow"), build / "run");
  EXPECT_EQ(machine::DataFolderBeside(build / "run" / "sndconf"), build / "run");
  // Neither layout fits here, and an empty path says so.
  EXPECT_EQ(machine::DataFolderBeside(root_ / "cwd" / "bumpshow"), fs::path());
}

TEST_F(FilesTest, TheUsersFolderAndTheDataFolderComeFromTheEnvironment) {
  const passwd* account = getpwuid(getuid());
  ASSERT_NE(account, nullptr);
  // Copied at once, since getpwuid returns storage that a later call may overwrite.
  const fs::path account_home = account->pw_dir;
  WriteBytes(root_ / "a-file", {1});
  // Named strings, because the cases keep pointers into them that must last through the loop.
  const std::string existing = (root_ / "data").string(), file = (root_ / "a-file").string();
  struct Case {
    const char* xdg_config_home;  // nullptr: unset
    const char* home;
    const char* data_dir;
    fs::path user_config;
    // When true, data_dir may be null and is not turned into a path below.
    bool data_beside_the_executable;
    const char* warning;  // about the data folder, or nullptr
  };
  const Case cases[] = {
      {"/x/config", "/home/u", existing.c_str(), "/x/config/bumpshow", false, nullptr},
      {nullptr, "/home/u", nullptr, "/home/u/.config/bumpshow", true, nullptr},
      // A relative XDG_CONFIG_HOME counts as unset, an empty one too.
      {"relative", "/home/u", "", "/home/u/.config/bumpshow", true, nullptr},
      // Without HOME, the home folder of the user's account.
      {"", nullptr, nullptr, account_home / ".config" / "bumpshow", true, nullptr},
      // A named data folder that is none is still taken, with a warning.
      {nullptr, "/home/u", "/nonexistent/data", "/home/u/.config/bumpshow", false,
       "no such folder"},
      {nullptr, "/home/u", file.c_str(), "/home/u/.config/bumpshow", false, "not a folder"},
  };
  // Keeps the value along with whether it was set at all, as an empty variable and an unset one
  // have to be restored differently.
  const auto keep = [](const char* name) {
    const char* value = std::getenv(name);
    return std::pair<std::string, bool>(value ? value : "", value != nullptr);
  };
  const auto set = [](const char* name, const char* value) {
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  };
  const char* names[] = {"XDG_CONFIG_HOME", "HOME", "BUMPSHOW_DATA_DIR"};
  std::vector<std::pair<std::string, bool>> kept;
  for (const char* name : names) kept.push_back(keep(name));
  // Only EXPECT checks are used in this loop: an ASSERT would return before the environment is put
  // back, and later tests would run with the changed values.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.user_config);
    set("XDG_CONFIG_HOME", c.xdg_config_home);
    set("HOME", c.home);
    set("BUMPSHOW_DATA_DIR", c.data_dir);
    // Created before the folders are asked for, so that the warning lands in it, and anew for each
    // case, so that the text holds this case's messages alone.
    machine::CapturedMessages messages;
    const machine::HostFolders folders = machine::DefaultHostFolders();
    EXPECT_EQ(folders.user_config, c.user_config);
    // Beside this test in the build tree: the build's run folder.
    EXPECT_EQ(folders.data,
              c.data_beside_the_executable ? fs::path(BUMPSHOW_RUN_DIR) : fs::path(c.data_dir));
    EXPECT_EQ(folders.config_name, "MIDAS.CFG");
    // Told once, however often the folders are asked for.
    machine::DefaultHostFolders();
    EXPECT_EQ(messages.text(),
              c.warning ? machine::MessageLine(std::string("BUMPSHOW_DATA_DIR: ") + c.data_dir,
                                               c.warning) +
                              "\n"
                        : "");
  }
  for (std::size_t i = 0; i < kept.size(); ++i)
    set(names[i], kept[i].second ? kept[i].first.c_str() : nullptr);
}

}  // namespace
