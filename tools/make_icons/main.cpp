// make_icons RUN_DIR OUT_DIR SOURCE ICO: the show's icon from a frame of the
// light scene, lit on the letter B, run from the default pictures in RUN_DIR.
// Writes OUT_DIR/NxN/apps/bumpshow.png for the hicolor sizes, SOURCE, the
// 64x64 pixels as a C++ array, and ICO, the Windows icon of the same pictures.
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "demo/parts.h"
#include "demo/show.h"
#include "ico_file.h"
#include "icon/bumpshow_icon.h"
#include "icon_image.h"
#include "platform/atomic_file.h"
#include "platform/files.h"
#include "platform/frontend.h"
#include "platform/machine.h"
#include "platform/messages.h"
#include "platform/png_file.h"
#include "platform/render.h"
#include "platform/run.h"
#include "platform/sharp_scaler.h"

namespace {

namespace fs = std::filesystem;

// The frame end at which the light falls on the B, and a box around the B
// that is square as the monitor shows it (pixels 1.2 times as tall as wide).
constexpr int kFrame = 330;
constexpr icon_image::Box kLetterB = {13, 44, 64, 53};

constexpr int kSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};
// The sizes Windows shows (22 is the desktops' of Linux only).
bool InWindowsIcon(int size) { return size != 22; }

// Keeps the RGB picture of one frame end, then ends the program.
class FrameGrabber : public machine::VirtualFrontend {
 public:
  explicit FrameGrabber(std::vector<std::uint8_t>& rgb) : rgb_(rgb) {}

 protected:
  void OnRefresh(machine::WaitCause cause, bool frame_end) override {
    VirtualFrontend::OnRefresh(cause, frame_end);
    if (!frame_end || ++frames_ != kFrame) return;
    rgb_.resize(machine::kGraphicsRgbBytes);
    machine::RenderGraphics(machine::GraphicsMemory(), machine::DacState(), rgb_);
    machine::RequestQuit();
  }

 private:
  std::vector<std::uint8_t>& rgb_;
  int frames_ = 0;
};

void WriteBytes(const fs::path& path, std::span<const std::uint8_t> bytes) {
  if (const int error = machine::WriteFileAtomically(path, bytes); error != 0)
    throw std::runtime_error("cannot write " + path.string() + ": " + std::strerror(error));
}

void WriteSource(const fs::path& path, const icon_image::Image& icon) {
  std::ostringstream out;
  out << "// Made by make_icons.\n#include \"icon/bumpshow_icon.h\"\n\nnamespace icon {\n\n"
      << "const std::uint8_t kRgba[kSize * kSize * 4] = {";
  for (std::size_t i = 0; i < icon.rgb.size(); ++i) {
    if (i % 3 == 0) out << (i / 3 % 8 == 0 ? "\n   " : "");
    out << ' ' << static_cast<int>(icon.rgb[i]) << ',';
    if (i % 3 == 2) out << " 255,";
  }
  out << "\n};\n\n}  // namespace icon\n";
  const std::string text = out.str();
  WriteBytes(path, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

}  // namespace

int main(int argc, char** argv) {
  machine::SetProgramName("make_icons");
  if (argc != 5) {
    machine::MoreText("usage: make_icons RUN_DIR OUT_DIR SOURCE ICO\n");
    return 2;
  }
  const fs::path run_dir = argv[1], out_dir = argv[2], source = argv[3], ico = argv[4];
  machine::HostFolders folders;
  folders.data = run_dir;
  machine::SetHostFolders(folders);
  std::vector<std::uint8_t> frame;
  machine::RunProgram(std::make_unique<FrameGrabber>(frame),
                      [] { return demo::Bumpshow({"default.mod"}, demo::FindPart("light")); });
  if (frame.empty()) {
    machine::Error("the light scene ended before frame " + std::to_string(kFrame));
    return 1;
  }
  try {
    const auto letter = icon_image::Crop(frame, machine::kScreenWidth, kLetterB);
    std::vector<icon_image::Image> windows_pictures;
    for (const int size : kSizes) {
      const fs::path folder =
          out_dir / (std::to_string(size) + "x" + std::to_string(size)) / "apps";
      fs::create_directories(folder);
      const icon_image::Image scaled{
          size, size, machine::ScaleSharpRgb(letter.rgb, letter.width, letter.height, size, size)};
      machine::WriteRgbPng(folder / "bumpshow.png", size, size, scaled.rgb);
      if (size == icon::kSize) WriteSource(source, scaled);
      if (InWindowsIcon(size)) windows_pictures.push_back(scaled);
    }
    WriteBytes(ico, icon_image::IcoFile(windows_pictures));
  } catch (const std::exception& e) {
    machine::Error(e.what());
    return 1;
  }
  return 0;
}
