/*
 * Turns an 8-bit indexed or RGB pixel buffer into a PNG on disk. The public functions check the
 * buffer sizes and describe the pixels in an Image, then Write owns the FILE and Encode drives
 * libpng. Encode hands failures back as text in a caller's buffer, and Write turns them into
 * exceptions once the file is closed.
 */
#include "png_file.h"

#include <png.h>
#include <zlib.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

namespace machine::recorder {
namespace {

// Borrows its buffers, which must outlive the call. row_bytes is the step from one row to the
// next: width for indexed pixels, width * 3 for RGB.
struct Image {
  int width;
  int height;
  int colour_type;
  int row_bytes;
  const std::uint8_t* pixels;
  const std::uint8_t* palette;  // 256 RGB triplets, or null
};

// libpng reports errors by longjmp: nothing in this frame needs destruction.
bool Encode(std::FILE* file, const Image& image, char* error, std::size_t error_size) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) {
    std::snprintf(error, error_size, "out of memory");
    return false;
  }
  png_infop info = png_create_info_struct(png);
  // setjmp returns 0 at first and nonzero when a later libpng call fails, so every such failure
  // ends in this one cleanup.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    std::snprintf(error, error_size, "PNG encoding failed");
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_compression_level(png, 1);
  // Z_RLE looks only for runs of the same byte, which saves the match search; the result is still
  // ordinary deflate data.
  png_set_compression_strategy(png, Z_RLE);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
               static_cast<png_uint_32>(image.height), 8, image.colour_type, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
  png_color colours[256];
  if (image.palette != nullptr) {
    for (int i = 0; i < 256; ++i)
      colours[i] = {image.palette[i * 3], image.palette[i * 3 + 1], image.palette[i * 3 + 2]};
    png_set_PLTE(png, info, colours, 256);
  }
  png_write_info(png, info);
  for (int y = 0; y < image.height; ++y)
    png_write_row(png, image.pixels + static_cast<std::size_t>(y) * image.row_bytes);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

void Write(const std::filesystem::path& path, const Image& image) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr)
    throw std::runtime_error("cannot write " + path.string() + ": " + std::strerror(errno));
  char error[64];
  bool ok = Encode(file, image, error, sizeof error);
  // stdio buffers writes, so a full disk may show only in ferror or when fclose flushes. The file
  // is closed in either case, and an earlier reason is not overwritten.
  if (ok && (std::ferror(file) != 0)) {
    ok = false;
    std::snprintf(error, sizeof error, "%s", std::strerror(errno));
  }
  if (std::fclose(file) != 0 && ok) {
    ok = false;
    std::snprintf(error, sizeof error, "%s", std::strerror(errno));
  }
  if (!ok) throw std::runtime_error("cannot write " + path.string() + ": " + error);
}

void CheckSize(std::size_t have, std::size_t need) {
  if (have < need) throw std::invalid_argument("image buffer too small");
}

}  // namespace

void WriteIndexedPng(const std::filesystem::path& path, int width, int height,
                     std::span<const std::uint8_t> pixels, std::span<const std::uint8_t> palette) {
  // Checked before the file is opened, so a short buffer leaves an existing file untouched. A
  // 320x200 image needs 64000 bytes here, and 192000 as RGB.
  CheckSize(pixels.size(), static_cast<std::size_t>(width) * height);
  CheckSize(palette.size(), 256 * 3);
  Write(path, {width, height, PNG_COLOR_TYPE_PALETTE, width, pixels.data(), palette.data()});
}

void WriteRgbPng(const std::filesystem::path& path, int width, int height,
                 std::span<const std::uint8_t> rgb) {
  CheckSize(rgb.size(), static_cast<std::size_t>(width) * height * 3);
  Write(path, {width, height, PNG_COLOR_TYPE_RGB, width * 3, rgb.data(), nullptr});
}

}  // namespace machine::recorder
