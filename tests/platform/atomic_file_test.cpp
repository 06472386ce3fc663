/*
 * Runs the atomic writer, its leftover cleanup and its temporary folders against a real file
 * system. Tests write inside a scratch folder, then compare the bytes at the destination and often
 * the sorted names beside it, so a stray temporary fails a test even when the contents are right.
 * WriteFileAtomically answers with an errno value, 0 for success. AtomicFile and TemporaryFolder
 * answer with text from Commit, empty for success, and throw std::system_error from their
 * constructors.
 */
#include "platform/atomic_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "support/files.h"
#include "support/full_disk.h"
#include "support/run_program.h"
#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using test_support::Bytes;
using test_support::ReadBytes;
using test_support::WriteBytes;

// Lists direct entries only, dot files included, so a temporary left behind shows up. A directory
// iterator has no fixed order, hence the sort; it goes by byte, which puts "MIDAS.CFG" before
// "elsewhere".
std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// GoogleTest builds a new fixture for each test, so dir_ starts afresh every time.
class AtomicFileTest : public ::testing::Test {
 protected:
  test_support::ScratchFolder dir_;
};

TEST_F(AtomicFileTest, ReplacesTheFileKeepingItsRights) {
  const Bytes old_bytes(1000, 0xEE), new_bytes = {1, 2, 3};
  WriteBytes(dir_ / "MIDAS.CFG", old_bytes);
  // Read and write for the owner alone differs from what a new file gets under the common umask of
  // 022, so a replacement made with default rights would be noticed.
  fs::permissions(dir_ / "MIDAS.CFG", fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_EQ(machine::WriteFileAtomically(dir_ / "MIDAS.CFG", new_bytes, {.sync = true}), 0);
  EXPECT_EQ(ReadBytes(dir_ / "MIDAS.CFG"), new_bytes);
  EXPECT_EQ(fs::status(dir_ / "MIDAS.CFG").permissions(),
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(Names(dir_.path()), std::vector<std::string>{"MIDAS.CFG"});
}

TEST_F(AtomicFileTest, ALinkAtTheDestinationIsFollowedOnlyWhenAsked) {
  const Bytes old_bytes = {9, 9}, new_bytes = {1, 2, 3};
  // Each turn has its own scratch folder, because a write changes the link or its target and the
  // next turn needs both as they were.
  for (const bool follow : {true, false}) {
    SCOPED_TRACE(follow ? "followed" : "replaced");
    test_support::ScratchFolder dir;
    fs::create_directories(dir / "elsewhere");
    WriteBytes(dir / "elsewhere" / "real.cfg", old_bytes);
    // A relative link, resolved from the link's own folder.
    fs::create_symlink("elsewhere/real.cfg", dir / "MIDAS.CFG");
    ASSERT_EQ(machine::WriteFileAtomically(dir / "MIDAS.CFG", new_bytes, {.follow_link = follow}),
              0);
    // Followed, the link stays and real.cfg takes the new bytes. Not followed, a regular file
    // takes the link's place and real.cfg keeps {9, 9}. Reading MIDAS.CFG gives the new bytes
    // either way.
    EXPECT_EQ(fs::is_symlink(dir / "MIDAS.CFG"), follow);
    EXPECT_EQ(ReadBytes(dir / "MIDAS.CFG"), new_bytes);
    EXPECT_EQ(ReadBytes(dir / "elsewhere" / "real.cfg"), follow ? new_bytes : old_bytes);
    // Both folders are listed, since a followed write could leave its temporary beside the target
    // as well as beside the link.
    EXPECT_EQ(Names(dir / "elsewhere"), std::vector<std::string>{"real.cfg"});
    EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"MIDAS.CFG", "elsewhere"}));
  }
}

TEST_F(AtomicFileTest, DevicesAreWrittenInPlaceAndFoldersRefused) {
  const Bytes bytes = {1, 2, 3};
  EXPECT_EQ(machine::WriteFileAtomically("/dev/null", bytes), 0);
  // /dev/full fails each write with ENOSPC, so this result shows that the bytes went to the device
  // itself and not to a file renamed over it.
  EXPECT_EQ(machine::WriteFileAtomically("/dev/full", bytes), ENOSPC);
  fs::create_directories(dir_ / "folder.cfg");
  EXPECT_EQ(machine::WriteFileAtomically(dir_ / "folder.cfg", bytes), EISDIR);
  EXPECT_EQ(machine::WriteFileAtomically(dir_ / "no-such-folder" / "MIDAS.CFG", bytes), ENOENT);
  EXPECT_EQ(Names(dir_.path()), std::vector<std::string>{"folder.cfg"});
  try {
    // The constructor itself has to throw, before anything is written. Without the failure below
    // it, a constructor that accepted the folder would pass unnoticed.
    machine::AtomicFile file(dir_ / "folder.cfg");
    ADD_FAILURE() << "a folder was opened";
  } catch (const std::system_error& e) {
    EXPECT_EQ(std::string(e.what()),
              "cannot write '" + (dir_ / "folder.cfg").string() + "': Is a directory");
  }
}

// Links planted at the names the next temporaries would take, one to a file
// of the user's and one to a name that does not exist yet: neither is
// written through, and the output is a file of its own.
TEST_F(AtomicFileTest, APlantedLinkAtTheTemporaryNameIsNotFollowed) {
  const Bytes victim = {7, 7, 7}, new_bytes = {1, 2, 3};
  WriteBytes(dir_ / "victim", victim);
  const fs::path out = dir_ / "out.png";
  long next = 0;
  {
    // The probe only serves to learn which number the writer has reached. It is destroyed
    // uncommitted at the end of this block, before the links are planted.
    machine::AtomicFile probe(out);
    // .bumpshow-HASH-N.tmp
    const std::string name = probe.written_path().filename().string();
    // The links are planted at paths from TemporaryName, so they are in the way only if the writer
    // uses that same folder.
    ASSERT_EQ(probe.written_path(), machine::TemporaryName(out, 0).parent_path() / name);
    // The number follows the last dash and stol stops at the dot: a name ending in "-4.tmp" gives
    // 4, so planting starts at 5.
    next = std::stol(name.substr(name.rfind('-') + 1)) + 1;
  }
  // Four numbers in a row, two even and two odd, put both kinds of link in the writer's way
  // whichever number comes first.
  for (long n = next; n < next + 4; ++n) {
    const fs::path at = machine::TemporaryName(out, static_cast<unsigned>(n));
    fs::create_symlink(n % 2 == 0 ? dir_ / "victim" : dir_ / "made-through-a-link", at);
  }
  machine::AtomicFile file(out);
  EXPECT_FALSE(fs::is_symlink(file.written_path()));
  file.Write(new_bytes.data(), new_bytes.size());
  ASSERT_EQ(file.Commit(), "");
  EXPECT_EQ(ReadBytes(out), new_bytes);
  EXPECT_FALSE(fs::is_symlink(out));
  EXPECT_EQ(ReadBytes(dir_ / "victim"), victim);
  // This name comes into being only if something creates a file through one of the dangling links.
  EXPECT_FALSE(fs::exists(dir_ / "made-through-a-link"));
}

TEST_F(AtomicFileTest, AFailureLeavesTheOldFileAndNoTemporary) {
  const Bytes old_bytes = {5, 5, 5, 5};
  const std::vector<std::uint8_t> big(64 * 1024, 0x42);
  struct Case {
    const char* name;
    bool full_disk;
  };
  bool skipped = false;
  for (const Case c : {Case{"full disk", true}, Case{"exception while streaming", false}}) {
    SCOPED_TRACE(c.name);
    const fs::path folder = dir_ / (c.full_disk ? "full" : "thrown");
    test_support::FullDisk disk(folder);
    if (c.full_disk && !disk.mounted()) {
      // GTEST_SKIP would leave the whole test here, so the skip is only noted and the exception
      // case still runs.
      skipped = true;
      continue;
    }
    const fs::path path = folder / "out.bin";
    // The old file has to be there before Fill, which leaves no room for it.
    WriteBytes(path, old_bytes);
    if (c.full_disk) {
      disk.Fill();
      machine::AtomicFile file(path);
      // The result of Write is not looked at: a failed write has to be remembered and come out of
      // Commit and error().
      file.Write(big.data(), big.size());
      EXPECT_EQ(file.Commit(), "cannot write '" + path.string() + "': No space left on device");
      EXPECT_EQ(file.error(), ENOSPC);
      EXPECT_EQ(machine::WriteFileAtomically(path, big, {.sync = true}), ENOSPC);
    } else {
      // The exception unwinds past the AtomicFile with no Commit, so its destructor has to remove
      // the temporary and leave the destination alone.
      EXPECT_THROW(
          {
            machine::AtomicFile file(path);
            file.Write(big.data(), big.size());
            throw std::runtime_error("the encoder failed");
          },
          std::runtime_error);
    }
    EXPECT_EQ(ReadBytes(path), old_bytes);
    std::vector<std::string> expected = {"out.bin"};
    // "filler" is the file that takes up the disk. It sorts before "out.bin", so it goes in at the
    // front.
    if (c.full_disk) expected.insert(expected.begin(), "filler");
    EXPECT_EQ(Names(folder), expected);
  }
  if (skipped) GTEST_SKIP() << "needs root to mount a small tmpfs: only the exception tested";
}

// A leftover is a temporary of the destination's whose lock no writer
// holds; a writer's lock holds whatever process looks (another open file of
// this process is as much another writer as another process).
TEST_F(AtomicFileTest, LeftoversAreTheUnlockedTemporariesOfTheirDestinationOnly) {
  const fs::path out = dir_ / "show.mp4";
  machine::AtomicFile writing(out);  // a live writer's temporary: locked
  machine::TemporaryFolder live_folder(out);
  // Made by hand, so no writer holds a lock on them. One is a file and the other a folder with
  // something in it, which takes a recursive removal.
  const fs::path killed = machine::TemporaryName(out, 900),
                 killed_folder = machine::TemporaryName(out, 901);
  WriteBytes(killed, {1});
  fs::create_directories(killed_folder);
  WriteBytes(killed_folder / "piece", {1});
  const std::vector<std::string> kept = {
      ".show.mp4.999999.0.tmp",  // a user's, of the old form
      machine::TemporaryName(dir_ / "other.mp4", 3).filename().string(),  // another output's
      machine::TemporaryName(out, 7).filename().string() + "x",           // not exactly the name
      "notes.txt",
  };
  for (const std::string& name : kept) WriteBytes(dir_ / name, {1});
  // A link of a leftover's name is not the writer's: kept, and its target.
  WriteBytes(dir_ / "target", {1});
  fs::create_symlink(dir_ / "target", machine::TemporaryName(out, 902));

  machine::RemoveLeftovers(dir_.path(), "show.mp4");
  EXPECT_FALSE(fs::exists(killed));
  EXPECT_FALSE(fs::exists(killed_folder));
  EXPECT_TRUE(fs::exists(writing.written_path()));
  EXPECT_TRUE(fs::exists(live_folder.path()));
  // What should remain: the kept files, both live temporaries, the link and its target. The list
  // is sorted below because Names returns its own sorted.
  std::vector<std::string> expected = kept;
  for (const fs::path& path : {writing.written_path(), live_folder.path(),
                               machine::TemporaryName(out, 902), dir_ / "target"})
    expected.push_back(path.filename().string());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Names(dir_.path()), expected);
}

// Every name the file system takes: the temporary's is short whatever the
// destination's length.
TEST_F(AtomicFileTest, ANameOfTheLongestLengthIsWritten) {
  // 255 bytes is the usual limit for one name, so a temporary named by adding to the destination's
  // name could not be created.
  const fs::path out = dir_ / std::string(255, 'n');
  ASSERT_EQ(machine::WriteFileAtomically(out, Bytes{1, 2}), 0);
  EXPECT_EQ(ReadBytes(out), (Bytes{1, 2}));
  EXPECT_LT(machine::TemporaryName(out, 999).filename().string().size(), 40u);
}

TEST_F(AtomicFileTest, ATemporaryFolderIsPrivateAndGoesWithItsContents) {
  const fs::path destination = dir_ / "show.mkv";
  fs::path made;
  {
    machine::TemporaryFolder folder(destination);
    // Copied out so that the path can still be checked once the folder object is gone.
    made = folder.path();
    EXPECT_EQ(made.parent_path(), dir_.path());
    const std::string prefix = ".bumpshow-";
    EXPECT_EQ(made.filename().string().rfind(prefix, 0), 0u) << made;
    EXPECT_EQ(fs::status(made).permissions(), fs::perms::owner_all);
    WriteBytes(made / "piece", {1});
    WriteBytes(made / "video", {1, 2, 3});
    // Its writer holds it: not a leftover.
    machine::RemoveLeftovers(dir_.path(), "show.mkv");
    EXPECT_TRUE(fs::exists(made / "piece"));
    // Only the committed file reaches the destination; "piece" is never committed and disappears
    // with the folder.
    EXPECT_EQ(folder.Commit(made / "video"), "");
    // The message names the destination, not the missing source. The failed commit must also leave
    // the earlier result alone, as the bytes read back below show.
    EXPECT_EQ(folder.Commit(made / "missing"),
              "cannot write '" + destination.string() + "': No such file or directory");
  }
  EXPECT_FALSE(fs::exists(made));
  EXPECT_EQ(ReadBytes(destination), (Bytes{1, 2, 3}));
  EXPECT_EQ(Names(dir_.path()), std::vector<std::string>{"show.mkv"});
  EXPECT_THROW(machine::TemporaryFolder(dir_ / "no-such-folder" / "show.mkv"), std::system_error);
}

}  // namespace
