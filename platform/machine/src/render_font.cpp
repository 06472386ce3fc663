// PSF1 console fonts, mapped to code page 437 through their Unicode table,
// and the text screen's font from the data folder.
#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <stdexcept>
#include <vector>

#include "platform/cp437.h"
#include "platform/file_service.h"
#include "platform/host_services.h"
#include "platform/messages.h"
#include "platform/render.h"

namespace machine {
namespace {

constexpr std::uint8_t kPsf1Magic[2] = {0x36, 0x04};
constexpr std::uint8_t kPsf1Mode512 = 0x01;
constexpr std::uint8_t kPsf1ModeHasTable = 0x02;
constexpr std::uint16_t kPsf1Separator = 0xFFFF;
constexpr std::uint16_t kPsf1StartSequence = 0xFFFE;
constexpr std::uint8_t kGzipMagic[2] = {0x1F, 0x8B};
// A font file is a few kilobytes; anything far larger is not one.
constexpr std::size_t kMaxFontBytes = 1 << 20;

// The file's bytes as they are stored.
std::vector<std::uint8_t> ReadStored(const std::string& path) {
  const int file = file::Open(path, file::Access::kRead);
  if (file < 0)
    throw std::runtime_error("cannot open the font " + Quoted(path) + ": " + std::strerror(errno));
  // The buffer limits the read to one byte over the maximum, whatever the file's size.
  std::vector<std::uint8_t> data(kMaxFontBytes + 1);
  const std::ptrdiff_t n = file::Read(file, data.data(), data.size());
  // Closed before the result is checked, so a failed read does not leave the file open.
  file::Close(file);
  if (n < 0) throw std::runtime_error("cannot read the font " + Quoted(path));
  data.resize(static_cast<std::size_t>(n));
  return data;
}

// The whole font: a gzip file unpacked, any other file as it is.
std::vector<std::uint8_t> ReadFont(const std::string& path) {
  std::vector<std::uint8_t> stored = ReadStored(path);
  // The content decides, not the file name. A file too short to tell is passed on, and Load
  // rejects it.
  if (stored.size() < 2 || stored[0] != kGzipMagic[0] || stored[1] != kGzipMagic[1]) return stored;
  z_stream stream{};
  // Adding 16 makes zlib expect a gzip header and trailer instead of its own format.
  if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK)
    throw std::runtime_error("cannot read the font " + Quoted(path));
  std::vector<std::uint8_t> data;
  std::uint8_t buffer[4096];
  stream.next_in = stored.data();
  stream.avail_in = static_cast<uInt>(stored.size());
  int status = Z_OK;
  // The size test stops a small file that unpacks to something huge. It leaves the status at Z_OK,
  // which counts as failure below, as does a stream that is cut off.
  while (status == Z_OK && data.size() <= kMaxFontBytes) {
    stream.next_out = buffer;
    stream.avail_out = sizeof buffer;
    status = inflate(&stream, Z_NO_FLUSH);
    // inflate moves next_out past what it wrote, so a partly filled buffer adds just its used
    // bytes.
    data.insert(data.end(), buffer, stream.next_out);
  }
  // Comes before the status check so that zlib's memory is released on failure too.
  inflateEnd(&stream);
  if (status != Z_STREAM_END) throw std::runtime_error("cannot read the font " + Quoted(path));
  return data;
}

}  // namespace

// Expects a four-byte header (two magic bytes, mode, glyph height), then 16 bytes per glyph, then
// the Unicode table. Any mismatch throws.
Font Font::Load(const std::string& path) {
  const std::vector<std::uint8_t> data = ReadFont(path);
  auto bad = [&](const char* why) {
    return std::runtime_error("the font " + path + " is not usable: " + why);
  };
  if (data.size() < 4 || data[0] != kPsf1Magic[0] || data[1] != kPsf1Magic[1])
    throw bad("not a PSF1 font");
  const std::uint8_t mode = data[2];
  const int glyph_count = mode & kPsf1Mode512 ? 512 : 256;
  if (data[3] != kCellHeight) throw bad("glyphs are not 8x16");
  if (!(mode & kPsf1ModeHasTable)) throw bad("no Unicode table");
  // 256 glyphs put the table at byte 4100, 512 at byte 8196.
  const std::size_t table = 4 + std::size_t{kCellHeight} * glyph_count;
  if (data.size() < table) throw bad("truncated");

  // Unicode code point to glyph; sequences after FFFEh are not single
  // characters and are skipped.
  std::map<char32_t, int> glyph_of;
  int glyph = 0;
  bool in_sequence = false;
  // Each glyph's list ends with a separator, so the count of separators names the current glyph.
  // Stopping at glyph_count keeps every stored number inside the glyph data, which the copy below
  // relies on. An odd last byte is ignored.
  for (std::size_t i = table; i + 1 < data.size() && glyph < glyph_count; i += 2) {
    const std::uint16_t u = static_cast<std::uint16_t>(data[i] | data[i + 1] << 8);
    if (u == kPsf1Separator) {
      ++glyph;
      in_sequence = false;
    } else if (u == kPsf1StartSequence) {
      in_sequence = true;
    } else if (!in_sequence) {
      // If several glyphs claim a character, emplace keeps the first.
      glyph_of.emplace(u, glyph);
    }
  }

  Font font;
  for (int c = 0; c < 256; ++c) {
    auto it = glyph_of.find(Cp437ToUnicode(static_cast<std::uint8_t>(c)));
    if (it == glyph_of.end()) continue;  // not in the font: blank
    // Glyph 65 starts at 4 + 16 * 65 = 1044.
    const std::uint8_t* bits = &data[4 + std::size_t{kCellHeight} * it->second];
    std::copy(bits, bits + kCellHeight, font.glyphs_[c].begin());
  }
  return font;
}

const Font& VgaFont() {
  // Loaded on the first call. If loading throws, nothing is stored and the next call tries again.
  static const Font font = [] {
    const std::string path = host_services::DataFilePath(kVgaFontName);
    if (!file::Exists(path)) {
      throw std::runtime_error(path + ": the text screen's font is missing from " +
                               (host_services::HasDataFolder()
                                    ? "the data folder"
                                    : "the current folder (no data folder found)"));
    }
    return Font::Load(path);
  }();
  return font;
}

}  // namespace machine
