#include "video.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/machine.h"

namespace capture {
namespace {

namespace fs = std::filesystem;

struct Frame {
  std::int64_t number;
  std::int64_t refresh;  // the refresh at which it is first shown
};

// The frames of frames.tsv, each at its own refresh.
std::vector<Frame> ReadFrames(const fs::path& manifest) {
  std::vector<Frame> frames;
  std::ifstream in(manifest);
  for (std::string line; std::getline(in, line);) {
    std::int64_t number = 0, ms = 0;
    if (std::sscanf(line.c_str(), "%" SCNd64 "\t%" SCNd64, &number, &ms) != 2) continue;
    // Times are whole milliseconds rounded down; the refresh is the nearest.
    std::int64_t refresh = std::llround(static_cast<double>(ms) * machine::kRefreshHz / 1000.0);
    // The exit frame may share the last refresh: it shows at the next one.
    if (!frames.empty() && refresh <= frames.back().refresh) refresh = frames.back().refresh + 1;
    frames.push_back({number, refresh});
  }
  return frames;
}

std::int64_t RefreshMicroseconds(std::int64_t refresh) {
  return refresh * 1'000'000 / machine::kRefreshHz;
}

std::string Seconds(std::int64_t us) {
  char text[32];
  std::snprintf(text, sizeof text, "%" PRId64 ".%06" PRId64, us / 1'000'000, us % 1'000'000);
  return text;
}

std::string ImageName(std::int64_t number) {
  char name[32];
  std::snprintf(name, sizeof name, "%06" PRId64 ".png", number);
  return name;
}

// One image of the concat list, read at the refresh rate: at the image
// demuxer's default of 25 fps the times would snap to 40 ms.
std::string ListEntry(const std::string& name) {
  return "file '" + name + "'\noption framerate " + std::to_string(machine::kRefreshHz) + "\n";
}

// Runs the program with the arguments, without a shell; returns its exit status.
std::string Run(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid < 0) return std::string("cannot start ffmpeg: ") + std::strerror(errno);
  if (pid == 0) {
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return std::string("cannot wait for ffmpeg: ") + std::strerror(errno);
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {};
  if (WIFEXITED(status))
    return "ffmpeg failed with exit code " + std::to_string(WEXITSTATUS(status));
  return "ffmpeg ended by signal " + std::to_string(WTERMSIG(status));
}

}  // namespace

std::optional<fs::path> FindOnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream entries(path != nullptr ? path : "");
  for (std::string entry; std::getline(entries, entry, ':');) {
    const fs::path candidate = fs::path(entry.empty() ? "." : entry) / program;
    std::error_code ec;
    if (fs::is_regular_file(candidate, ec) && access(candidate.c_str(), X_OK) == 0)
      return candidate;
  }
  return std::nullopt;
}

std::string MakeVideo(const fs::path& ffmpeg, const fs::path& dir, std::int64_t first,
                      std::int64_t last, const fs::path& wav, const fs::path& video) {
  const std::vector<Frame> frames = ReadFrames(dir / "frames.tsv");
  // The chosen frames form one run; each lasts until the next frame of the run.
  const fs::path list_path = dir / "video.ffconcat";
  std::ofstream list(list_path);
  list << "ffconcat version 1.0\n";
  std::int64_t start = -1, end = 0;
  std::string last_name;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const std::string name = ImageName(frames[i].number);
    if (frames[i].number < first || frames[i].number > last) continue;
    const std::int64_t until =
        i + 1 < frames.size() ? frames[i + 1].refresh : frames[i].refresh + 1;
    if (start < 0) start = frames[i].refresh;
    list << ListEntry(name) << "duration "
         << Seconds(RefreshMicroseconds(until) - RefreshMicroseconds(frames[i].refresh)) << "\n";
    end = until;
    last_name = name;
  }
  if (start < 0) return "no frame images in " + dir.string() + " to make a video of";
  list << ListEntry(last_name);  // the demuxer ignores the last entry's duration
  list.close();
  if (!list) return "cannot write " + list_path.string();

  const std::int64_t start_us = RefreshMicroseconds(start);
  // The list's per-file options need -safe 0; its file names are our own.
  std::vector<std::string> arguments = {
      ffmpeg.string(), "-hide_banner", "-loglevel", "error", "-nostdin",        "-y", "-f",
      "concat",        "-safe",        "0",         "-i",    list_path.string()};
  if (!wav.empty())
    arguments.insert(arguments.end(), {"-ss", Seconds(start_us), "-i", wav.string()});
  // Every refresh becomes one video frame, repeating the image it shows.
  const std::string filter =
      "fps=" + std::to_string(machine::kRefreshHz) + ",scale=960:720:flags=neighbor,format=yuv420p";
  arguments.insert(arguments.end(), {"-map", "0:v", "-vf", filter, "-preset", "veryfast"});
  if (!wav.empty()) arguments.insert(arguments.end(), {"-map", "1:a"});
  arguments.insert(arguments.end(),
                   {"-t", Seconds(RefreshMicroseconds(end) - start_us), video.string()});
  return Run(arguments);
}

}  // namespace capture
