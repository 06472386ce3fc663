// The VGA monitor's look (crt_look.cpp's, on a GPU): the declarations of
// its passes and of its last shader, which the host sets from the look's
// tables for the output's size.
uniform int uBeams, uTriad, uReach, uTaps;
uniform float uStrength, uDark, uBright, uSpot;
uniform ivec2 uCell, uGrid;
uniform int uAcrossRadius, uDownRadius;
// The glow's kernels, padded to the longest radius they take.
const int kMostRadius = 12;
uniform float uAcrossKernel[2 * kMostRadius + 1], uDownKernel[2 * kMostRadius + 1];
const float kGamma = 2.2;
const float kGlowShare = 0.04;
const float kMaskDepth = 0.4;

// The normal distribution's integral (erf as Abramowitz and Stegun's 7.1.26).
float Phi(float x) {
  float z = abs(x) / sqrt(2.0);
  float t = 1.0 / (1.0 + 0.3275911 * z);
  float e = 1.0 - t * (0.254829592 + t * (-0.284496736 + t * (1.421413741 +
                  t * (-1.453152027 + t * 1.061405429)))) * exp(-z * z);
  return 0.5 * (1.0 + (x < 0.0 ? -e : e));
}

vec3 Linear(vec3 c) { return pow(c / 255.0, vec3(kGamma)); }
