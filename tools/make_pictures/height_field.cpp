/*
 * Builds a picture as a sum of smooth shapes on a grid of doubles, then turns it into bytes or
 * light. The Add methods add to what is already there, while Fill replaces everything and so has
 * to come first. Heights may leave 0..255 as shapes pile up: ToBytes rounds and clamps them, but
 * Shade works from the raw values.
 */
#include "height_field.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace pictures {
namespace {

// 1 at 0, falling as a half cosine to 0 at 1.
double CosineFall(double u) {
  // Both ends are pinned because callers pass values below 0 and above 1, where the bare cosine
  // would turn back.
  if (u <= 0) return 1.0;
  if (u >= 1) return 0.0;
  return 0.5 + 0.5 * std::cos(std::numbers::pi * u);
}

double Hash(unsigned seed, int x, int y) {
  std::uint32_t h = seed * 0x9E3779B9u ^ static_cast<std::uint32_t>(x) * 0x85EBCA6Bu ^
                    static_cast<std::uint32_t>(y) * 0xC2B2AE35u;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  return h / 4294967296.0;
}

}  // namespace

double DistanceToSegments(const std::vector<Segment>& segments, double x, double y) {
  // An empty list returns this huge value, which AddStrokes turns into no change.
  double nearest = std::numeric_limits<double>::max();
  for (const Segment& s : segments) {
    const double dx = s.x1 - s.x0, dy = s.y1 - s.y0;
    const double len2 = dx * dx + dy * dy;
    // The nearest point as a fraction of the segment, clamped to its ends. From (0, 0) to (10, 0),
    // the point (13, 4) gives 1.3, clamped to 1, so the distance is 5. A zero-length segment
    // counts as a point, avoiding a division by zero.
    const double u =
        len2 > 0 ? std::clamp(((x - s.x0) * dx + (y - s.y0) * dy) / len2, 0.0, 1.0) : 0.0;
    nearest = std::min(nearest, std::hypot(x - (s.x0 + u * dx), y - (s.y0 + u * dy)));
  }
  return nearest;
}

void HeightField::Fill(double value) { std::fill(h_.begin(), h_.end(), value); }

void HeightField::AddStrokes(const std::vector<Segment>& strokes, double core, double bevel,
                             double height) {
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const double d = DistanceToSegments(strokes, x, y);
      // Using the nearest stroke alone keeps crossings from piling up. With core 2.5, bevel 4.5
      // and height 75, a distance of 4.75 adds 37.5 and 7 or more adds nothing.
      at(x, y) += height * CosineFall((d - core) / bevel);
    }
  }
}

void HeightField::AddDome(double cx, double cy, double radius, double height) {
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      at(x, y) += height * CosineFall(std::hypot(x - cx, y - cy) / radius);
    }
  }
}

void HeightField::AddRipples(double cx, double cy, double wavelength, double amplitude,
                             double radius) {
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const double r = std::hypot(x - cx, y - cy);
      at(x, y) +=
          amplitude * CosineFall(r / radius) * std::cos(2 * std::numbers::pi * r / wavelength);
    }
  }
}

void HeightField::AddNoise(unsigned seed, double cell, double amplitude) {
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const double fx = x / cell, fy = y / cell;
      // Truncation acts as floor here because x and y are never negative.
      const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
      // The curve is level at 0 and 1, so neighbouring cells join without a crease.
      const auto smooth = [](double t) { return t * t * (3 - 2 * t); };
      const double u = smooth(fx - ix), v = smooth(fy - iy);
      const double top = std::lerp(Hash(seed, ix, iy), Hash(seed, ix + 1, iy), u);
      const double bottom = std::lerp(Hash(seed, ix, iy + 1), Hash(seed, ix + 1, iy + 1), u);
      at(x, y) += amplitude * (2 * std::lerp(top, bottom, v) - 1);
    }
  }
}

std::vector<std::uint8_t> HeightField::ToBytes() const {
  std::vector<std::uint8_t> out(h_.size());
  for (std::size_t i = 0; i < h_.size(); ++i) {
    // Clamping must precede the cast, or 300 would wrap to 44.
    out[i] = static_cast<std::uint8_t>(std::clamp(std::lround(h_[i]), 0L, 255L));
  }
  return out;
}

std::vector<double> Shade(const HeightField& field, double relief, double lx, double ly,
                          double lz) {
  const double norm = std::sqrt(lx * lx + ly * ly + lz * lz);
  std::vector<double> out(kWidth * kHeight);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      // At the border the pixel stands in for its missing neighbour, so the divisor is 1 there and
      // 2 inside.
      const int xl = std::max(x - 1, 0), xr = std::min(x + 1, kWidth - 1);
      const int yu = std::max(y - 1, 0), yd = std::min(y + 1, kHeight - 1);
      const double gx = relief * (field.at(xr, y) - field.at(xl, y)) / (xr - xl);
      const double gy = relief * (field.at(x, yd) - field.at(x, yu)) / (yd - yu);
      // Normal (-gx, -gy, 1), normalised.
      const double n = std::sqrt(gx * gx + gy * gy + 1);
      // Dividing by norm lets callers pass a light direction of any length except zero.
      const double lambert = (-gx * lx - gy * ly + lz) / (n * norm);
      out[static_cast<std::size_t>(y * kWidth + x)] = std::max(lambert, 0.0);
    }
  }
  return out;
}

}  // namespace pictures
