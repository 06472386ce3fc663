/*
 * Simulates a particle cloud in three dimensions and draws the visible particles as pluses of five
 * pixels. Each frame smooths and shows the page first, then takes one heading for the whole cloud
 * and projects, draws and moves the particles one by one. The starting positions are therefore
 * drawn before any movement, and what a frame draws waits for the next frame's show.
 */
#include "particle_spiral.h"

#include <cmath>

#include "demo/effects.h"
#include "demo/random.h"
#include "effect_steps.h"

namespace demo {
namespace spiral {
namespace {

constexpr double kScale = 100;
constexpr double kCentreX = 160;
constexpr double kCentreY = 120;
// Where a plus may be centred; one at column 320 lights the next row's start.
constexpr double kLeft = 1, kRight = screen::kWidth, kTop = 6, kBottom = 195;

void Light(int x, int y) {
  const auto px = static_cast<std::int16_t>(x);
  const auto py = static_cast<std::int16_t>(y);
  if (screen::GetPixel(px, py, screen::WorkPage) < 255)
    screen::PutPixel(px, py, 255, screen::WorkPage);
}

void DrawPlus(ScreenPoint p) {
  Light(p.x, p.y);
  Light(p.x + 1, p.y);
  Light(p.x - 1, p.y);
  Light(p.x, p.y + 1);
  Light(p.x, p.y - 1);
}

}  // namespace

// Runs from white at i = 1 (entry 254) to black above i = 250. The bands are fitted at their ends:
// i = 20 brings blue to 0, i = 150 gives green 63 - 63.21, cut to 0, and i = 175 leaves red at 39,
// where the next band starts.
void SetFirePalette() {
  for (int i = 1; i <= 255; ++i) {
    int red = 0, green = 0, blue = 0;
    if (i <= 10) {
      red = green = blue = 63;
    } else if (i <= 20) {
      red = green = 63;
      blue = 63 - 7 * (i - 11);
    } else if (i <= 150) {
      red = 63;
      green = static_cast<int>(63 - 0.49 * (i - 21));
    } else if (i <= 175) {
      red = 63 - (i - 151);
    } else if (i <= 215) {
      red = static_cast<int>(39 - 0.77 * (i - 176));
      blue = (i - 176) / 3;
    } else if (i <= 250) {
      blue = static_cast<int>(13 - 0.38 * (i - 216));
    }
    screen::SetPaletteColour(static_cast<std::uint8_t>(255 - i), red, green, blue);
  }
}

std::optional<ScreenPoint> Project(const Particle& particle) {
  // The negated test refuses NaN as well as the zero that would divide below.
  if (!(particle.z > 0)) return std::nullopt;
  // Tested as reals, so a projection however far off cannot overflow.
  const double sx = kCentreX + std::nearbyint(particle.x * kScale / particle.z);
  const double sy = kCentreY + std::nearbyint(particle.y * kScale / particle.z);
  if (!(sx >= kLeft && sx <= kRight && sy >= kTop && sy <= kBottom)) return std::nullopt;
  return ScreenPoint{static_cast<std::int16_t>(sx), static_cast<std::int16_t>(sy)};
}

Heading HeadingOf(std::int32_t frame) {
  const double angle = frame / 10.0;
  return {std::cos(angle), std::sin(angle)};
}

// The sideways step of z0 / 100 meets the projection's scale of 100, so it moves a distant
// particle about one pixel whatever its depth. The extra 1 carries z past zero: 5000 becomes 4899,
// and after 229 moves the particle is behind the viewer.
void MoveParticle(Particle& particle, Heading heading) {
  const double z0 = particle.z;
  particle.x += (z0 / 100) * heading.cos;
  particle.y += (z0 / 100) * heading.sin;
  particle.z = z0 - z0 / 50 - 1;
}

void SetUpParticleSpiral(SpiralState& state) {
  StartEffect(Seed::kTimeOfDay, SetFirePalette);
  for (Particle& p : state.particles) {
    p.x = -15.0 - Random(130);
    p.y = -450.0 - Random(100);
    p.z = 5000.0 + Random(150);
  }
  state.frame = 0;
}

bool ParticleSpiralFrame(SpiralState& state) {
  ++state.frame;
  SmoothAndShow(3);
  const Heading heading = HeadingOf(state.frame);
  for (Particle& p : state.particles) {
    if (const auto point = Project(p)) DrawPlus(*point);
    MoveParticle(p, heading);
  }
  return state.frame < kFrames;
}

}  // namespace spiral

void RunParticleSpiral() { RunEffect(spiral::SetUpParticleSpiral, spiral::ParticleSpiralFrame); }

}  // namespace demo
