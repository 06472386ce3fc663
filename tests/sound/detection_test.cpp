/*
 * Checks how the kit picks and starts a sound card from the BLASTER and ULTRASND environment
 * variables and from soundConfig. Detection is called directly in the first test and reached
 * through SoundInit in the others. Results are read from soundConfig, from the current device
 * number and from that device's entry in soundDevices. The environment and soundConfig outlast a
 * round of a loop, so the table-driven tests set both again for each case.
 */
#include <optional>

#include "support.h"

namespace test_support {
namespace {

using sound::soundConfig;
using sound::soundDevices;

using DetectionTest = SoundTest;

TEST_F(DetectionTest, FindsTheMachinesCardsFromTheEnvironment) {
  struct Case {
    std::optional<std::string> blaster, ultrasnd;
    int device, port, irq, dma, cardType;
  };
  // Settings may come in any order and in either case, with spaces around them. The port is read
  // as hexadecimal and the irq as decimal: A260 gives 0x260 but I10 gives 10. Without a usable
  // port or a DMA channel, detection falls back to device 4, whose port, irq and dma are 0.
  const Case cases[] = {
      {"A220 I5 D1 H5 T6", std::nullopt, 3, 0x220, 5, 5, 5},  // H replaces D
      {"a240 i7 d3", std::nullopt, 3, 0x240, 7, 3, 5},
      {"  T6   A260 D0  I10 ", std::nullopt, 3, 0x260, 10, 0, 5},
      {"A220 I5", std::nullopt, 4, 0, 0, 0, 1},  // no DMA: no card
      {"AXYZ I5 D1", std::nullopt, 4, 0, 0, 0, 1},
      {std::nullopt, std::nullopt, 4, 0, 0, 0, 1},
      {"A220 I5 D1", "240,1,1,11,7", 0, 0x240, 0, 0, 1},  // the UltraSound comes first
      {std::nullopt, "2", 4, 0, 0, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.blaster.value_or("-") + " / " + c.ultrasnd.value_or("-"));
    // An absent variable is removed explicitly, or the value from the previous case would still be
    // found.
    if (c.blaster)
      machine::SetEnvironment("BLASTER", *c.blaster);
    else
      machine::UnsetEnvironment("BLASTER");
    if (c.ultrasnd)
      machine::SetEnvironment("ULTRASND", *c.ultrasnd);
    else
      machine::UnsetEnvironment("ULTRASND");
    // Clears the device number that the previous round's detection stored in soundConfig.
    sound::SoundSetDefaults();
    sound::DetectDevice();
    EXPECT_EQ(soundConfig.deviceNumber, c.device);
    // Stops the test on a mismatch, since the fields below belong to the expected device and say
    // nothing if another one was chosen.
    ASSERT_EQ(sound::CurrentDevice(), c.device);
    const sound::SoundDevice& device = soundDevices[c.device];
    EXPECT_EQ(device.port, c.port);
    EXPECT_EQ(device.irq, c.irq);
    EXPECT_EQ(device.dma, c.dma);
    EXPECT_EQ(device.cardType, c.cardType);
  }
}

TEST_F(DetectionTest, StartingACardWhereNoneAnswersIsAHardwareFailure) {
  struct Case {
    const char* what;
    std::int16_t deviceNumber, port;
    bool blaster, ultrasnd;
    bool starts;
  };
  // A port of -1 leaves the port to detection, while a given port must match the one in the
  // environment: 0x220 starts with A220, 0x230 does not. Device -1 with no card present settles on
  // no sound and starts, but asking for device 3 by number without a card fails.
  const Case cases[] = {
      {"blaster at its port", 3, 0x220, true, false, true},
      {"blaster elsewhere", 3, 0x230, true, false, false},
      {"blaster detected", 3, -1, true, false, true},
      {"no blaster to detect", 3, -1, false, false, false},
      {"detect finds no sound", -1, -1, false, false, true},
      {"ultrasound at its port", 0, 0x240, true, true, true},
      {"ultrasound elsewhere", 0, 0x220, true, true, false},
      {"no ultrasound", 0, 0x240, true, false, false},
      {"pro audio spectrum", 1, 0x388, true, false, false},
      {"windows sound system", 2, 0x530, true, false, false},
      {"no sound", 4, -1, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.blaster)
      machine::SetEnvironment("BLASTER", "A220 I5 D1 H5 T6");
    else
      machine::UnsetEnvironment("BLASTER");
    if (c.ultrasnd)
      machine::SetEnvironment("ULTRASND", "240,1,1,11,7");
    else
      machine::UnsetEnvironment("ULTRASND");
    sound::SoundSetDefaults();
    // Empties the text screen, so that a case that starts can expect no text even after one that
    // failed.
    machine::SetVideoMode(machine::kModeText);
    // Set after the defaults, which would overwrite both fields; card type, irq and dma stay
    // unset.
    soundConfig.deviceNumber = c.deviceNumber;
    soundConfig.port = c.port;
    EXPECT_EQ(ExitCodeOf([] { sound::SoundInit(); }), c.starts ? -1 : 1);
    EXPECT_EQ(machine::TextScreenAsUtf8(),
              c.starts ? "" : "MIDAS Error: Sound Device hardware failure\n");
  }
}

TEST_F(DetectionTest, ConfiguredValuesReplaceTheDevicesOwn) {
  // Irq 7, dma 3 and card type 4 all differ from the I5 D1 H5 T6 in the environment, so finding
  // them in the device shows that the configuration won. Output mode 0 leaves the sample format to
  // the card.
  soundConfig = {3, 4, 0x220, 7, 3, 22050, 0, 0, -1};
  sound::SoundInit();
  const sound::SoundDevice& blaster = soundDevices[3];
  EXPECT_EQ(sound::CurrentDevice(), 3);
  EXPECT_EQ(blaster.irq, 7);
  EXPECT_EQ(blaster.dma, 3);
  EXPECT_EQ(blaster.cardType, 4);
  // A Sound Blaster Pro plays 8-bit stereo at most.
  EXPECT_EQ(audio_->format.bits, 8);
  EXPECT_EQ(audio_->format.channels, 2);
}

TEST_F(DetectionTest, CardTypeMustFitTheDetectedDevice) {
  machine::SetEnvironment("ULTRASND", "240,1,1,11,7");
  // The device number is still -1, so the type can only be checked once detection has settled on
  // device 0.
  soundConfig.cardType = 5;  // a Sound Blaster 16, but the UltraSound is found first
  EXPECT_EQ(ExitCodeOf([] { sound::SoundInit(); }), 1);
  EXPECT_EQ(machine::TextScreenAsUtf8(), "MIDAS Error: Invalid function arguments\n");
}

}  // namespace
}  // namespace test_support
