/*
 * Plays a small module through the sound kit on a headless machine and examines the bytes that
 * reach the audio output. Play initialises the kit from soundConfig, starts the module and lets
 * the machine's clock run, while the recording frontend appends the output to the shared log
 * audio_. Tests set soundConfig before calling Play, then check the opened format, the loudness of
 * the samples or the module's play time. A test that plays more than once must stop and free the
 * module and close the kit in between.
 */
#include <algorithm>
#include <cstdlib>

#include "sound/module.h"
#include "support.h"

namespace test_support {
namespace {

using sound::soundConfig;

// Owns the module that Play starts. TearDown releases it unless the test has already done so and
// set module_ to null.
class PlaybackTest : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    WriteBytes(Path("tiny.mod"), test_support::SmallModule());
  }
  // Starts the kit as configured, plays the tiny module for the given time
  // of the machine's clock and returns what reached the output.
  std::vector<std::uint8_t> Play(int milliseconds) {
    // soundConfig is read from here on, so a test has to fill it before calling Play.
    sound::SoundInit();
    module_ = sound::LoadModule(Path("tiny.mod"), &sound::modPlayer, nullptr);
    sound::PlayModule(module_, 0);
    // Drops what was sent while the kit was starting, so the result covers just the wait below.
    audio_->samples.clear();
    machine::WaitMilliseconds(milliseconds);
    return audio_->samples;
  }
  void TearDown() override {
    if (module_) {
      sound::StopModule(module_);
      sound::FreeModule(module_);
    }
    SoundTest::TearDown();
  }
  sound::Module* module_ = nullptr;
};

// Joins byte pairs, low byte first: 34 12 becomes 0x1234, and 00 80 becomes -32768. An odd last
// byte is dropped by the division.
std::vector<std::int16_t> Words(const std::vector<std::uint8_t>& bytes) {
  std::vector<std::int16_t> words(bytes.size() / 2);
  for (std::size_t i = 0; i < words.size(); ++i)
    words[i] = static_cast<std::int16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
  return words;
}

TEST_F(PlaybackTest, EightBitMonoIsTheSixteenBitMonoQuantised) {
  soundConfig.mixingRate = 22050;
  soundConfig.outputMode = sound::kModeMono | sound::kMode16Bit;
  const std::vector<std::int16_t> wide = Words(Play(1000));
  EXPECT_EQ(audio_->format.rate, 22050);
  EXPECT_EQ(audio_->format.channels, 1);
  EXPECT_EQ(audio_->format.bits, 16);
  // Takes the first run down completely before Play initialises the kit again. module_ is set to
  // null so that TearDown cannot free the same module twice if the test stops early.
  sound::StopModule(module_);
  sound::FreeModule(module_);
  module_ = nullptr;
  sound::SoundClose();

  soundConfig.outputMode = sound::kModeMono | sound::kMode8Bit;
  const std::vector<std::uint8_t> narrow = Play(1000);
  EXPECT_EQ(audio_->format.channels, 1);
  EXPECT_EQ(audio_->format.bits, 8);
  // One 8-bit sample is expected for each 16-bit one, so the two runs can be compared index by
  // index.
  ASSERT_EQ(narrow.size(), wide.size());
  ASSERT_GT(narrow.size(), 20000u);  // one byte per frame
  int loud = 0;
  for (std::size_t i = 0; i < narrow.size(); ++i) {
    // The high byte is moved from signed to unsigned: -32768 gives 0, -1 gives 127, 0 gives 128
    // and 32767 gives 255.
    ASSERT_EQ(narrow[i], (wide[i] >> 8) + 128) << i;
    // Counts samples clearly away from the midpoint, since two silent runs would also agree with
    // each other.
    if (std::abs(narrow[i] - 128) > 8) ++loud;
  }
  EXPECT_GT(loud, 1000);
}

TEST_F(PlaybackTest, StereoCarriesTheAmigaPanning) {
  soundConfig.outputMode = 0;  // the SB16's own choice: 16-bit stereo
  const std::vector<std::int16_t> frames = Words(Play(500));
  EXPECT_EQ(audio_->format.channels, 2);
  EXPECT_EQ(audio_->format.bits, 16);
  // Channel 1 of a MOD is a left channel (the library pans it 3:1).
  long long left = 0, right = 0;
  // Left and right samples alternate; the i + 1 bound keeps an unpaired last sample from being
  // read past the end.
  for (std::size_t i = 0; i + 1 < frames.size(); i += 2) {
    left += std::abs(frames[i]);
    right += std::abs(frames[i + 1]);
  }
  // A 3:1 panning passes a 2:1 threshold with room to spare. The added 1000 makes silence fail,
  // where both sums are 0.
  EXPECT_GT(left, 2 * right + 1000);
}

TEST_F(PlaybackTest, RatesAreClampedToTheCard) {
  struct Case {
    bool ultrasound;
    std::uint16_t rate, mode;
    machine::AudioFormat expected;
  };
  // Without ULTRASND, rates 0 and 65535 end at the limits 5000 and 45454, while 11025 passes
  // unchanged. With it, 8000 is raised to 19293 and 48000 lowered to 44100. Mode 0 comes out as
  // 16-bit stereo on both.
  const Case cases[] = {
      {false, 0, 0, {5000, 2, 16}},
      {false, 65535, 0, {45454, 2, 16}},
      {false, 11025, sound::kModeStereo | sound::kMode8Bit, {11025, 2, 8}},
      {true, 8000, 0, {19293, 2, 16}},
      {true, 48000, sound::kModeMono | sound::kMode8Bit, {44100, 1, 16}},  // no 8-bit on a GUS
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ultrasound << " " << c.rate << " " << c.mode);
    if (c.ultrasound)
      machine::SetEnvironment("ULTRASND", "240,1,1,11,7");
    else
      machine::UnsetEnvironment("ULTRASND");
    sound::SoundSetDefaults();
    soundConfig.mixingRate = c.rate;
    soundConfig.outputMode = c.mode;
    sound::SoundInit();
    EXPECT_EQ(audio_->format.rate, c.expected.rate);
    EXPECT_EQ(audio_->format.channels, c.expected.channels);
    EXPECT_EQ(audio_->format.bits, c.expected.bits);
  }
}

TEST_F(PlaybackTest, SongRepeatsUntilStopped) {
  soundConfig.mixingRate = 8000;
  soundConfig.outputMode = sound::kModeMono | sound::kMode8Bit;
  const std::vector<std::uint8_t> heard =
      Play(static_cast<int>((test_support::kSmallModuleSeconds + 2) * 1000));
  EXPECT_NEAR(sound::ModulePlayTime(module_), test_support::kSmallModuleSeconds + 2, 0.05);
  // The last second lies past the song's end: it has started again.
  const auto lastSecond = heard.end() - 8000;
  // At 8000 Hz in 8-bit mono one second is 8000 bytes. The int parameter lets v - 128 go negative
  // for samples below the midpoint.
  EXPECT_GT(std::count_if(lastSecond, heard.end(), [](int v) { return std::abs(v - 128) > 8; }),
            1000);

  sound::StopModule(module_);
  // Clears the log after the stop, so the bytes checked are those sent afterwards: the output
  // keeps running and carries 0x80, the unsigned 8-bit midpoint.
  audio_->samples.clear();
  machine::WaitMilliseconds(200);
  ASSERT_FALSE(audio_->samples.empty());
  EXPECT_TRUE(std::all_of(audio_->samples.begin(), audio_->samples.end(),
                          [](std::uint8_t v) { return v == 0x80; }));
  // Setting module_ to null keeps TearDown from stopping the module a second time, which ends the
  // program with code 1.
  sound::FreeModule(module_);
  module_ = nullptr;
}

TEST_F(PlaybackTest, NoSoundPlaysSilenceWhileTheSongAdvances) {
  soundConfig.deviceNumber = sound::kDeviceNoSound;
  const std::vector<std::uint8_t> heard = Play(2000);
  // The host opens no output for it (and warns of none).
  EXPECT_TRUE(audio_->format.silent);
  ASSERT_FALSE(heard.empty());
  EXPECT_TRUE(std::all_of(heard.begin(), heard.end(), [](std::uint8_t v) { return v == 0x80; }));
  // The play time must follow the clock even though nothing is audible.
  EXPECT_NEAR(sound::ModulePlayTime(module_), 2.0, 0.05);
}

TEST_F(PlaybackTest, TheHostsNoSoundTakesTheNoSoundCardWhateverTheConfigurationSays) {
  struct Case {
    int device, card_type, port, irq, dma;
  };
  // A full Sound Blaster setup, a configuration left entirely at -1, and an UltraSound with a
  // port: the host's switch has to win over all three.
  for (const Case c : {Case{sound::kDeviceSoundBlaster, 5, 0x220, 5, 1}, Case{-1, -1, -1, -1, -1},
                       Case{sound::kDeviceUltrasound, 1, 0x240, -1, -1}}) {
    SCOPED_TRACE(c.device);
    sound::SoundSetDefaults();
    soundConfig.deviceNumber = static_cast<std::int16_t>(c.device);
    soundConfig.cardType = static_cast<std::int16_t>(c.card_type);
    soundConfig.port = static_cast<std::int16_t>(c.port);
    soundConfig.irq = static_cast<std::int16_t>(c.irq);
    soundConfig.dma = static_cast<std::int16_t>(c.dma);
    machine::SetNoSound(true);
    const std::vector<std::uint8_t> heard = Play(200);
    EXPECT_EQ(sound::CurrentDevice(), sound::kDeviceNoSound);
    ASSERT_FALSE(heard.empty());
    EXPECT_TRUE(std::all_of(heard.begin(), heard.end(), [](std::uint8_t v) { return v == 0x80; }));
    sound::StopModule(module_);
    sound::FreeModule(module_);
    module_ = nullptr;
    // The next round initialises the kit again, so this one closes it first.
    sound::SoundClose();
  }
}

TEST_F(PlaybackTest, QuitFromTheHostStopsTheMusicAndClosesTheDevice) {
  // Held in a local rather than in module_, because TearDown would call StopModule on a module
  // that the quit has already stopped. It lives outside the lambda so that it can still be used
  // after RunProgram returns.
  sound::Module* module = nullptr;
  const int code = machine::RunProgram(RecordingFrontend(audio_), [&] {
    sound::SoundSetDefaults();
    sound::SoundInit();
    module = sound::LoadModule(Path("tiny.mod"), &sound::modPlayer, nullptr);
    sound::PlayModule(module, 0);
    machine::RequestQuit();
    // The quit takes effect during this wait, so the return of 5 is not reached and RunProgram
    // gives 0.
    machine::WaitMilliseconds(1000);
    return 5;
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(audio_->closes, 1);
  // The module is no longer playing: stopping it again is refused.
  machine::ResetMachine();
  EXPECT_EQ(ExitCodeOf([&] { sound::StopModule(module); }), 1);
  sound::FreeModule(module);
}

}  // namespace
}  // namespace test_support
