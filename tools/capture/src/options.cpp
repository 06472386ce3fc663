/*
 * Turns the command line into an Options value and then checks that the options fit together.
 * CommandLine builds a table of options whose handlers check one value at a time and write it
 * through references into the caller's Options, which must therefore outlive the table.
 * OptionsProblem runs after parsing, since it judges combinations, and returns the first problem
 * it meets. It tells a given option from a default by an empty string, a 0, or a separate flag
 * where the default is itself a valid value.
 */
#include "options.h"

#include <optional>
#include <string_view>

#include "demo/part_options.h"
#include "platform/recorder.h"

namespace capture {
namespace {

// Reads "12-40" by splitting at the first dash. The first number is the lower bound for the
// second, so "40-12" fails and "7-7" picks one frame. A lone "7" has no dash and fails too.
// Options changes only once both numbers are good.
bool ParseFrames(std::string_view text, Options& options) {
  const std::size_t dash = text.find('-');
  if (dash == std::string_view::npos) return false;
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  const std::optional<std::int64_t> first =
      machine::ParseWholeNumber(text.substr(0, dash), 1, kMax);
  if (!first) return false;
  const std::optional<std::int64_t> last =
      machine::ParseWholeNumber(text.substr(dash + 1), *first, kMax);
  if (!last) return false;
  options.first_frame = *first;
  options.last_frame = *last;
  return true;
}

bool IsVideoName(std::string_view name) {
  return machine::VideoKindOf(std::string(name)) != machine::VideoKind::kNone;
}

// An option that names a file or folder.
machine::HostOption FileOption(std::string_view name, std::string_view value_name,
                               std::string_view help, std::string& file) {
  // An empty name is refused because an empty string stands for "not given" in OptionsProblem and
  // main; "--wav=" would otherwise pass as no option at all. The handler keeps a reference to
  // file, not a copy.
  return {name, 0, value_name, help, [&file](std::string_view value, std::string& error) {
            if (value.empty()) error = "needs a file name";
            file = value;
            return !value.empty();
          }};
}

// An option that takes a whole number in [low, high].
machine::HostOption NumberOption(std::string_view name, std::string_view help, std::int64_t low,
                                 std::int64_t high, std::string_view what, int& number) {
  // The handler copies the bounds and the string_view what, but not the characters behind it, so
  // callers should pass literals as they do here. A lower bound of 1 keeps 0 free to mean "not
  // given" for fps and jobs.
  return {name, 0, "N", help, [=, &number](std::string_view value, std::string& error) {
            const std::optional<std::int64_t> parsed = machine::ParseWholeNumber(value, low, high);
            if (!parsed) {
              error = "expects " + std::string(what) + " of " + std::to_string(low) + " to " +
                      std::to_string(high);
              return false;
            }
            // The bounds are ints at the callers here, at most 240, so the parsed 64-bit number
            // fits.
            number = static_cast<int>(*parsed);
            return true;
          }};
}

}  // namespace

// How the files are written, and what an interrupt leaves, in the words of
// the host's console.
#if defined(_WIN32)
constexpr char kWrittenWhole[] =
    "Every file is written under a temporary name and renamed when complete; on a\n"
    "failure none is left and the exit code is 1; after Ctrl+C, Ctrl+Break or\n"
    "closing the console window none is left and the exit code is 130 (Ctrl+C and\n"
    "Ctrl+Break) or 143. Progress shows in a console window.\n";
#else
// These exit codes are the ones main returns: 1 for a failure, 128 + signal for an interrupt.
// Change both together.
constexpr char kWrittenWhole[] =
    "Every file is written under a temporary name and renamed when complete; on a\n"
    "failure none is left and the exit code is 1; after SIGINT, SIGTERM or SIGHUP\n"
    "none is left and the exit code is 128 + the signal. Progress shows on a\n"
    "terminal.\n";
#endif

// Main calls this again to print the usage line after a problem, so building the table must leave
// the values in options alone; only running a handler changes them.
machine::HostCommandLine CommandLine(Options& options) {
  machine::HostCommandLine line;
  line.operands = "MODULE";
  line.least_operands = 1;
  line.most_operands = 1;
  line.description =
      "Runs BUMPSHOW with MODULE on a headless machine with a virtual clock, far\n"
      "faster than real time, and keeps what it shows. MIDAS.CFG, the pictures\n"
      "and MODULE are looked up as BUMPSHOW does.";
  line.options = {
      FileOption("out", "DIR",
                 "a folder of every frame: NNNNNN.png (NNNNNN.cells\n"
                 "too for text frames) and frames.tsv (number,\n"
                 "milliseconds, mode, what ended the frame); earlier\n"
                 "frames there go",
                 options.out_dir),
      {"frames", 0, "FIRST-LAST", "only these frames' images and video; frames.tsv\nlists all",
       [&options](std::string_view value, std::string& error) {
         // The result is whether error is still empty, so the handler counts on getting an empty
         // error to begin with.
         if (!ParseFrames(value, options)) error = "expects FIRST-LAST, 1 <= FIRST <= LAST";
         // The default range, 1 to the largest number, can also be typed by the user, so only this
         // flag tells OptionsProblem that --frames was there.
         options.frames_given = true;
         return error.empty();
       }},
      demo::OnlyOption(options.only, options.from),
      demo::FromOption(options.only, options.from),
      machine::TimeOfDayOption("time of day at the start (default: 12:00:00)", options.time),
      machine::ConfigFileOption(options.folders),
      FileOption("wav", "FILE",
                 "the sound, as the configured card plays it (- for\nthe standard output)",
                 options.wav),
      FileOption("checksums", "FILE",
                 "a line a frame: number, milliseconds, mode and the\n"
                 "CRC-32 of the screen memory (and DAC); \"done\" last\n"
                 "(- for the standard output)",
                 options.checksums),
      {"video", 0, "FILE",
       "a video of the frames, by the file's extension:\n"
       ".mp4 H.264 and AAC, .mkv lossless FFV1 (RGB) and\n"
       "FLAC, .gif the exact colours; chapters for the parts;\n"
       "- is a .mkv on the standard output",
       [&options](std::string_view value, std::string& error) {
         if (!IsVideoName(value)) error = "expects a file name ending in .mp4, .mkv or .gif, or -";
         options.video = value;
         return error.empty();
       }},
      {"video-size", 0, "WxH",
       "default 1440x1080 (a GIF 640x480); pixel-sharp,\n"
       "shown at 4:3 (1600x1200 is exactly 5x6 a pixel)",
       [&options](std::string_view value, std::string& error) {
         // Both sides must be even because 4:2:0 video stores colour at half the width and height.
         // 641x480 fails on its width, and so does anything ParseSize refuses. The rule holds for
         // each kind of video, as the file name may come later on the command line.
         const std::optional<machine::Size> size = machine::ParseSize(value, 16, 8192);
         if (!size || size->width % 2 != 0 || size->height % 2 != 0) {
           error = "expects WxH, each 16 to 8192 and even";
           return false;
         }
         options.video_width = size->width;
         options.video_height = size->height;
         return true;
       }},
      NumberOption("fps", "frames a second (default 70, a GIF 50 at most)", 1, 240, "a rate",
                   options.fps),
      {"crf", 0, "N", "H.264 quality, 1 to 51 (default 18); for lossless,\nmake a .mkv",
       [&options](std::string_view value, std::string& error) {
         // The range starts at 0 although 0 is refused, so that 0 gets its own explanation. An
         // empty optional does not equal 0, so "60" goes on to the second message.
         const std::optional<std::int64_t> parsed = machine::ParseWholeNumber(value, 0, 51);
         if (parsed == 0) {
           error =
               "0 would be lossless H.264 (4:2:0, and few players take it); "
               "for a lossless video name a .mkv";
         } else if (!parsed) {
           error = "expects a quality of 1 to 51";
         }
         // A value that did not parse leaves the old quality in place.
         options.crf = static_cast<int>(parsed.value_or(options.crf));
         // The default 18 may also be asked for by name, so a flag records that the option was
         // there.
         options.crf_given = true;
         return error.empty();
       }},
      NumberOption("jobs",
                   "video pieces encoded at once (default: one for every\n"
                   "three cores, as the memory allows at about 250 MB a\n"
                   "piece); the video's bytes are the same whatever N",
                   1, 64, "a number", options.jobs),
      machine::ChoiceOption("scaling", "MODE",
                            "the video's pictures: sharp (the default) or crt\n"
                            "(the VGA monitor: scanlines, glow; a .mp4 or .mkv)",
                            {"sharp", "crt"},
                            [&options](std::size_t i) {
                              // The index follows the order of the list above: 0 is sharp, 1 is
                              // crt. Adding a mode or changing the order means changing this
                              // choice too.
                              options.scaling = i == 0 ? machine::VideoScaling::kSharp
                                                       : machine::VideoScaling::kCrt;
                            }),
  };
  line.epilogue = std::string(kWrittenWhole) + "\nParts, in show order:\n  " + demo::PartNameList();
  return line;
}

std::string OptionsProblem(const Options& options) {
  if (options.out_dir.empty() && options.video.empty() && options.wav.empty() &&
      options.checksums.empty())
    return "nothing to write: give --out DIR, --video FILE, --wav FILE or --checksums FILE";
  if (options.video.empty()) {
    // The parser takes no rate below 1, so any rate other than 0 was given by the user. The same
    // holds for the size and the jobs.
    if (options.fps != 0) return "option '--fps' needs --video";
    if (options.video_width != 0) return "option '--video-size' needs --video";
    if (options.crf_given) return "option '--crf' needs --video";
    if (options.jobs != 0) return "option '--jobs' needs --video";
    // "--scaling sharp" without a video passes, as it cannot be told from the default.
    if (options.scaling != machine::VideoScaling::kSharp) return "option '--scaling' needs --video";
  } else if (options.crf_given &&
             machine::VideoKindOf(std::string(options.video)) != machine::VideoKind::kMp4) {
    // For example, --crf 20 with --video out.gif ends here, whichever of the two came first.
    return "option '--crf' needs an .mp4 video (a .mkv is lossless, a .gif exact)";
  }
  if (options.frames_given && options.out_dir.empty() && options.video.empty())
    return "option '--frames' needs --out or --video";
  // One output at most on the standard output.
  const std::pair<const char*, const std::string*> outputs[] = {
      {"--video", &options.video}, {"--wav", &options.wav}, {"--checksums", &options.checksums}};
  const char* standard_output = nullptr;
  // With both --video and --checksums set to "-", the first pass notes "--video" and the last one
  // reports that --checksums finds the output taken. The order of the array decides which option
  // is blamed. The noted name points to a literal, so it stays valid between passes.
  for (const auto& [name, path] : outputs) {
    if (*path != "-") continue;
    if (standard_output != nullptr)
      return "option '" + std::string(name) + "': the standard output already takes " +
             standard_output;
    standard_output = name;
  }
  return {};
}

}  // namespace capture
