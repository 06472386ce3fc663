/*
 * Stands in front of SDL by defining some of its functions under their own names, each passing the
 * call on to the real one. On the way it overrides the reported refresh rate, holds renderer
 * presents until a simulated retrace, and counts presents and the new pictures among them. The
 * wrappers share one state object, which Simulate sets before a run and Read reports from
 * afterwards. SDL has to be a shared library that comes later in the symbol search order.
 */
#include "window_pacing_display.h"

#include <SDL.h>
#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

namespace simulated_display {
namespace {

using Clock = std::chrono::steady_clock;

struct State {
  std::atomic<double> reported_hz{0};
  std::atomic<double> wait_hz{0};
  std::atomic<bool> vsync{true};
  std::atomic<bool> drawn{false};  // a new picture since the last present
  std::atomic<std::int64_t> presents{0};
  std::atomic<std::int64_t> pictures{0};
  // The retraces fall at whole periods from this moment; Simulate changes the rate but leaves the
  // epoch alone.
  Clock::time_point epoch = Clock::now();
};

// An unset or empty variable gives the fallback. atof turns text that is no number into 0, which
// means no simulated rate.
double EnvironmentRate(const char* name, double otherwise) {
  const char* value = std::getenv(name);
  return value && *value ? std::atof(value) : otherwise;
}

State& S() {
  // Allocated once and never freed, so SDL calls made during program exit still find it. The wait
  // rate falls back to the reported one.
  static State* state = [] {
    auto* s = new State;
    const double reported = EnvironmentRate("SIMULATED_DISPLAY_HZ", 0);
    s->reported_hz = reported;
    s->wait_hz = EnvironmentRate("SIMULATED_DISPLAY_WAIT_HZ", reported);
    return s;
  }();
  return *state;
}

template <typename F>
F* Real(const char* name) {
  // RTLD_NEXT searches the objects after this one; a plain lookup could find the wrapper itself
  // and recurse without end.
  return reinterpret_cast<F*>(dlsym(RTLD_NEXT, name));
}

int Report(int result, SDL_DisplayMode* mode) {
  const double hz = S().reported_hz;
  // Changes the mode only after a successful call and with a positive rate. The field is an
  // integer, so 59.94 becomes 60.
  if (result == 0 && mode && hz > 0) mode->refresh_rate = static_cast<int>(std::lround(hz));
  return result;
}

void Counted() {
  ++S().presents;
  // The exchange reads and clears the mark in one step, so a picture counts once, and presenting
  // it again raises only the presents.
  if (S().drawn.exchange(false)) ++S().pictures;
}

// Returns at the first simulated retrace after now.
void WaitForRetrace() {
  const double hz = S().wait_hz;
  if (hz <= 0 || !S().vsync) return;
  const double period = 1e9 / hz;
  const double since = static_cast<double>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - S().epoch).count());
  // At 60 Hz, 40 ms after the epoch is 2.4 periods, so the wait ends at period 3, 50 ms. A call
  // exactly on a retrace waits a full period.
  const double next = (std::floor(since / period) + 1) * period;
  std::this_thread::sleep_until(S().epoch +
                                std::chrono::nanoseconds(static_cast<std::int64_t>(next)));
}

}  // namespace

// Also zeroes the counts, so Read must come before a call of Simulate(0, 0) that ends the
// simulation.
void Simulate(double reported_hz, double wait_hz) {
  S().reported_hz = reported_hz;
  S().wait_hz = wait_hz;
  S().vsync = true;
  S().presents = 0;
  S().pictures = 0;
}

Counts Read() { return {S().presents.load(), S().pictures.load()}; }

}  // namespace simulated_display

using simulated_display::Real;
using simulated_display::S;

extern "C" {

int SDL_GetCurrentDisplayMode(int index, SDL_DisplayMode* mode) {
  static auto* real = Real<int(int, SDL_DisplayMode*)>("SDL_GetCurrentDisplayMode");
  return simulated_display::Report(real(index, mode), mode);
}

int SDL_GetDesktopDisplayMode(int index, SDL_DisplayMode* mode) {
  static auto* real = Real<int(int, SDL_DisplayMode*)>("SDL_GetDesktopDisplayMode");
  return simulated_display::Report(real(index, mode), mode);
}

int SDL_GetWindowDisplayMode(SDL_Window* window, SDL_DisplayMode* mode) {
  static auto* real = Real<int(SDL_Window*, SDL_DisplayMode*)>("SDL_GetWindowDisplayMode");
  return simulated_display::Report(real(window, mode), mode);
}

int SDL_RenderSetVSync(SDL_Renderer* renderer, int vsync) {
  static auto* real = Real<int(SDL_Renderer*, int)>("SDL_RenderSetVSync");
  S().vsync = vsync != 0;
  return real(renderer, vsync);
}

int SDL_LockTexture(SDL_Texture* texture, const SDL_Rect* rect, void** pixels, int* pitch) {
  static auto* real = Real<int(SDL_Texture*, const SDL_Rect*, void**, int*)>("SDL_LockTexture");
  // Writing to a texture marks a new picture, which the next present counts.
  S().drawn = true;
  return real(texture, rect, pixels, pitch);
}

int SDL_UpdateTexture(SDL_Texture* texture, const SDL_Rect* rect, const void* pixels, int pitch) {
  static auto* real =
      Real<int(SDL_Texture*, const SDL_Rect*, const void*, int)>("SDL_UpdateTexture");
  S().drawn = true;
  return real(texture, rect, pixels, pitch);
}

void SDL_RenderPresent(SDL_Renderer* renderer) {
  static auto* real = Real<void(SDL_Renderer*)>("SDL_RenderPresent");
  // The real present goes first and the wait last, so the caller is blocked after its picture is
  // handed over, as with vsync.
  real(renderer);
  simulated_display::Counted();
  simulated_display::WaitForRetrace();
}

// The CPU scaler's window surface: every update shows a new picture.
int SDL_UpdateWindowSurface(SDL_Window* window) {
  static auto* real = Real<int(SDL_Window*)>("SDL_UpdateWindowSurface");
  S().drawn = true;
  simulated_display::Counted();
  return real(window);
}

int SDL_UpdateWindowSurfaceRects(SDL_Window* window, const SDL_Rect* rects, int count) {
  static auto* real = Real<int(SDL_Window*, const SDL_Rect*, int)>("SDL_UpdateWindowSurfaceRects");
  S().drawn = true;
  // Window surface updates are counted but do not wait for the simulated retrace.
  simulated_display::Counted();
  return real(window, rects, count);
}

}  // extern "C"
