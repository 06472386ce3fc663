/*
 * Writes 8-bit images, indexed or RGB, to PNG files through libpng. The public functions check the
 * buffer's size and describe the image in an Image, and Write opens the file, runs Encode and
 * commits only if every step succeeded. Errors inside libpng leave by longjmp and come back from
 * Encode as a message; Write turns them into an exception once no libpng frame is left.
 */
#include "platform/png_file.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstring>
#include <stdexcept>
#include <string>

#include "platform/atomic_file.h"
#include "platform/host_io.h"
#include "platform/machine.h"

namespace machine {
namespace {

struct Image {
  int width;
  int height;
  // An aspect of width 5 and height 6 is stored as 6 pixels per unit across and 5 down.
  PixelAspect aspect;
  int colour_type;
  // Rows follow one another without padding: width bytes when indexed, width * 3 for RGB.
  int row_bytes;
  const std::uint8_t* pixels;
  const Palette* palette;  // or null
};

// What libpng's callbacks see: the file, and libpng's own message.
struct Sink {
  AtomicFile* file;
  // A copy, cut to 127 characters, so the text outlasts the jump out of libpng's frames.
  char message[128];
};

void WriteData(png_structp png, png_bytep data, png_size_t length) {
  auto* sink = static_cast<Sink*>(png_get_io_ptr(png));
  // png_error does not return: it goes through OnError to the setjmp in Encode.
  if (!sink->file->Write(data, length)) png_error(png, "write failed");
}
// Empty rather than null, since for null libpng would use its own flush, which takes the io
// pointer for a FILE.
void Flush(png_structp) {}

[[noreturn]] void OnError(png_structp png, png_const_charp message) {
  auto* sink = static_cast<Sink*>(png_get_error_ptr(png));
  std::snprintf(sink->message, sizeof sink->message, "%s", message);
  png_longjmp(png, 1);
}
void OnWarning(png_structp, png_const_charp) {}

// libpng reports errors by longjmp: nothing in this frame needs destruction.
// Returns libpng's message, or null when the image was written.
const char* Encode(Sink& sink, const Image& image) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, OnError, OnWarning);
  if (png == nullptr) return "out of memory";
  png_infop info = png_create_info_struct(png);
  // Later libpng errors land here a second time. info is set before setjmp and not changed
  // between, so its value still holds after the jump.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return info == nullptr ? "out of memory" : sink.message;
  }
  png_set_write_fn(png, &sink, WriteData, Flush);
  // These settings favour speed over size: the lowest compressing level, matches at distance one
  // only, and rows left unfiltered.
  png_set_compression_level(png, 1);
  png_set_compression_strategy(png, Z_RLE);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
               static_cast<png_uint_32>(image.height), 8, image.colour_type, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
  // Pixels per unit: the narrower a pixel, the more of them across.
  png_set_pHYs(png, info, static_cast<png_uint_32>(image.aspect.height),
               static_cast<png_uint_32>(image.aspect.width), PNG_RESOLUTION_UNKNOWN);
  png_color colours[256];
  if (image.palette != nullptr) {
    for (std::size_t i = 0; i < 256; ++i) {
      const Rgb& c = (*image.palette)[i];
      colours[i] = {c.r, c.g, c.b};
    }
    png_set_PLTE(png, info, colours, 256);
  }
  png_write_info(png, info);
  for (int y = 0; y < image.height; ++y)
    png_write_row(png, image.pixels + static_cast<std::size_t>(y) * image.row_bytes);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return nullptr;
}

void Write(const std::filesystem::path& path, const Image& image) {
  AtomicFile file(path);
  Sink sink{&file, {}};
  const char* failure = Encode(sink, image);
  // A failed write has its own reason; libpng's message otherwise.
  std::string error = file.Close();
  // The file's own error wins over libpng's, which would just say that the write failed.
  if (error.empty() && failure != nullptr)
    error = "cannot write " + machine::host::QuotedPath(path) + ": " + failure;
  // Reached without an error only after encoding and closing both worked, so a partial image is
  // not committed.
  if (error.empty()) error = file.Commit();
  if (!error.empty()) throw std::runtime_error(error);
}

// A larger buffer passes, and its surplus is ignored.
void CheckSize(std::size_t have, std::size_t need) {
  if (have < need) throw std::invalid_argument("image buffer too small");
}

}  // namespace

void WriteGraphicsPng(const std::filesystem::path& path, std::span<const std::uint8_t> pixels,
                      const Dac& dac) {
  // The expanded palette is a temporary that lives until this call ends, long enough for the
  // pointer Image keeps to it.
  WriteIndexedPng(path, kScreenWidth, kScreenHeight, pixels, ExpandDac(dac), kGraphicsAspect);
}

void WriteIndexedPng(const std::filesystem::path& path, int width, int height,
                     std::span<const std::uint8_t> pixels, const Palette& palette,
                     PixelAspect aspect) {
  CheckSize(pixels.size(), static_cast<std::size_t>(width) * height);
  Write(path, {width, height, aspect, PNG_COLOR_TYPE_PALETTE, width, pixels.data(), &palette});
}

void WriteRgbPng(const std::filesystem::path& path, int width, int height,
                 std::span<const std::uint8_t> rgb, PixelAspect aspect) {
  // The cast comes first so the product is formed in size_t: 640 by 480 needs 921600 bytes.
  CheckSize(rgb.size(), static_cast<std::size_t>(width) * height * 3);
  Write(path, {width, height, aspect, PNG_COLOR_TYPE_RGB, width * 3, rgb.data(), nullptr});
}

}  // namespace machine
