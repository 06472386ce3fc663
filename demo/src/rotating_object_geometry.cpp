// Turning, projecting, shading and ordering the object's triangles.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "rotating_object.h"

namespace demo::object {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kEyeDistance = 220;
constexpr double kFocal = 150;
// The projection is stretched to the screen and centred on it.
constexpr double kStretchX = 1.6;
constexpr double kStretchY = 1.2;
constexpr double kCentreX = screen::kWidth / 2;
constexpr double kCentreY = screen::kHeight / 2;

// The nearest whole number, halves to even, held to the 16-bit range.
std::int16_t Round16(double v) {
  return static_cast<std::int16_t>(std::clamp(std::nearbyint(v), -32768.0, 32767.0));
}

template <typename F>
void ForEachVertex(Object& object, F f) {
  for (Triangle& triangle : object)
    for (ObjectVertex& vertex : triangle) f(vertex);
}

double DepthKey(const Triangle& t) { return t[0].z + t[1].z + t[2].z; }

}  // namespace

void ToPolar(Object& object) {
  ForEachVertex(object, [](ObjectVertex& v) {
    double offset = 0;
    if (v.x < 0) offset = -kPi;
    if (v.x < 0 && v.z < 0) offset = kPi;
    if (v.x == 0) v.x = 0.01;
    v.angle = offset + std::atan(v.z / v.x);
    v.radius = std::sqrt(v.x * v.x + v.z * v.z);
  });
}

void RotateObject(Object& object, double step) {
  ForEachVertex(object, [step](ObjectVertex& v) { v.angle += step; });
}

void ToCartesian(Object& object) {
  ForEachVertex(object, [](ObjectVertex& v) {
    v.x = v.radius * std::cos(v.angle);
    v.z = v.radius * std::sin(v.angle);
  });
}

void ProjectVertices(Object& object) {
  // The depth stays within 100..340, so every projection is small.
  ForEachVertex(object, [](ObjectVertex& v) {
    const double d = v.z + kEyeDistance;
    const double px = std::nearbyint(v.x * kFocal / d);
    const double py = std::nearbyint(v.y * kFocal / d);
    v.screenX = Round16(px * kStretchX + kCentreX);
    v.screenY = Round16(py * kStretchY + kCentreY);
  });
}

void ShadeTriangles(Object& object) {
  for (Triangle& t : object) {
    double s = 120 - (t[0].y + t[1].y + t[2].y) / 4 - (t[0].z + t[1].z + t[2].z) / 3;
    s = std::clamp(s, 1.0, 255.0);
    t[0].shade = static_cast<std::uint8_t>(std::nearbyint(s));
  }
}

void SortTriangles(Object& object, DrawList& list) {
  for (Triangle& t : object) t[0].sorted = false;
  for (DrawItem& item : list) {
    Triangle* selected = nullptr;
    double best = -10000;
    for (Triangle& t : object) {
      if (t[0].sorted) continue;
      const double key = DepthKey(t);
      if (key >= best) {
        selected = &t;
        best = key;
      }
    }
    // Depth keys stay within -360..360, so some triangle is always chosen.
    Triangle& t = *selected;
    t[0].sorted = true;
    item = {t[0].screenX, t[0].screenY, t[1].screenX, t[1].screenY,
            t[2].screenX, t[2].screenY, t[0].shade};
  }
}

}  // namespace demo::object
