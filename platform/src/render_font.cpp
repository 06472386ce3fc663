// PSF1 console fonts, mapped to code page 437 through their Unicode table,
// and the text screen's font from the data folder.
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <vector>

#include "platform/cp437.h"
#include "platform/files.h"
#include "platform/host_io.h"
#include "platform/render.h"

namespace machine {
namespace {

constexpr std::uint8_t kPsf1Magic[2] = {0x36, 0x04};
constexpr std::uint8_t kPsf1Mode512 = 0x01;
constexpr std::uint8_t kPsf1ModeHasTable = 0x02;
constexpr std::uint16_t kPsf1Separator = 0xFFFF;
constexpr std::uint16_t kPsf1StartSequence = 0xFFFE;

// The whole file, through zlib, which reads plain files as they are.
std::vector<std::uint8_t> ReadFile(const std::string& path) {
  // Opened by the host (a UTF-8 name on any system), read by zlib.
  const int fd = host::Open(host::PathFromUtf8(path), O_RDONLY);
  const int open_error = fd >= 0 ? 0 : errno;
  gzFile file = fd >= 0 ? gzdopen(fd, "rb") : nullptr;
  if (!file) {
    if (fd >= 0) close(fd);
    throw std::runtime_error("cannot open the font " + path + ": " +
                             std::strerror(open_error != 0 ? open_error : ENOMEM));
  }
  std::vector<std::uint8_t> data;
  std::uint8_t buffer[4096];
  int n;
  while ((n = gzread(file, buffer, sizeof buffer)) > 0) data.insert(data.end(), buffer, buffer + n);
  gzclose(file);
  if (n < 0) throw std::runtime_error("cannot read the font " + path);
  return data;
}

}  // namespace

Font Font::Load(const std::string& path) {
  const std::vector<std::uint8_t> data = ReadFile(path);
  auto bad = [&](const char* why) {
    return std::runtime_error("the font " + path + " is not usable: " + why);
  };
  if (data.size() < 4 || data[0] != kPsf1Magic[0] || data[1] != kPsf1Magic[1])
    throw bad("not a PSF1 font");
  const std::uint8_t mode = data[2];
  const int glyph_count = mode & kPsf1Mode512 ? 512 : 256;
  if (data[3] != kCellHeight) throw bad("glyphs are not 8x16");
  if (!(mode & kPsf1ModeHasTable)) throw bad("no Unicode table");
  const std::size_t table = 4 + std::size_t{kCellHeight} * glyph_count;
  if (data.size() < table) throw bad("truncated");

  // Unicode code point to glyph; sequences after FFFEh are not single
  // characters and are skipped.
  std::map<char32_t, int> glyph_of;
  int glyph = 0;
  bool in_sequence = false;
  for (std::size_t i = table; i + 1 < data.size() && glyph < glyph_count; i += 2) {
    const std::uint16_t u = static_cast<std::uint16_t>(data[i] | data[i + 1] << 8);
    if (u == kPsf1Separator) {
      ++glyph;
      in_sequence = false;
    } else if (u == kPsf1StartSequence) {
      in_sequence = true;
    } else if (!in_sequence) {
      glyph_of.emplace(u, glyph);
    }
  }

  Font font;
  for (int c = 0; c < 256; ++c) {
    auto it = glyph_of.find(Cp437ToUnicode(static_cast<std::uint8_t>(c)));
    if (it == glyph_of.end()) continue;  // not in the font: blank
    const std::uint8_t* bits = &data[4 + std::size_t{kCellHeight} * it->second];
    std::copy(bits, bits + kCellHeight, font.glyphs_[c].begin());
  }
  return font;
}

const Font& VgaFont() {
  static const Font font = [] {
    const std::filesystem::path data = DefaultHostFolders().data;
    const std::string path = host::Utf8FromPath(data / kVgaFontName);
    std::error_code error;
    if (!std::filesystem::exists(data / kVgaFontName, error)) {
      throw std::runtime_error(
          path + ": the text screen's font is missing from " +
          (data.empty() ? "the current folder (no data folder found)" : "the data folder"));
    }
    return Font::Load(path);
  }();
  return font;
}

}  // namespace machine
