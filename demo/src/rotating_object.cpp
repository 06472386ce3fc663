/*
 * Runs the turning object from its table of starting triangles to the shown page. Set-up converts
 * the vertices to an angle and a radius once, and each frame rebuilds x and z from these, so
 * turning only has to change the angle. The frame then projects, shades, sorts and draws in a
 * fixed order, since each stage reads what the ones before it stored. Unlike a frame that shows
 * first, this one draws before the show, so its own picture appears.
 */
#include "rotating_object.h"

#include "demo/effects.h"
#include "effect_steps.h"
#include "platform/machine.h"

namespace demo {
namespace object {
namespace {

struct Position {
  double x, y, z;
};

// Triangles 17, 20 and 26 repeat 16, 19 and 25.
constexpr Position kStart[kTriangles][3] = {
    {{-120, 1, 0}, {-80, -50, -10}, {-80, -50, 10}}, {{-120, 1, 0}, {-80, -50, 10}, {-90, -50, 0}},
    {{-120, 1, 0}, {-90, -50, 0}, {-80, -50, -10}},  {{-120, -1, 0}, {-80, 50, -10}, {-80, 50, 10}},
    {{-120, -1, 0}, {-80, 50, 10}, {-90, 50, 0}},    {{-120, -1, 0}, {-90, 50, 0}, {-80, 50, -10}},
    {{-50, 50, 0}, {-50, 20, -20}, {-70, 20, 0}},    {{-50, 50, 0}, {-50, 20, 20}, {-70, 20, 0}},
    {{-50, 50, 0}, {-50, 20, -20}, {-30, 20, 0}},    {{-50, 50, 0}, {-50, 20, 20}, {-30, 20, 0}},
    {{-50, -10, 0}, {-50, 20, -20}, {-70, 20, 0}},   {{-50, -10, 0}, {-50, 20, 20}, {-70, 20, 0}},
    {{-50, -10, 0}, {-50, 20, -20}, {-30, 20, 0}},   {{-50, -10, 0}, {-50, 20, 20}, {-30, 20, 0}},
    {{-20, 50, 0}, {-5, 20, 20}, {-5, 20, 0}},       {{-20, 50, 0}, {-5, 20, 20}, {10, 20, 0}},
    {{-20, 50, 0}, {-5, 20, 20}, {10, 20, 0}},       {{10, -10, 0}, {-15, 20, 20}, {-15, 20, 0}},
    {{10, -10, 0}, {-15, 20, 20}, {0, 20, 0}},       {{10, -10, 0}, {-15, 20, 20}, {0, 20, 0}},
    {{20, 50, 0}, {40, -50, 20}, {40, -50, -20}},    {{20, 50, 0}, {40, -50, 20}, {50, -50, 0}},
    {{20, 50, 0}, {40, -50, -20}, {50, -50, 0}},     {{10, -50, 0}, {30, 0, -10}, {30, 0, 10}},
    {{10, -50, 0}, {30, 0, -10}, {33, -5, 10}},      {{10, -50, 0}, {30, 0, -10}, {33, -5, 10}},
};

}  // namespace

// The division by 4 brings entry 255 to 63, full intensity, and leaves entries 2 and 3 black.
void SetYellowRamp() {
  for (int i = 2; i <= 255; ++i)
    screen::SetPaletteColour(static_cast<std::uint8_t>(i), i / 4, i / 4, 0);
  screen::SetPaletteColour(1, 0, 0, 0);
}

Object StartObject() {
  // The empty braces zero the fields the table does not supply, among them angle and radius.
  Object object{};
  for (int t = 0; t < kTriangles; ++t) {
    for (int v = 0; v < 3; ++v) {
      ObjectVertex& vertex = object[static_cast<std::size_t>(t)][static_cast<std::size_t>(v)];
      vertex.x = kStart[t][v].x;
      vertex.y = kStart[t][v].y;
      vertex.z = kStart[t][v].z;
    }
  }
  return object;
}

void SetUpRotatingObject(ObjectState& state) {
  StartEffect(Seed::kNone, SetYellowRamp, 255);
  state.object = StartObject();
  // Has to come before the first frame: ToCartesian computes x and z from the radius, and a radius
  // still at zero would collapse the object onto its axis.
  ToPolar(state.object);
  state.frame = 0;
}

bool RotatingObjectFrame(ObjectState& state) {
  // Frames 151 to 1400 turn, 1250 steps of 0.01 or 12.5 radians, just short of two full turns.
  if (state.frame > kStillFrames) RotateObject(state.object, kTurnStep);
  ToCartesian(state.object);
  ProjectVertices(state.object);
  // The first triangle starts with a y sum of -99 and a z sum of 0, so its shade is 120 + 24.75,
  // rounded to 145, which the ramp shows as 36, 36, 0.
  ShadeTriangles(state.object);
  // Copies screen positions and shades into the list, so both must be up to date by now. Drawing
  // the list in order lets nearer triangles cover farther ones.
  SortTriangles(state.object, state.list);
  DrawTriangles(state.list);
  SmoothAndShow(2);
  ++state.frame;
  return state.frame <= kLastFrame;
}

}  // namespace object

void RunRotatingObject() {
  RunEffect(object::SetUpRotatingObject, object::RotatingObjectFrame,
            [] { machine::WaitMilliseconds(object::kHoldMilliseconds); });
}

}  // namespace demo
