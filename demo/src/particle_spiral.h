// A cloud of particles that circles, spreads and flies past the viewer,
// drawn as glowing plus signs in a fire palette.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace demo::spiral {

struct Particle {
  double x, y, z;  // z is the depth in front of the viewer
};

struct ScreenPoint {
  std::int16_t x, y;
};

inline constexpr int kParticles = 2500;
inline constexpr std::int32_t kFrames = 300;

struct SpiralState {
  std::array<Particle, kParticles> particles{};
  std::int32_t frame = 0;
};

// Entries 0..254 from black through blue, red and yellow to white.
void SetFirePalette();
// Where the particle's plus is centred, or nothing when it is behind the
// viewer or outside columns 1..320 and rows 6..195.
std::optional<ScreenPoint> Project(const Particle& particle);
// The direction all particles step along in frame j: j / 10 radians.
struct Heading {
  double cos, sin;
};
Heading HeadingOf(std::int32_t frame);
// One step along the frame's heading, then closer.
void MoveParticle(Particle& particle, Heading heading);

void SetUpParticleSpiral(SpiralState& state);
// One frame: smooth, show, draw and move the particles. False after the last.
bool ParticleSpiralFrame(SpiralState& state);

}  // namespace demo::spiral
