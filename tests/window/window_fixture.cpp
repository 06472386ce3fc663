/*
 * Runs a private X server for window tests, takes pictures of it, and computes the images those
 * pictures should match. The XSession constructor starts the processes and leaves a reason in why_
 * when it cannot; StartDisplay passes that reason on and has to run before x() is used. Later
 * queries either parse the output of a tool started by Run or open a short Xlib connection of
 * their own. Screenshots come through Xwd as RGB pixels, while the expected images are 0xRRGGBB
 * words, and CountDifferences and DistanceFrom compare the two.
 */
#include "window_fixture.h"

#include "platform/frontend.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

namespace test_support {
namespace {

// The name goes into a shell line unquoted, so it has to be a plain program name.
bool Installed(const char* program) {
  return std::system(("command -v " + std::string(program) + " >/dev/null").c_str()) == 0;
}

// A pid of -1 stands for a process that was not started. It must not reach kill, where -1 means
// every process the user may signal and 0 the test's own group. The wait has no time limit.
void Stop(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
}

// Maps a window until the manager frames it. At its start openbox may leave
// a map request unanswered until another event wakes it (and SDL waits for
// the map without end); each new request wakes it.
bool FramesAWindow(const std::string& name) {
  Display* display = XOpenDisplay(name.c_str());
  if (!display) return false;
  const Window probe =
      XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0);
  // Selected before the first map request, or the event that tells of the framing could be missed.
  XSelectInput(display, probe, StructureNotifyMask);
  bool framed = false;
  // Up to 100 rounds of 20 ms, so about two seconds. ReparentNotify is the sign: the manager has
  // moved the probe into a frame of its own.
  for (int i = 0; i < 100 && !framed; ++i) {
    XMapWindow(display, probe);
    XSync(display, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    XEvent event;
    while (XCheckWindowEvent(display, probe, StructureNotifyMask, &event))
      if (event.type == ReparentNotify) framed = true;
  }
  XDestroyWindow(display, probe);
  XCloseDisplay(display);
  return framed;
}

}  // namespace

XSession::XSession(int width, int height, bool desktop) {
  // Checked before anything is forked, so a missing tool leaves no process behind.
  std::vector<const char*> tools = {"Xvfb", "xwd"};
  if (desktop) tools.insert(tools.end(), {"openbox", "xsetroot", "xprop"});
  for (const char* tool : tools) {
    if (!Installed(tool)) {
      why_ = std::string(tool) + " is not installed";
      return;
    }
  }
  // Xvfb picks a free display number itself and writes it to this pipe, so sessions side by side
  // do not clash over a fixed one.
  int fds[2];
  if (pipe(fds) != 0) {
    why_ = "no pipe";
    return;
  }
  server_ = fork();
  if (server_ == 0) {
    close(fds[0]);
    const std::string fd = std::to_string(fds[1]);
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    // Without -noreset the server would reset when its last client leaves, which happens between
    // the short commands run here, and the red root window would be lost.
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten",
           "tcp", "-noreset", static_cast<char*>(nullptr));
    _exit(127);
  }
  // While the parent held this end open, the read below would never see the end of the pipe if
  // Xvfb failed to start.
  close(fds[1]);
  // The display number and a line end, once the server accepts clients.
  std::string number;
  char c = 0;
  while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  // A number cut off before its line end counts as a failed start too.
  if (number.empty() || c != '\n') {
    why_ = "Xvfb did not start";
    return;
  }
  display_ = ":" + number;
  if (!desktop) return;
  Run("xsetroot -solid red");
  // The manager's defaults, without the system's key bindings (Print may
  // start a screenshot tool).
  config_ = (config_folder_ / "rc.xml").string();
  std::ofstream rc(config_);
  rc << "<openbox_config xmlns=\"http://openbox.org/3.4/rc\"/>\n";
  // Closing flushes the file, so a failed write shows in the check below and openbox finds the
  // whole text.
  rc.close();
  if (!rc) {
    why_ = "cannot write " + config_;
    return;
  }
  manager_ = Spawn({"openbox", "--config-file", config_});
  // The manager has started once it names itself on the root window, and is
  // at work once it frames a window.
  for (int i = 0; i < 200; ++i) {
    if (Run("xprop -root _NET_SUPPORTING_WM_CHECK").find("window id") != std::string::npos) {
      if (!FramesAWindow(display_)) why_ = "openbox frames no window";
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  why_ = "openbox did not start";
}

XSession::~XSession() {
  // The manager is a client of the server, so it ends first.
  Stop(manager_);
  Stop(server_);
}

// Sets DISPLAY in the child only and throws its output away. The caller owns the pid and has to
// reap it; argv needs at least the program's name. A failed fork returns -1, which Stop passes
// over.
pid_t XSession::Spawn(const std::vector<std::string>& argv) const {
  const pid_t pid = fork();
  if (pid == 0) {
    setenv("DISPLAY", display_.c_str(), 1);
    if (!std::freopen("/dev/null", "w", stdout) || !std::freopen("/dev/null", "w", stderr))
      _exit(126);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  return pid;
}

std::string XSession::Run(const std::string& command) const {
  // The DISPLAY prefix holds for one simple command: on display :5, "xprop -root" becomes
  // "DISPLAY=:5 xprop -root 2>/dev/null". In a pipeline or list only the first command would get
  // it.
  FILE* pipe = popen(("DISPLAY=" + display_ + " " + command + " 2>/dev/null").c_str(), "r");
  if (!pipe) return {};
  std::string out;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  // Output of a command that exits with an error is dropped, so callers parse an empty text
  // instead of a partial one.
  return pclose(pipe) == 0 ? out : std::string();
}

Screenshot XSession::Capture(const std::string& window) const { return Xwd("-name " + window); }

Screenshot XSession::CaptureScreen() const { return Xwd("-root"); }

bool XSession::PointerHidden() const {
  Display* display = XOpenDisplay(display_.c_str());
  if (!display) return false;
  bool hidden = false;
  // Each cursor pixel is ARGB with alpha in bits 24 to 31, so one non-zero alpha makes the pointer
  // visible. Without a display or an image the answer is false, not hidden.
  if (XFixesCursorImage* image = XFixesGetCursorImage(display)) {
    hidden = true;
    for (int i = 0; i < image->width * image->height; ++i)
      if (image->pixels[i] >> 24 != 0) hidden = false;
    XFree(image);
  }
  XCloseDisplay(display);
  return hidden;
}

std::vector<std::uint64_t> XSession::Cardinals(const std::string& window,
                                               const std::string& name) const {
  // The format prints all values on one line after the name, such as "_NET_WM_ICON 64, 64, 0".
  std::istringstream in(
      Run("xprop -name " + window + " -notype -f " + name + " 32c ' $0+' " + name));
  std::string word;
  in >> word;  // the property's name
  std::vector<std::uint64_t> numbers;
  std::uint64_t n;
  char comma;
  // After the last number no comma is left; that failed read ends the loop. Empty output gives an
  // empty list.
  while (in >> n) {
    numbers.push_back(n);
    in >> comma;
  }
  return numbers;
}

std::pair<int, int> XSession::WindowSize(const std::string& window) const {
  std::istringstream in(Run("xwininfo -name " + window));
  std::pair<int, int> size{0, 0};
  for (std::string line; std::getline(in, line);) {
    // The prefix is 9 characters long, so "  Width: 640" leaves "640"; the one for the height has
    // 10.
    if (line.rfind("  Width: ", 0) == 0) size.first = std::stoi(line.substr(9));
    if (line.rfind("  Height: ", 0) == 0) size.second = std::stoi(line.substr(10));
  }
  return size;
}

void XSession::Cover(int x, int y, int width, int height) const {
  Display* display = XOpenDisplay(display_.c_str());
  if (!display) return;
  XSetWindowAttributes attributes{};
  // Keeps the window manager from framing or moving the cover, so it lies exactly at x, y.
  attributes.override_redirect = True;
  attributes.background_pixel = WhitePixel(display, DefaultScreen(display));
  const Window cover =
      XCreateWindow(display, DefaultRootWindow(display), x, y, static_cast<unsigned>(width),
                    static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                    CWOverrideRedirect | CWBackPixel, &attributes);
  XMapRaised(display, cover);
  // The server has handled the map request before the 50 ms begin.
  XSync(display, False);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  XDestroyWindow(display, cover);
  XCloseDisplay(display);
}

// xwd's ZPixmap at 32 bits a pixel, as Xvfb gives at depth 24.
Screenshot XSession::Xwd(const std::string& target) const {
  Screenshot shot;
  const std::string out = Run("xwd -silent " + target);
  const auto* data = reinterpret_cast<const std::uint8_t*>(out.data());
  // The dump's header is made of big-endian 32-bit words, whatever the byte order of the pixels.
  // The size check below comes before the first call.
  auto word = [&](std::size_t field) {
    const std::uint8_t* p = &data[field * 4];
    return static_cast<std::uint32_t>(p[0] << 24 | p[1] << 16 | p[2] << 8 | p[3]);
  };
  if (out.size() < 100) return shot;
  const std::uint32_t header = word(0), width = word(4), height = word(5), byte_order = word(7),
                      bits = word(11), stride = word(12), colours = word(19);
  // The header's own length includes the window's name, and each colour entry takes 12 bytes: a
  // header of 108 with 256 colours puts the pixels at 108 + 3072 = 3180.
  const std::size_t start = header + colours * 12;
  // Rows lie stride bytes apart, which may be more than width * 4. A short dump or another depth
  // gives an empty 0 x 0 shot.
  if (bits != 32 || out.size() < start + std::size_t{stride} * height) return shot;
  shot.width = static_cast<int>(width);
  shot.height = static_cast<int>(height);
  shot.pixels.reserve(std::size_t{width} * height);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      const std::uint8_t* p = &data[start + std::size_t{y} * stride + x * 4];
      // Byte order 0 is least significant first: bytes 10 20 30 00 (hex) make 0x00302010, so red
      // 30, green 20, blue 10.
      const std::uint32_t v = byte_order == 0 ? p[0] | p[1] << 8 | p[2] << 16 | p[3] << 24
                                              : p[3] | p[2] << 8 | p[1] << 16 | p[0] << 24;
      shot.pixels.push_back({static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
                             static_cast<std::uint8_t>(v)});
    }
  }
  return shot;
}

std::vector<std::uint32_t> WindowImage(int width, int height, const machine::Source& picture,
                                       machine::Scaling scaling) {
  std::vector<std::uint32_t> image(static_cast<std::size_t>(width) * height, 0);
  const machine::Rect r =
      machine::PictureRect(width, height, picture.width, picture.height, scaling);
  // The scaler writes from the picture's top left corner with the whole window's row length, so
  // the border around it stays at the zeros set above.
  auto* origin =
      reinterpret_cast<std::uint8_t*>(&image[static_cast<std::size_t>(r.y) * width + r.x]);
  // Marks every row as changed, so that the whole picture is drawn.
  machine::Damage whole;
  whole.Reset(picture.width, picture.height);
  whole.AddRows({0, picture.height});
  machine::Scaler(scaling).Scale(picture, origin, width * 4, r.w, r.h, whole);
  // Clears the top byte, as the comparisons are with 0xRRGGBB.
  for (std::uint32_t& pixel : image) pixel &= 0xFFFFFF;
  return image;
}

// Each entry takes three writes, red, green, blue, of 6 bits each, and the index moves on by
// itself. With shift 0, entry 100 gets 100 & 63 = 36, 100 >> 2 = 25 and 63 - (500 & 63) = 11. Red
// and green together make all 256 entries differ. The shift turns red alone, and 64 brings it back
// to the start.
void SetRampDac(int shift) {
  machine::OutPort(machine::kPortDacWriteIndex, 0);
  for (int i = 0; i < 256; ++i) {
    machine::OutPort(machine::kPortDacData, static_cast<std::uint8_t>((i + shift) & 63));
    machine::OutPort(machine::kPortDacData, static_cast<std::uint8_t>(i >> 2));
    machine::OutPort(machine::kPortDacData, static_cast<std::uint8_t>(63 - (i * 5 & 63)));
  }
}

// Reads the memory and the DAC as they are at the call, so a later change to either needs a new
// call.
std::vector<std::uint32_t> GraphicsPixels() {
  const machine::Palette palette = machine::ExpandDac(machine::DacState());
  std::vector<std::uint32_t> pixels(machine::kGraphicsBytes);
  for (int i = 0; i < machine::kGraphicsBytes; ++i) {
    const machine::Rgb c = palette[machine::GraphicsMemory()[i]];
    pixels[static_cast<std::size_t>(i)] = std::uint32_t{c.r} << 16 | c.g << 8 | c.b;
  }
  return pixels;
}

std::vector<std::uint32_t> TextPixels() {
  std::vector<std::uint8_t> rgb(machine::kTextRgbBytes);
  machine::RenderText({machine::TextMemory(), 0, machine::kTextRows, true}, machine::VgaFont(),
                      rgb);
  // Three bytes a pixel become one word: 255, 128, 0 gives 0xFF8000.
  std::vector<std::uint32_t> pixels(rgb.size() / 3);
  for (std::size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = std::uint32_t{rgb[i * 3]} << 16 | rgb[i * 3 + 1] << 8 | rgb[i * 3 + 2];
  return pixels;
}

int CountDifferences(const Screenshot& shot, int x, int y, const std::vector<std::uint32_t>& image,
                     int width, const std::string& when) {
  const int height = static_cast<int>(image.size()) / width;
  // A failed capture is 0 x 0 and ends here, with every pixel counted as wrong.
  if (x + width > shot.width || y + height > shot.height) {
    ADD_FAILURE() << when << ": the shot is " << shot.width << "x" << shot.height;
    return width * height;
  }
  int wrong = 0;
  for (int j = 0; j < height; ++j) {
    for (int i = 0; i < width; ++i) {
      const machine::Rgb got = shot.At(x + i, y + j);
      const std::uint32_t want = image[static_cast<std::size_t>(j) * width + i];
      // The count goes up only on a mismatch; past the fifth, pixels are still counted but no
      // longer reported.
      if ((std::uint32_t{got.r} << 16 | got.g << 8 | got.b) != want && ++wrong <= 5)
        ADD_FAILURE() << when << ": pixel " << x + i << "," << y + j << " is " << std::hex
                      << int{got.r} << "," << int{got.g} << "," << int{got.b} << " not " << want;
    }
  }
  return wrong;
}

Distance DistanceFrom(const Screenshot& shot, const std::vector<std::uint32_t>& image) {
  // The largest possible distance, so a failed or wrongly sized shot is never within the
  // tolerance.
  if (shot.pixels.size() != image.size()) return {255, 255};
  Distance d;
  for (std::size_t i = 0; i < image.size(); ++i) {
    const machine::Rgb c = shot.pixels[i];
    for (const auto& [got, shift] : {std::pair{c.r, 16}, {c.g, 8}, {c.b, 0}}) {
      // Compares one component: for 0x804020, shift 16 gives 0x80, and a shot's 0x82 there adds 2.
      // The mean holds the plain sum until it is divided by three components a pixel.
      const int diff = std::abs(int{got} - static_cast<int>(image[i] >> shift & 0xFF));
      d.mean += diff;
      d.most = std::max(d.most, diff);
    }
  }
  d.mean /= static_cast<double>(image.size() * 3);
  return d;
}

void WindowTest::SetUp() { machine::ResetMachine(); }

void WindowTest::TearDown() {
  // The machine is reset while the X server still runs, since the window must not outlive it.
  machine::ResetMachine();
  x_.reset();
  if (saved_display_) setenv("DISPLAY", saved_display_->c_str(), 1);
}

void WindowTest::SetDisplay(const char* display) {
  // Only the first call saves the value, so a second one does not replace the user's display with
  // a private one.
  if (const char* d = std::getenv("DISPLAY"); d && !saved_display_) saved_display_ = d;
  if (display)
    setenv("DISPLAY", display, 1);
  else
    unsetenv("DISPLAY");
}

std::string WindowTest::StartDisplay(int width, int height, bool desktop) {
  x_ = std::make_unique<XSession>(width, height, desktop);
  // Returns before DISPLAY is changed, so a failed session leaves the environment alone. After
  // success, programs the test forks inherit the private display.
  if (!x_->why().empty()) return x_->why();
  SetDisplay(x_->display().c_str());
  return {};
}

}  // namespace test_support
