// The current folder for a show of the small module "tiny.mod" with sound: a
// Sound Blaster 16 at the machine's own settings, 22050 Hz 8-bit mono, on a
// machine just reset.
#pragma once

#include "platform/frontend.h"
#include "platform/run.h"
#include "support/files.h"
#include "support/scratch_folder.h"
#include "support/small_module.h"
#include "support/sound_config.h"

class SmallShowWithSound {
 public:
  SmallShowWithSound() {
    folder_.MakeCurrent();
    test_support::WriteBytes("MIDAS.CFG",
                             test_support::SoundBlaster16Config(22050, test_support::kMono8Bit));
    test_support::WriteBytes("tiny.mod", test_support::SmallModule());
    machine::ResetMachine();
    machine::SetEnvironment("BLASTER", "A220 I5 D1 H5 T6");
  }

 private:
  test_support::ScratchFolder folder_;
};
