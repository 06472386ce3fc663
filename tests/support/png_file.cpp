/*
 * Loads a PNG file into a Png with libpng's single-call read: ReadPng opens and closes the file,
 * and Decode copies the fields out and frees libpng's structures on both of its exits.
 */
#include "support/png_file.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>

namespace test_support {

namespace {

bool Decode(std::FILE* file, Png& out) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  // A libpng error jumps back here with a nonzero setjmp result, so every failure in the calls
  // below ends in this cleanup. A failed creation takes the same way out, with info null.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_init_io(png, file);
  png_read_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  out.width = png_get_image_width(png, info);
  out.height = png_get_image_height(png, info);
  out.bit_depth = png_get_bit_depth(png, info);
  out.colour_type = png_get_color_type(png, info);
  png_colorp colours = nullptr;
  int count = 0;
  if (png_get_PLTE(png, info, &colours, &count) != 0) {
    for (int i = 0; i < count; ++i) {
      out.palette.push_back(colours[i].red);
      out.palette.push_back(colours[i].green);
      out.palette.push_back(colours[i].blue);
    }
  }
  int unit = 0;
  png_uint_32 x_per_unit = 0, y_per_unit = 0;
  if (png_get_pHYs(png, info, &x_per_unit, &y_per_unit, &unit) != 0) {
    out.x_per_unit = x_per_unit;
    out.y_per_unit = y_per_unit;
  }
  const png_size_t row_bytes = png_get_rowbytes(png, info);
  png_bytepp rows = png_get_rows(png, info);
  // The rows belong to info, so they must be copied before the structures are destroyed.
  for (png_uint_32 y = 0; y < out.height; ++y)
    out.pixels.insert(out.pixels.end(), rows[y], rows[y] + row_bytes);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

}  // namespace

Png ReadPng(const std::filesystem::path& path) {
  Png out;
  std::FILE* file = std::fopen(path.string().c_str(), "rb");
  if (file == nullptr) return out;
  out.valid = Decode(file, out);
  std::fclose(file);
  return out;
}

}  // namespace test_support
