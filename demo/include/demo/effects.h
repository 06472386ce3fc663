// The show's effects and its closing screen. Each runs to its end and owns
// its state for the length of its run.
#pragma once

#include <memory>

namespace demo {

// The bump-mapped light scene, which keeps pages of its own from program
// start to the end of its scene: made at the start, given back by Release
// or when the object goes, whichever comes first.
class LightScene {
 public:
  // Takes the pages and sets up the palette and swing, seeding the random
  // generator from the time of day.
  LightScene();
  ~LightScene();
  LightScene(const LightScene&) = delete;
  LightScene& operator=(const LightScene&) = delete;

  // The relief lit by the swinging lamp, straight into the VideoPage, then
  // the closing picture. Once only, before Release.
  void Run();
  void Release();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

void RunParticleSpiral();
void RunBlurredDiscs();
void RunRotatingObject();
void RunOrbitingDiscs();
void RunColourSplats();
void RunSinePlasma();
void RunPointCloudZoom();

void RunCreditsScreen();

}  // namespace demo
