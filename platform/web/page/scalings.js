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
//   passes(source, rect)  optional: pictures drawn first, in order, each
//       {name, shader, width, height}: its shader (kShaderCommon and its own
//       main(), writing fragmentColour for the texel at gl_FragCoord) fills a
//       float texture, a sampler2D of that name for the later passes and the
//       scaling's shader
//   uniforms(source, rect)  optional: more uniforms for every pass and the
//       shader, by name: ['1i', v], ['2i', x, y], ['1f', v] or ['1fv', array]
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

// The VGA monitor's look, as the native programs draw it (platform/image's
// crt_look): the same tiers, constants and arithmetic, in three steps, each
// a pass: the picture across in linear light at the rectangle's width, the
// glow's cells (their mean, then blurred across, then down), and the beams
// down with the glow and the grille, encoded.
const kCrt = {
  rasterLines: 400, fullPixelsPerLine: 3, gapsFrom: 2, gapsFull: 3, gamma: 2.2,
  spot: 0.5, spotColumns: 720,
  lineDark: 0.24, lineBright: 0.42, pairDark: 0.30, pairBright: 0.46,
  glowShare: 0.04, glowLines: 5, glowColumns: 160, glowRows: 100,
  triads: 640, leastTriad: 4, maskDepth: 0.4, aspect: 4 / 3,
};
// The glow kernels' longest radius the shaders take.
const kCrtMostRadius = 12;

// What the output size makes of the look, and its tables' sizes.
function crtLook(source, rect) {
  const c = kCrt;
  const scan = Math.max(1, Math.floor(c.rasterLines / source.height));
  const raster = source.height * scan;
  const beams = rect.h >= c.fullPixelsPerLine * raster ? raster : source.height;
  const t = Math.min(1, Math.max(0, (rect.h / beams - c.gapsFrom) / (c.gapsFull - c.gapsFrom)));
  const triad = Math.floor(rect.w / c.triads);
  const pixel = source.width / rect.w;
  const spot = c.spot * source.width / c.spotColumns;
  const sigma = Math.sqrt(spot * spot + pixel * pixel / 12);
  const reach = Math.ceil(3 * sigma);
  const cellX = Math.max(1, Math.floor(source.width / c.glowColumns));
  const cellY = Math.max(1, Math.floor(source.height / c.glowRows));
  const kernel = (s) => {
    const radius = Math.ceil(3 * s);
    const weights = [];
    for (let i = -radius; i <= radius; ++i) weights.push(Math.exp(-0.5 * i * i / (s * s)));
    const sum = weights.reduce((a, b) => a + b, 0);
    return weights.map((w) => w / sum);
  };
  const pairs = beams < raster;
  return {
    beams, strength: t * t * (3 - 2 * t), triad: triad >= c.leastTriad ? triad : 0,
    sigma, reach, taps: 2 * reach + 2,
    dark: pairs ? c.pairDark : c.lineDark, bright: pairs ? c.pairBright : c.lineBright,
    cellX, cellY,
    gridWidth: Math.ceil(source.width / cellX), gridHeight: Math.ceil(source.height / cellY),
    across: kernel(c.glowLines / c.rasterLines / c.aspect * source.width / cellX),
    down: kernel(c.glowLines / (cellY * scan)),
  };
}

const kCrtCommon = `
uniform int uBeams, uTriad, uReach, uTaps;
uniform float uStrength, uDark, uBright, uSpot;
uniform ivec2 uCell, uGrid;
uniform int uAcrossRadius, uDownRadius;
uniform float uAcrossKernel[${2 * kCrtMostRadius + 1}], uDownKernel[${2 * kCrtMostRadius + 1}];
const float kGamma = ${kCrt.gamma.toFixed(1)};
const float kGlowShare = ${kCrt.glowShare};
const float kMaskDepth = ${kCrt.maskDepth};

// The normal distribution's integral (erf as Abramowitz and Stegun's 7.1.26).
float Phi(float x) {
  float z = abs(x) / sqrt(2.0);
  float t = 1.0 / (1.0 + 0.3275911 * z);
  float e = 1.0 - t * (0.254829592 + t * (-0.284496736 + t * (1.421413741 +
                  t * (-1.453152027 + t * 1.061405429)))) * exp(-z * z);
  return 0.5 * (1.0 + (x < 0.0 ? -e : e));
}

vec3 Linear(vec3 c) { return pow(c / 255.0, vec3(kGamma)); }
`;

// A source row across the rectangle's width: each source pixel a box of
// light, blurred by the spot and taken over the output pixel's width.
const kCrtAcross = kCrtCommon + `
void main() {
  ivec2 at = ivec2(gl_FragCoord.xy);
  float x = (float(at.x) + 0.5) * float(uSource.x) / float(uTarget.x);
  int first = int(floor(x)) - uReach;
  vec3 sum = vec3(0.0);
  for (int j = 0; j < uTaps; ++j) {
    int i = first + j;
    if (i < 0 || i >= uSource.x) continue;
    float w = Phi((x - float(i)) / uSpot) - Phi((x - float(i) - 1.0) / uSpot);
    sum += w * Linear(Texel(ivec2(i, at.y)));
  }
  fragmentColour = vec4(sum, 1.0);
}
`;

// The glow's cells: the mean light of each, its share of the glow taken.
const kCrtCells = kCrtCommon + `
void main() {
  ivec2 cell = ivec2(gl_FragCoord.xy);
  vec3 sum = vec3(0.0);
  for (int y = cell.y * uCell.y; y < min(uSource.y, (cell.y + 1) * uCell.y); ++y)
    for (int x = cell.x * uCell.x; x < min(uSource.x, (cell.x + 1) * uCell.x); ++x)
      sum += Linear(Texel(ivec2(x, y)));
  fragmentColour = vec4(sum * kGlowShare / float(uCell.x * uCell.y), 1.0);
}
`;

// The cells blurred along one axis, zeros past the grid's edges.
const crtBlur = (from, step, radius, kernel) => kCrtCommon + `
uniform highp sampler2D ${from};
void main() {
  ivec2 cell = ivec2(gl_FragCoord.xy);
  vec3 sum = vec3(0.0);
  for (int k = -${radius}; k <= ${radius}; ++k) {
    ivec2 at = cell + k * ${step};
    if (at.x < 0 || at.y < 0 || at.x >= uGrid.x || at.y >= uGrid.y) continue;
    sum += ${kernel}[k + ${radius}] * texelFetch(${from}, at, 0).rgb;
  }
  fragmentColour = vec4(sum, 1.0);
}
`;
const kCrtGlowAcross = crtBlur('uCells', 'ivec2(1, 0)', 'uAcrossRadius', 'uAcrossKernel');
const kCrtGlow = crtBlur('uGlowAcross', 'ivec2(0, 1)', 'uDownRadius', 'uDownKernel');

// Down: the three beams nearest the pixel, each a blend of its height at
// black and at full brightness by its value, the glow, the grille.
const kCrtShader = kCrtCommon + `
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
`;

function crtPasses(source, rect) {
  const look = crtLook(source, rect);
  const grid = { width: look.gridWidth, height: look.gridHeight };
  return [
    { name: 'uAcross', shader: kCrtAcross, width: rect.w, height: source.height },
    { name: 'uCells', shader: kCrtCells, ...grid },
    { name: 'uGlowAcross', shader: kCrtGlowAcross, ...grid },
    { name: 'uGlow', shader: kCrtGlow, ...grid },
  ];
}

function crtUniforms(source, rect) {
  const look = crtLook(source, rect);
  const kernel = (weights) => {
    const padded = new Float32Array(2 * kCrtMostRadius + 1);
    padded.set(weights.slice(0, padded.length));
    return padded;
  };
  return {
    uBeams: ['1i', look.beams], uTriad: ['1i', look.triad], uReach: ['1i', look.reach],
    uTaps: ['1i', look.taps], uStrength: ['1f', look.strength], uDark: ['1f', look.dark],
    uBright: ['1f', look.bright], uSpot: ['1f', look.sigma],
    uCell: ['2i', look.cellX, look.cellY], uGrid: ['2i', look.gridWidth, look.gridHeight],
    uAcrossRadius: ['1i', (look.across.length - 1) / 2],
    uDownRadius: ['1i', (look.down.length - 1) / 2],
    uAcrossKernel: ['1fv', kernel(look.across)], uDownKernel: ['1fv', kernel(look.down)],
  };
}

const kScalings = {
  sharp: { rect: fourByThree, shader: kSharpShader },
  // Whole factors make the sharp shader's samples nearest neighbour.
  'pixel-perfect': { rect: wholeFactors, shader: kSharpShader },
  crt: { rect: fourByThree, shader: kCrtShader, passes: crtPasses, uniforms: crtUniforms },
};
