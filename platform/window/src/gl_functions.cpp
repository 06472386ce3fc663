/*
 * Fills the table of GL calls by name from the current context, and tells software renderers by
 * their names.
 */
#include "gl_functions.h"

#include <SDL.h>

#include <string_view>

namespace machine {

bool GlFunctions::Load() {
  bool all = true;
// A missing call only clears all; the remaining ones are still looked up.
#define BUMPSHOW_GL_LOAD(result, name, ...)                                                   \
  name = reinterpret_cast<result(APIENTRY*)(__VA_ARGS__)>(SDL_GL_GetProcAddress("gl" #name)); \
  all = all && name != nullptr;
  BUMPSHOW_GL_FUNCTIONS(BUMPSHOW_GL_LOAD)
#undef BUMPSHOW_GL_LOAD
  return all;
}

bool IsSoftwareRasterizer(const char* renderer) {
  const std::string_view name = renderer;
  for (const char* soft : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
    if (name.find(soft) != std::string_view::npos) return true;
  return false;
}

}  // namespace machine
