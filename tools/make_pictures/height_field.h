// A 320x200 field of real heights, built up from smooth shapes.
#pragma once

#include <cstdint>
#include <vector>

#include "bmp.h"
#include "stroke_font.h"

namespace pictures {

// Distance from (x, y) to the nearest of the segments.
double DistanceToSegments(const std::vector<Segment>& segments, double x, double y);

class HeightField {
 public:
  HeightField() : h_(kWidth * kHeight, 0.0) {}

  double at(int x, int y) const { return h_[static_cast<std::size_t>(y * kWidth + x)]; }
  double& at(int x, int y) { return h_[static_cast<std::size_t>(y * kWidth + x)]; }

  void Fill(double value);
  // A raised band along the strokes: flat for core pixels around them, then
  // a cosine bevel of the given width down to the ground.
  void AddStrokes(const std::vector<Segment>& strokes, double core, double bevel, double height);
  // A round cosine-shaped hill (negative height: a hollow).
  void AddDome(double cx, double cy, double radius, double height);
  // Concentric waves fading out towards radius.
  void AddRipples(double cx, double cy, double wavelength, double amplitude, double radius);
  // Smooth value noise of the given cell size.
  void AddNoise(unsigned seed, double cell, double amplitude);

  // Rounded to 0..255, top row first.
  std::vector<std::uint8_t> ToBytes() const;

 private:
  std::vector<double> h_;
};

// Diffuse (Lambert) intensity, 0..1 per pixel, of a light from direction
// (lx, ly, lz) on the surface with its heights scaled by relief.
std::vector<double> Shade(const HeightField& field, double relief, double lx, double ly, double lz);

}  // namespace pictures
