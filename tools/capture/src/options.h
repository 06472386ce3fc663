// bumpshow-capture's command line.
#pragma once

#include <cstdint>
#include <limits>
#include <string>

#include "demo/parts.h"
#include "platform/files.h"
#include "platform/host_options.h"
#include "platform/machine.h"
#include "platform/recorder.h"

namespace capture {

struct Options {
  std::string out_dir;  // no frame folder when empty
  std::int64_t first_frame = 1;
  std::int64_t last_frame = std::numeric_limits<std::int64_t>::max();
  const demo::Part* only = nullptr;  // the full show when neither
  const demo::Part* from = nullptr;  // the show from there to the end
  machine::TimeOfDay time{12, 0, 0, 0};
  std::string wav;
  std::string checksums;
  std::string video;
  int video_width = 0;  // 0: the format's default
  int video_height = 0;
  int fps = 0;
  int crf = 18;
  int jobs = 0;  // video pieces encoded at once; 0 chooses by the machine
  machine::VideoScaling scaling = machine::VideoScaling::kSharp;
  bool crf_given = false;
  bool frames_given = false;
  machine::HostFolders folders = machine::DefaultHostFolders();
};

// The host options of bumpshow-capture, applied to options; the one operand
// is the module.
machine::HostCommandLine CommandLine(Options& options);

// Empty when every option given has something to act on, else what is
// wrong, in the parser's words ("option '--fps' needs --video"), or that
// there is nothing to write.
std::string OptionsProblem(const Options& options);

}  // namespace capture
