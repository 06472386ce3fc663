/*
 * Keeps a picture in OpenGL textures and draws it through four off-screen passes and a last one
 * onto the window. Create makes the context, finds the GL calls and builds the programs; after
 * that Upload replaces the picture and Present shows it. Both share one State: Upload marks the
 * passes as out of date, and Present runs them again only then or when the rectangle's size
 * differs, while the last program draws at each Present with a picture to show. The GL calls go to
 * whatever context is current, so the one Create made has to stay current.
 */
#include "crt_gpu.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <vector>

#include "gl_functions.h"
#include "platform/crt_look.h"
#include "shaders.h"

namespace machine {
namespace {

// GLSL wants the version before any other code, so it is joined on in front of each source as it
// is compiled.
constexpr const char* kVersion = "#version 330 core\n";

// The textures the shaders name, by unit: the picture's three, then the
// passes' in order.
enum Unit { kIndices, kPalette, kColours, kAcross, kCells, kGlowAcross, kGlow, kUnits };
// In the order of Unit: Link gives the sampler named at index i the texture unit i.
constexpr const char* kUnitNames[kUnits] = {"uIndices", "uPalette",    "uColours", "uAcross",
                                            "uCells",   "uGlowAcross", "uGlow"};

// The uniforms every program may have.
enum Uniform {
  kIndexed,
  kSource,
  kTarget,
  kOrigin,
  kBeams,
  kTriad,
  kReach,
  kTaps,
  kStrength,
  kDark,
  kBright,
  kSpot,
  kCell,
  kGrid,
  kAcrossRadius,
  kDownRadius,
  kAcrossKernel,
  kDownKernel,
  kUniforms
};
// In the order of Uniform, since Link looks each location up by index. A program that does not use
// a name gets location -1, which GL ignores when it is set.
constexpr const char* kUniformNames[kUniforms] = {
    "uIndexed", "uSource", "uTarget",       "uOrigin",     "uBeams",        "uTriad",
    "uReach",   "uTaps",   "uStrength",     "uDark",       "uBright",       "uSpot",
    "uCell",    "uGrid",   "uAcrossRadius", "uDownRadius", "uAcrossKernel", "uDownKernel"};

struct Program {
  GLuint id = 0;
  std::array<GLint, kUniforms> uniforms{};
  // Starts below every value State's counter takes, so the first Use of a program sets all its
  // uniforms.
  int generation = -1;  // of the tables its uniforms hold
};

// A float texture and the framebuffer that draws into it. The size is the one last allocated; 0 x
// 0 makes the first Resize allocate.
struct PassTarget {
  GLuint texture = 0, framebuffer = 0;
  int width = 0, height = 0;
};

}  // namespace

// Owns the context and all that lives in it. Create may drop it half built, so ids stay 0 until
// made, and GL ignores deletes of 0.
struct CrtGpu::State {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  GlFunctions gl;
  // The destructor may call through gl only when this is set; otherwise some pointers may be null.
  bool loaded = false;  // every call of gl found
  GLuint vertex_shader = 0, vertex_array = 0;
  // Pass i draws into targets[i], which later programs read at unit kAcross + i.
  std::array<Program, 4> passes;  // filling kAcross, kCells, kGlowAcross, kGlow
  Program look;
  std::array<GLuint, 3> pictures{};   // indices, palette, colours
  std::array<PassTarget, 4> targets;  // the passes'
  bool indexed = false;
  int width = 0, height = 0;  // the picture's
  bool changed = true;        // the passes are to be drawn again
  // Upload empties it when the picture's size or kind changes, so that the next Fit cannot take
  // its early return.
  Rect rect;                  // where they were drawn for
  CrtParameters parameters;
  int generation = 0;  // counts the changes of the tables
  // The glow's kernels, padded to the shaders' room.
  std::vector<float> across_kernel, down_kernel;

  // The objects go before the context, since deleting them needs it.
  ~State() {
    if (!context) return;
    if (loaded) {
      for (const Program& p : passes) gl.DeleteProgram(p.id);
      gl.DeleteProgram(look.id);
      gl.DeleteShader(vertex_shader);
      gl.DeleteVertexArrays(1, &vertex_array);
      gl.DeleteTextures(static_cast<GLsizei>(pictures.size()), pictures.data());
      for (const PassTarget& t : targets) {
        gl.DeleteTextures(1, &t.texture);
        gl.DeleteFramebuffers(1, &t.framebuffer);
      }
    }
    SDL_GL_DeleteContext(context);
  }

  // The caller owns the shader returned. A failure throws with the driver's log, which Create
  // hands on as its reason.
  GLuint Compile(GLenum type, const std::string& source) {
    const GLuint shader = gl.CreateShader(type);
    const GLchar* text = source.c_str();
    gl.ShaderSource(shader, 1, &text, nullptr);
    gl.CompileShader(shader);
    GLint ok = 0;
    gl.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
      GLint length = 0;
      gl.GetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
      // Room for at least one character even when the driver reports no log; the text is cut at
      // its first NUL below.
      std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
      gl.GetShaderInfoLog(shader, length, nullptr, log.data());
      gl.DeleteShader(shader);
      throw std::runtime_error("a shader does not compile: " + log.substr(0, log.find('\0')));
    }
    return shader;
  }

  // Needs vertex_shader compiled already, as every program shares it.
  Program Link(const std::string& fragment_source) {
    const GLuint fragment = Compile(GL_FRAGMENT_SHADER, kVersion + fragment_source);
    Program p;
    p.id = gl.CreateProgram();
    gl.AttachShader(p.id, vertex_shader);
    gl.AttachShader(p.id, fragment);
    gl.LinkProgram(p.id);
    gl.DeleteShader(fragment);  // kept while attached
    GLint ok = 0;
    gl.GetProgramiv(p.id, GL_LINK_STATUS, &ok);
    if (!ok) throw std::runtime_error("the shaders do not link");
    for (int i = 0; i < kUniforms; ++i)
      p.uniforms[i] = gl.GetUniformLocation(p.id, kUniformNames[i]);
    // Each texture keeps its unit.
    gl.UseProgram(p.id);
    // A sampler's unit is part of the program's own state, so setting it once here lasts for the
    // program's life.
    for (int unit = 0; unit < kUnits; ++unit)
      gl.Uniform1i(gl.GetUniformLocation(p.id, kUnitNames[unit]), unit);
    return p;
  }

  void Build() {
    vertex_shader = Compile(GL_VERTEX_SHADER, std::string(kVersion) + shaders::kFullScreenTriangle);
    // The core profile draws nothing without a vertex array bound, even though no vertex
    // attributes are set up. It stays bound from here on.
    gl.GenVertexArrays(1, &vertex_array);
    gl.BindVertexArray(vertex_array);
    const std::string common = std::string(shaders::kPicture) + shaders::kCrtCommon;
    // One blur source serves both directions: the defines name the texture read, the step between
    // samples, and the uniforms with radius and weights. passes[2] steps (1, 0) over uCells, then
    // passes[3] steps (0, 1) over the result.
    auto blur = [&](const char* from, const char* step, const char* radius, const char* kernel) {
      return common + "#define FROM " + from + "\n#define STEP " + step + "\n#define RADIUS " +
             radius + "\n#define KERNEL " + kernel + "\n" + shaders::kCrtBlur;
    };
    passes[0] = Link(common + shaders::kCrtAcross);
    passes[1] = Link(common + shaders::kCrtCells);
    passes[2] = Link(blur("uCells", "ivec2(1, 0)", "uAcrossRadius", "uAcrossKernel"));
    passes[3] = Link(blur("uGlowAcross", "ivec2(0, 1)", "uDownRadius", "uDownKernel"));
    look = Link(common + shaders::kCrtDown + shaders::kScaledMain);

    // Rows are packed without gaps. With GL's default alignment of 4, a row of 321 one-byte
    // indices would be read as 324 bytes.
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl.GenTextures(static_cast<GLsizei>(pictures.size()), pictures.data());
    for (GLuint t : pictures) Parameters(t);
    // Each holds a picture from the start, so that every one a shader
    // names is complete.
    const std::uint8_t black[4] = {0, 0, 0, 255};
    gl.BindTexture(GL_TEXTURE_2D, pictures[kIndices]);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_R8UI, 1, 1, 0, GL_RED_INTEGER, GL_UNSIGNED_BYTE, black);
    gl.BindTexture(GL_TEXTURE_2D, pictures[kColours]);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8UI, 1, 1, 0, GL_RGBA_INTEGER, GL_UNSIGNED_BYTE, black);
    // The palette's 256 colours, replaced in place by each upload.
    const std::vector<std::uint8_t> no_colours(256 * 4, 0);
    gl.BindTexture(GL_TEXTURE_2D, pictures[kPalette]);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8UI, 256, 1, 0, GL_RGBA_INTEGER, GL_UNSIGNED_BYTE,
                  no_colours.data());
    for (PassTarget& t : targets) {
      gl.GenTextures(1, &t.texture);
      gl.GenFramebuffers(1, &t.framebuffer);
      Parameters(t.texture);
    }
    // Float textures to draw into: the passes need them.
    Resize(targets[0], 1, 1);
    // Only the first target is tried, as all four have the same format; the others get their size
    // in Fit.
    gl.BindFramebuffer(GL_FRAMEBUFFER, targets[0].framebuffer);
    const bool complete = gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) throw std::runtime_error("it cannot draw into float textures");
  }

  // Integer textures allow no linear filter, and GL's default minifying filter expects mipmaps,
  // without which the texture would be incomplete. Leaves the texture bound.
  void Parameters(GLuint texture) {
    gl.BindTexture(GL_TEXTURE_2D, texture);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  }

  void Resize(PassTarget& t, int w, int h) {
    if (t.width == w && t.height == h) return;
    t.width = w;
    t.height = h;
    gl.BindTexture(GL_TEXTURE_2D, t.texture);
    // The new storage has no defined contents until a pass draws into it, so a resize must be
    // followed by running the passes; Fit sees to that through changed.
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, w, h, 0, GL_RGBA, GL_FLOAT, nullptr);
    gl.BindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.texture, 0);
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
  }

  // The look's tables for the picture at rect's size.
  void Fit(Rect r) {
    // A move alone keeps the passes' results: a 640 x 480 rectangle going from (0, 0) to (80, 0)
    // changes only where the last program draws.
    if (r.w == rect.w && r.h == rect.h) {
      rect = r;
      return;
    }
    rect = r;
    changed = true;
    ++generation;
    parameters = CrtParametersFor(width, height, r.w, r.h);
    // Zeros fill the unused end, so both kernels have the one length that Use passes for them.
    auto pad = [](std::vector<float> kernel) {
      kernel.resize(static_cast<std::size_t>(2 * shaders::kCrtMostRadius + 1));
      return kernel;
    };
    across_kernel = pad(parameters.glow_across);
    down_kernel = pad(parameters.glow_down);
    // The first pass works at the rectangle's width but still has one row for each of the
    // picture's; the other three have the size of the grid.
    Resize(targets[0], r.w, height);
    for (std::size_t i = 1; i < targets.size(); ++i)
      Resize(targets[i], parameters.grid_width, parameters.grid_height);
  }

  // Makes p the program drawn with, its uniforms set for the picture and
  // the rectangle (once each time they change) and its origin.
  void Use(Program& p, int origin_x, int origin_y) {
    // Has to come first, since the uniform calls act on the program in use. The origin is set each
    // time because a move does not raise the generation.
    gl.UseProgram(p.id);
    gl.Uniform2i(p.uniforms[kOrigin], origin_x, origin_y);
    if (p.generation == generation) return;
    p.generation = generation;
    const CrtParameters& c = parameters;
    const auto& u = p.uniforms;
    // May wait for a new generation too: a change of kind in Upload empties rect, which makes Fit
    // raise it.
    gl.Uniform1i(u[kIndexed], indexed ? 1 : 0);
    gl.Uniform2i(u[kSource], width, height);
    gl.Uniform2i(u[kTarget], rect.w, rect.h);
    gl.Uniform1i(u[kBeams], c.tier.beams);
    gl.Uniform1i(u[kTriad], c.tier.triad);
    gl.Uniform1i(u[kReach], c.reach);
    gl.Uniform1i(u[kTaps], c.taps);
    gl.Uniform1f(u[kStrength], static_cast<float>(c.tier.strength));
    gl.Uniform1f(u[kDark], static_cast<float>(c.dark));
    gl.Uniform1f(u[kBright], static_cast<float>(c.bright));
    gl.Uniform1f(u[kSpot], static_cast<float>(c.sigma));
    gl.Uniform2i(u[kCell], c.cell_x, c.cell_y);
    gl.Uniform2i(u[kGrid], c.grid_width, c.grid_height);
    // Half the number of weights, rounded down, is the radius: 7 weights give 3. It is taken from
    // the kernel before padding.
    gl.Uniform1i(u[kAcrossRadius], static_cast<int>(c.glow_across.size() / 2));
    gl.Uniform1i(u[kDownRadius], static_cast<int>(c.glow_down.size() / 2));
    const auto room = static_cast<GLsizei>(across_kernel.size());
    gl.Uniform1fv(u[kAcrossKernel], room, across_kernel.data());
    gl.Uniform1fv(u[kDownKernel], room, down_kernel.data());
  }
};

// Every failure writes *why, which must not be null, and returns null; the State then takes its
// context with it.
std::unique_ptr<CrtGpu> CrtGpu::Create(SDL_Window* window, bool allow_software, std::string* why) {
  auto state = std::make_unique<State>();
  state->window = window;
  // Attributes count only for contexts made after they are set.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  state->context = SDL_GL_CreateContext(window);
  // SDL's renderers, should one be made instead, set their own.
  SDL_GL_ResetAttributes();
  if (!state->context) {
    *why = std::string("no OpenGL 3.3: ") + SDL_GetError();
    return nullptr;
  }
  // The lookups need a current context, which SDL_GL_CreateContext has just made this one.
  state->loaded = state->gl.Load();
  if (!state->loaded) {
    *why = "its OpenGL lacks calls of OpenGL 3.3";
    return nullptr;
  }
  // GetString may give null; the empty name used then does not count as software.
  const auto* name = reinterpret_cast<const char*>(state->gl.GetString(GL_RENDERER));
  if (!allow_software && IsSoftwareRasterizer(name ? name : "")) {
    *why = std::string("its OpenGL draws in software (") + (name ? name : "") + ")";
    return nullptr;
  }
  try {
    state->Build();
  } catch (const std::runtime_error& e) {
    *why = e.what();
    return nullptr;
  }
  // Presents wait for the retrace.
  SDL_GL_SetSwapInterval(1);
  return std::unique_ptr<CrtGpu>(new CrtGpu(std::move(state)));
}

CrtGpu::CrtGpu(std::unique_ptr<State> state) : state_(std::move(state)) {}

// Defined here because unique_ptr can delete State only where its type is complete.
CrtGpu::~CrtGpu() = default;

void CrtGpu::Upload(const void* pixels, const std::uint8_t* palette, int width, int height,
                    Rows rows) {
  State& s = *state_;
  GlFunctions& gl = s.gl;
  const bool indexed = palette != nullptr;
  const GLuint texture = s.pictures[indexed ? kIndices : kColours];
  const GLenum format = indexed ? GL_RED_INTEGER : GL_RGBA_INTEGER;
  const int bytes = indexed ? 1 : 4;
  gl.BindTexture(GL_TEXTURE_2D, texture);
  // A new size or kind needs new storage, so the whole picture is read, whatever rows says. The
  // width of 0 at the start brings the first picture here.
  if (indexed != s.indexed || width != s.width || height != s.height) {
    s.indexed = indexed;
    s.width = width;
    s.height = height;
    s.rect = {};  // the tables follow the picture's size
    gl.TexImage2D(GL_TEXTURE_2D, 0, indexed ? GL_R8UI : GL_RGBA8UI, width, height, 0, format,
                  GL_UNSIGNED_BYTE, pixels);
  } else if (!rows.empty()) {
    // rows.last is one past the end: rows 10 to 14 of a 320 wide RGBA picture send 4 rows, from
    // byte 10 * 320 * 4 = 12800.
    gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, rows.first, width, rows.last - rows.first, format,
                     GL_UNSIGNED_BYTE,
                     static_cast<const std::uint8_t*>(pixels) +
                         static_cast<std::ptrdiff_t>(rows.first) * width * bytes);
  }
  // Sent even when no row changed, so a palette change alone still reaches the screen.
  if (indexed) {
    gl.BindTexture(GL_TEXTURE_2D, s.pictures[kPalette]);
    gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 256, 1, GL_RGBA_INTEGER, GL_UNSIGNED_BYTE, palette);
  }
  s.changed = true;
}

void CrtGpu::DrawableSize(int* width, int* height) const {
  SDL_GL_GetDrawableSize(state_->window, width, height);
}

void CrtGpu::Present(Rect rect) {
  State& s = *state_;
  GlFunctions& gl = s.gl;
  int width = 0, height = 0;
  DrawableSize(&width, &height);
  // False before the first Upload or for an empty rectangle; the window is then just black.
  const bool shown = s.width > 0 && !rect.empty();
  // Comes before the textures are bound, since Resize binds its own to whichever unit is active.
  if (shown) s.Fit(rect);
  // Every texture at its unit: a pass samples only those before its own.
  for (int unit = 0; unit < kUnits; ++unit) {
    gl.ActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    // Units 0 to 2 take the pictures, and units 3 to 6 take targets[0] to targets[3].
    gl.BindTexture(GL_TEXTURE_2D, unit < kAcross ? s.pictures[static_cast<std::size_t>(unit)]
                                                 : s.targets[unit - kAcross].texture);
  }
  if (shown && s.changed) {
    // The order matters, as later passes read what earlier ones drew.
    for (std::size_t i = 0; i < s.passes.size(); ++i) {
      const PassTarget& t = s.targets[i];
      gl.BindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
      gl.Viewport(0, 0, t.width, t.height);
      s.Use(s.passes[i], 0, 0);
      gl.DrawArrays(GL_TRIANGLES, 0, 3);
    }
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    s.changed = false;
  }
  gl.Viewport(0, 0, width, height);
  gl.ClearColor(0, 0, 0, 1);
  // A swap may leave the back buffer undefined, so the whole window is drawn anew each time.
  gl.Clear(GL_COLOR_BUFFER_BIT);
  if (shown) {
    // GL counts rows from the bottom.
    const int bottom = height - rect.y - rect.h;
    // In a window 1000 high, a rectangle at y 50 and 800 high has its bottom at 1000 - 50 - 800 =
    // 150. The passes get origin (0, 0) instead, as they fill their targets from the corner.
    s.Use(s.look, rect.x, bottom);
    gl.Viewport(rect.x, bottom, rect.w, rect.h);
    gl.DrawArrays(GL_TRIANGLES, 0, 3);
  }
  SDL_GL_SwapWindow(s.window);
}

}  // namespace machine
