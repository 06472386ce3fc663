// The show's effects and its closing screen. Each runs to its end and owns
// its state for the length of its run.
#pragma once

namespace demo {

void PrepareLightScene();
void RunLightScene();
void ReleaseLightScene();

void RunParticleSpiral();
void RunBlurredDiscs();
void RunRotatingObject();
void RunOrbitingDiscs();
void RunColourSplats();
void RunSinePlasma();
void RunPointCloudZoom();

void RunCreditsScreen();

}  // namespace demo
