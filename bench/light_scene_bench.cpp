// The light scene's per-frame work and the whole scene on the headless machine.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "demo/effects.h"
#include "light_scene.h"
#include "platform/frontend.h"
#include "screen/screen.h"
#include "support/picture_file.h"
#include "support/scratch_folder.h"

namespace {

constexpr int kW = 320;
constexpr int kH = 200;

// Rolling hills with slopes of up to about 12 per pixel, and a round lamp.
std::vector<std::uint8_t> Relief() {
  // The heights stay within 128 - 90 = 38 and 128 + 90 = 218, so the conversion to a byte cannot
  // wrap and put false cliffs into the relief.
  std::vector<std::uint8_t> bump(64000);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      bump[y * kW + x] = static_cast<std::uint8_t>(
          128 + 60 * std::sin(x / 5.0) * std::cos(y / 6.0) + 30 * std::sin((x + y) / 13.0));
  return bump;
}

// A cone of light: 255 at (160, 100), less 1.4 for each pixel of distance. It reaches 0 about 182
// pixels out; the corner (0, 0), about 189 away, would come to -9, and the clamp keeps such
// negative values out of the conversion to a byte.
std::vector<std::uint8_t> Lamp() {
  std::vector<std::uint8_t> light(64000);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      light[y * kW + x] =
          static_cast<std::uint8_t>(std::max(0.0, 255 - std::hypot(x - 160, y - 100) * 1.4));
  return light;
}

void BM_BuildShiftPages(benchmark::State& state) {
  const std::vector<std::uint8_t> bump = Relief();
  std::vector<std::uint8_t> sx(64000, 0), sy(64000, 0);
  for (auto _ : state) {
    demo::light::BuildShiftPages(bump.data(), sx.data(), sy.data());
    benchmark::DoNotOptimize(sx.data());
    benchmark::DoNotOptimize(sy.data());
  }
}
BENCHMARK(BM_BuildShiftPages)->Unit(benchmark::kMicrosecond);

void BM_RenderLightFrame(benchmark::State& state) {
  const std::vector<std::uint8_t> bump = Relief(), light = Lamp();
  std::vector<std::uint8_t> sx(64000, 0), sy(64000, 0), out(64000);
  // The shift pages depend on the relief alone, so they are built once before the loop and the
  // timing covers just the rendering.
  demo::light::BuildShiftPages(bump.data(), sx.data(), sy.data());
  // The light's position comes from the arguments, which include a negative pair.
  const int lx = static_cast<int>(state.range(0)), ly = static_cast<int>(state.range(1));
  for (auto _ : state) {
    demo::light::RenderLightFrame(lx, ly, sx.data(), sy.data(), light.data(), out.data());
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_RenderLightFrame)
    ->Args({1, 0})
    ->Args({70, 35})
    ->Args({-100, -100})
    ->Unit(benchmark::kMicrosecond);

// Prepare, 400 frames, the closing picture's 5000 virtual ms, release.
void BM_WholeScene(benchmark::State& state) {
  test_support::ScratchFolder folder;
  // Must come before the pictures are written, since they are given by bare file names that
  // resolve against the current folder.
  folder.MakeCurrent();
  test_support::WritePicture("image.vsp", Relief());
  test_support::WritePicture("lamp.vsp", Lamp());
  test_support::WritePicture("clog.bmp", Lamp());
  for (auto _ : state) {
    // Each iteration resets the machine and makes a new scene, and both are timed along with the
    // run.
    machine::ResetMachine();
    demo::LightScene scene;
    screen::SetMode13h();
    scene.Run();
  }
}
BENCHMARK(BM_WholeScene)->Unit(benchmark::kMillisecond);

}  // namespace
