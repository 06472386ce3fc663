// The page's scalings, by the name ?scaling= takes: where the picture sits
// on the canvas (rect) and the fragment shader that fills that rectangle.
//
//   rect(width, height, sourceWidth, sourceHeight)  the picture's rectangle
//       {x, y, w, h} on a canvas of width x height device pixels; the rest
//       is black
//   shader   GLSL ES 3.00 that defines vec3 Scaled(ivec2 pixel): the colour
//       (0..255 a channel) of the rectangle's pixel, counted from its top
//       left. It may use the shared part of every shader (kShaderCommon):
//       uSource, the picture's size; uTarget, the rectangle's; and
//       Texel(ivec2), a picture pixel's colour, 0..255 a channel.
//
// Without WebGL2 the 2D canvas draws every scaling's rectangle sharp. The
// first scaling is the default.
'use strict';

// Declarations every scaling's shader starts with. Texel reads the picture
// as the machine left it: 8-bit indices and a palette in mode 13h, colours
// in text mode.
const kShaderCommon = `#version 300 es
precision highp float;
precision highp int;
precision highp usampler2D;
uniform usampler2D uIndices;
uniform usampler2D uPalette;
uniform usampler2D uColours;
uniform bool uIndexed;
uniform ivec2 uSource;
uniform ivec2 uTarget;
uniform ivec2 uOrigin;
out vec4 fragmentColour;

vec3 Texel(ivec2 at) {
  if (uIndexed) {
    uint index = texelFetch(uIndices, at, 0).r;
    return vec3(texelFetch(uPalette, ivec2(int(index), 0), 0).rgb);
  }
  return vec3(texelFetch(uColours, at, 0).rgb);
}
`;

// The end of every shader: the rectangle's pixel, top row first.
const kShaderMain = `
void main() {
  ivec2 at = ivec2(gl_FragCoord.xy) - uOrigin;
  fragmentColour = vec4(Scaled(ivec2(at.x, uTarget.y - 1 - at.y)) / 255.0, 1.0);
}
`;

// The window's sharp scaling: the picture enlarged by the smallest whole
// number that reaches the rectangle (nearest), then sampled linearly at the
// centres of the rectangle's pixels, weights in 1/256 and each blend rounded
// down, across first. An output pixel inside one enlarged pixel is that
// pixel exactly; whole multiples are nearest neighbour.
const kSharpShader = `
// Along one axis, for output pixel i: the two source pixels it blends and
// the second's weight in 1/256, all in whole numbers.
ivec3 Tap(int i, int source, int target) {
  int f = target <= source ? 1 : (target + source - 1) / source;
  // u = (i + 0.5) * source * f / target - 0.5 = n / d
  int n = max(0, (2 * i + 1) * source * f - target);
  int d = 2 * target;
  int p = n / d;
  int q = min(p + 1, source * f - 1);
  int w = (512 * (n - p * d) + d) / (2 * d);
  int a = p / f, b = q / f;
  return a == b || w == 0 ? ivec3(a, a, 0) : ivec3(a, b, w);
}

vec3 Blend(vec3 a, vec3 b, int w) {
  return floor((a * float(256 - w) + b * float(w)) / 256.0);
}

vec3 Scaled(ivec2 pixel) {
  ivec3 across = Tap(pixel.x, uSource.x, uTarget.x);
  ivec3 down = Tap(pixel.y, uSource.y, uTarget.y);
  vec3 top = Blend(Texel(ivec2(across.x, down.x)), Texel(ivec2(across.y, down.x)), across.z);
  if (down.z == 0) return top;
  vec3 bottom = Blend(Texel(ivec2(across.x, down.y)), Texel(ivec2(across.y, down.y)), across.z);
  return Blend(top, bottom, down.z);
}
`;

const centred = (width, height, w, h) =>
  ({ x: Math.floor((width - w) / 2), y: Math.floor((height - h) / 2), w, h });

// The largest 4:3 rectangle, centred.
function fourByThree(width, height) {
  if (width * 3 > height * 4) return centred(width, height, Math.floor((height * 4 + 1) / 3), height);
  return centred(width, height, width, Math.floor((width * 3 + 2) / 4));
}

// Shapes this far (as a ratio's logarithm) from the best one reached count
// as equally good: the larger picture wins.
const kShapeTolerance = 0.05;

// The largest picture at whole-number factors across and down whose shape
// is within kShapeTolerance of the nearest to 4:3 those factors reach; on a
// canvas smaller than the picture, the sharp rectangle.
function wholeFactors(width, height, sourceWidth, sourceHeight) {
  const mostX = Math.floor(width / sourceWidth);
  const mostY = Math.floor(height / sourceHeight);
  if (mostX < 1 || mostY < 1) return fourByThree(width, height);
  const error = (fx, fy) => Math.abs(Math.log(3 * sourceWidth * fx / (4 * sourceHeight * fy)));
  let best = error(1, 1);
  for (let fx = 1; fx <= mostX; ++fx) {
    for (let fy = 1; fy <= mostY; ++fy) best = Math.min(best, error(fx, fy));
  }
  let w = 0, h = 0, chosen = 0;
  for (let fx = 1; fx <= mostX; ++fx) {
    for (let fy = 1; fy <= mostY; ++fy) {
      const e = error(fx, fy);
      if (e > best + kShapeTolerance) continue;
      const area = fx * sourceWidth * fy * sourceHeight;
      if (area > w * h || (area === w * h && e < chosen)) {
        w = fx * sourceWidth;
        h = fy * sourceHeight;
        chosen = e;
      }
    }
  }
  return centred(width, height, w, h);
}

const kScalings = {
  sharp: { rect: fourByThree, shader: kSharpShader },
  // Whole factors make the sharp shader's samples nearest neighbour.
  'pixel-perfect': { rect: wholeFactors, shader: kSharpShader },
};
