// Down: the three beams nearest the pixel, each a blend of its height at
// black and at full brightness by its value, the glow, the grille.
uniform highp sampler2D uAcross;
uniform highp sampler2D uGlow;

vec3 Cell(int x, int y) {
  if (x < 0 || y < 0 || x >= uGrid.x || y >= uGrid.y) return vec3(0.0);
  return texelFetch(uGlow, ivec2(x, y), 0).rgb;
}

vec3 Scaled(ivec2 pixel) {
  float h = float(uBeams) / float(uTarget.y);
  float u = (float(pixel.y) + 0.5) * h;
  int beam = int(floor(u));
  float centre = u - float(beam) - 0.5;
  vec3 light = vec3(0.0);
  for (int k = 0; k < 3; ++k) {
    int b = beam + k - 1;
    if (b < 0 || b >= uBeams) continue;
    float d = centre - float(k - 1);
    float box = max(0.0, min(d + h / 2.0, 0.5) - max(d - h / 2.0, -0.5)) / h;
    float dark = (Phi((d + h / 2.0) / uDark) - Phi((d - h / 2.0) / uDark)) / h;
    float bright = (Phi((d + h / 2.0) / uBright) - Phi((d - h / 2.0) / uBright)) / h;
    float a = (1.0 - kGlowShare) * (uStrength * dark + (1.0 - uStrength) * box);
    float c = (1.0 - kGlowShare) * (uStrength * bright + (1.0 - uStrength) * box) - a;
    vec3 v = texelFetch(uAcross, ivec2(pixel.x, b * uSource.y / uBeams), 0).rgb;
    light += v * (a + c * v);
  }
  vec2 g = (vec2(pixel) + 0.5) / vec2(uTarget) * vec2(uSource) / vec2(uCell) - 0.5;
  ivec2 c0 = ivec2(floor(g));
  vec2 share = g - vec2(c0);
  light += mix(mix(Cell(c0.x, c0.y), Cell(c0.x + 1, c0.y), share.x),
               mix(Cell(c0.x, c0.y + 1), Cell(c0.x + 1, c0.y + 1), share.x), share.y);
  if (uTriad > 0) {
    float stripe = float(uTriad) / 3.0;
    float k = float(pixel.x % uTriad);
    vec3 c = vec3(0.0, 1.0, 2.0);
    vec3 covered = max(vec3(0.0), min(vec3(k + 1.0), (c + 1.0) * stripe) - max(vec3(k), c * stripe));
    light *= 1.0 - kMaskDepth + kMaskDepth * 3.0 * covered;
  }
  return pow(clamp(light, 0.0, 1.0), vec3(1.0 / kGamma)) * 255.0;
}
