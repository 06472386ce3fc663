/*
 * Checks that ProTracker module files are recognised or refused with the right error. Some tests
 * parse bytes in memory with ModuleFromMemory; others damage a small valid module, write it to the
 * scratch folder and call LoadModule, whose failure ends the program with code 1. The damage is
 * aimed at fixed places of the format: the song length at byte 950, the signature at 1080, and the
 * pattern data from 1084 on.
 */
#include "sound/module.h"

#include "support.h"

namespace test_support {
namespace {

using ModuleTest = SoundTest;

TEST_F(ModuleTest, SignaturesGiveTheirChannelCounts) {
  // The digits count only where the signature's form puts them: "6CHN" and "12CH" are read, "CHN6"
  // and "1XCH" are not. A count of 0 means the signature is unknown.
  const std::pair<const char*, int> cases[] = {
      {"M.K.", 4},  {"M!K!", 4}, {"FLT4", 4}, {"OCTA", 8},     {"6CHN", 6},
      {"12CH", 12}, {"TDZ3", 3}, {"FLT8", 0}, {"M.K!", 0},     {"XCHN", 0},
      {"1XCH", 0},  {"TDZX", 0}, {"CHN6", 0}, {"\0\0\0\0", 0},
  };
  for (const auto& [signature, channels] : cases) {
    SCOPED_TRACE(signature);
    const std::vector<std::uint8_t> mod =
        test_support::SmallModule({signature, 4}, channels > 0 ? channels : 4);
    EXPECT_EQ(sound::SignatureChannels(mod), channels);
    sound::ModulePtr module;
    // Must stop on a mismatch, since the module is dereferenced below.
    ASSERT_EQ(sound::ModuleFromMemory(mod, module),
              channels > 0 ? sound::kOk : sound::kInvalidModuleFile);
    if (channels > 0) {
      EXPECT_EQ(sound::ModuleChannels(*module), channels);
    }
  }
}

TEST_F(ModuleTest, LoadModuleReportsBadFiles) {
  std::vector<std::uint8_t> wrong = test_support::SmallModule();
  std::copy_n("FLT8", 4, wrong.begin() + 1080);
  std::vector<std::uint8_t> cutPattern = test_support::SmallModule();
  // Keeps the header whole but cuts the data after it. Even one four-channel pattern takes 64 * 4
  // * 4 = 1024 bytes, 24 more than are left.
  cutPattern.resize(1084 + 1000);
  std::vector<std::uint8_t> noSong = test_support::SmallModule();
  noSong[950] = 0;

  const std::pair<const std::vector<std::uint8_t>*, const char*> cases[] = {
      {nullptr, "File does not exist"},
      {&wrong, "Invalid module file"},
      {&noSong, "Invalid module file"},
      {&cutPattern, "Unexpected end of file"},
  };
  int i = 0;
  for (const auto& [bytes, message] : cases) {
    // Each case gets its own name, so the first one, which writes no file, really finds none.
    const std::string name = Path("case" + std::to_string(i++) + ".mod");
    if (bytes) WriteBytes(name, *bytes);
    machine::SetVideoMode(machine::kModeText);
    sound::Module* module = nullptr;
    const int code =
        ExitCodeOf([&] { module = sound::LoadModule(name, &sound::modPlayer, nullptr); });
    EXPECT_EQ(code, 1) << message;
    // LoadModule leaves by the exit exception before the assignment happens, so the pointer keeps
    // its initial null.
    EXPECT_EQ(module, nullptr);
    EXPECT_EQ(machine::TextScreenAsUtf8(), std::string("MIDAS Error: ") + message + "\n");
  }
}

TEST_F(ModuleTest, HugeFileIsRefusedWithoutReadingItWhole) {
  WriteBytes(Path("huge.mod"), test_support::SmallModule());
  // Grows a valid module to 65 MiB. Its header is still good, so the size alone leads to the
  // refusal.
  std::filesystem::resize_file(Path("huge.mod"), std::uintmax_t{65} << 20);
  EXPECT_EQ(ExitCodeOf([&] { sound::LoadModule(Path("huge.mod"), &sound::modPlayer, nullptr); }),
            1);
  EXPECT_EQ(machine::TextScreenAsUtf8(), "MIDAS Error: Invalid module file\n");
}

TEST_F(ModuleTest, HeaderShorterThanItsSizeIsUnexpectedEnd) {
  // An empty file, one that stops before the signature, and one that lacks only the signature's
  // last byte. All three must count as cut short, not as an invalid module.
  for (std::size_t size : {std::size_t{0}, std::size_t{1079}, std::size_t{1083}}) {
    std::vector<std::uint8_t> mod = test_support::SmallModule();
    mod.resize(size);
    WriteBytes(Path("short.mod"), mod);
    machine::SetVideoMode(machine::kModeText);
    EXPECT_EQ(ExitCodeOf([&] { sound::LoadModule(Path("short.mod"), &sound::modPlayer, nullptr); }),
              1);
    EXPECT_EQ(machine::TextScreenAsUtf8(), "MIDAS Error: Unexpected end of file\n") << size;
  }
}

TEST_F(ModuleTest, FileExistsOnlyForFilesThatOpen) {
  WriteBytes(Path("here"), {1});
  // The answer comes back through this variable, while the return value stays kOk even for a
  // missing file. Starting at -1 shows that the call really sets it.
  std::int16_t found = -1;
  EXPECT_EQ(sound::FileExists(Path("here"), found), sound::kOk);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(sound::FileExists(Path("gone"), found), sound::kOk);
  EXPECT_EQ(found, 0);
  EXPECT_EQ(sound::FileExists(dir_.path().string(), found), sound::kOk);  // a folder is no file
  EXPECT_EQ(found, 0);
}

}  // namespace
}  // namespace test_support
