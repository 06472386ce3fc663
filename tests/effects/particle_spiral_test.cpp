/*
 * Pins down the spiral's palette, its projection of particles to pixels, the limits of what is
 * drawn and the outcome of a full run. The first three tests call the pieces directly; one moves a
 * particle in place and projects it again, as two successive frames would. The last installs a
 * probe, then lets the effect run and watches the shown page through the frame callback. An empty
 * projection result means the particle is not drawn.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "demo/effects.h"
#include "particle_spiral.h"
#include "pixel_box.h"
#include "screen/screen.h"
#include "support/dac.h"
#include "support/probe_frontend.h"

namespace {

using demo::spiral::Particle;
using demo::spiral::Project;

TEST(ParticleSpiral, FirePaletteEntries) {
  machine::ResetMachine();
  // The mode set loads the default palette, which entry 255 is compared with below.
  screen::SetMode13h();
  demo::spiral::SetFirePalette();
  const test_support::DacEntry fire[] = {
      {0, {0, 0, 0}},     {7, {0, 0, 0}},     {8, {0, 0, 1}},     {39, {0, 0, 13}},
      {40, {8, 0, 13}},   {77, {37, 0, 0}},   {79, {39, 0, 0}},   {80, {39, 0, 0}},
      {104, {63, 0, 0}},  {105, {63, 0, 0}},  {108, {63, 1, 0}},  {127, {63, 10, 0}},
      {234, {63, 63, 0}}, {235, {63, 63, 0}}, {236, {63, 63, 7}}, {244, {63, 63, 63}}};
  test_support::ExpectDac(fire);
  for (int i = 244; i <= 254; ++i) EXPECT_EQ(test_support::DacAt(i)[2], 63) << i;
  // Entry 255 keeps what the mode set loaded.
  test_support::ExpectDefaultDac(255, 255);
}

TEST(ParticleSpiral, FirstFramesProjection) {
  Particle p{-15, -450, 5000};
  auto first = Project(p);
  ASSERT_TRUE(first);
  // The expected pixels fit 160 + 100 x / z and 120 + 100 y / z, rounded: x = -15 at depth 5000
  // gives 159.7, so 160, and y = -450 gives 111.
  EXPECT_EQ(first->x, 160);
  EXPECT_EQ(first->y, 111);
  // This move adds 50 cos 0.1 = 49.750 to x and 50 sin 0.1 = 4.992 to y, and takes 101 off z.
  demo::spiral::MoveParticle(p, demo::spiral::HeadingOf(1));
  EXPECT_NEAR(p.x, 34.750, 5e-4);
  EXPECT_NEAR(p.y, -445.008, 5e-4);
  EXPECT_EQ(p.z, 4899);
  auto second = Project(p);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->x, 161);
  EXPECT_EQ(second->y, 111);

  // Every start the random draws can give lands in columns 157..160, rows 109..111.
  for (double x : {-15.0, -144.0})
    for (double y : {-450.0, -549.0})
      for (double z : {5000.0, 5149.0}) {
        const auto s = Project({x, y, z});
        ASSERT_TRUE(s);
        EXPECT_TRUE(s->x >= 157 && s->x <= 160 && s->y >= 109 && s->y <= 111)
            << x << " " << y << " " << z << " -> " << s->x << "," << s->y;
      }
}

TEST(ParticleSpiral, DrawingBounds) {
  struct Case {
    Particle p;
    bool drawn;
  };
  // At z = 100 an offset in x or y is the same offset in pixels, so the first eight cases straddle
  // each edge by one unit. The last case overflows even a double.
  const Case cases[] = {
      {{160, 0, 100}, true},    // column 320
      {{161, 0, 100}, false},   // column 321
      {{-159, 0, 100}, true},   // column 1
      {{-160, 0, 100}, false},  // column 0
      {{0, 75, 100}, true},     // row 195
      {{0, 76, 100}, false},    // row 196
      {{0, -114, 100}, true},   // row 6
      {{0, -115, 100}, false},  // row 5
      {{0, 0, 0}, false},       // at the viewer
      {{0, 0, -10}, false},     // behind
      {{1e9, 0, 1e-3}, false},  // beyond 16 bits
      {{-1e300, 1e300, 1e-300}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Project(c.p).has_value(), c.drawn) << c.p.x << " " << c.p.y << " " << c.p.z;
  }
  const auto corner = Project({160, 75, 100});
  ASSERT_TRUE(corner);
  EXPECT_EQ(corner->x, 320);
  EXPECT_EQ(corner->y, 195);
}

TEST(ParticleSpiral, RunsThreeHundredFramesOnTheHeadlessMachine) {
  auto& log = test_support::InstallProbe();
  int first_lit = 0;
  log.on_frame = [&](int frame) {
    if (first_lit == 0 && test_support::NonZeroBox(screen::VideoPage).count > 0) first_lit = frame;
  };
  demo::RunParticleSpiral();
  EXPECT_EQ(log.Frames(), demo::spiral::kFrames);
  // Frame 1 shows the black page; the particles of frame 1 appear in frame 2.
  EXPECT_EQ(first_lit, 2);
  EXPECT_EQ(machine::VideoMode(), machine::kModeGraphics);
  EXPECT_EQ(screen::WorkPage, nullptr);
  // All particles passed the viewer after frame 230; the trails died away.
  EXPECT_EQ(test_support::NonZeroBox(screen::VideoPage).count, 0);
}

}  // namespace
