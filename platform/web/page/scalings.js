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

// Declarations every scaling's shader starts with, and the end of each
// (kGlsl: the shaders the window shares, made into this script by the
// build).
const kShaderCommon = `#version 300 es
${kGlsl.picture}`;
const kShaderMain = kGlsl.scaledMain;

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
  rasterLines: 400, fullPixelsPerLine: 3, gapsFrom: 2, gapsFull: 3,
  spot: 0.5, spotColumns: 720,
  lineDark: 0.24, lineBright: 0.42, pairDark: 0.30, pairBright: 0.46,
  glowLines: 5, glowColumns: 160, glowRows: 100,
  triads: 640, leastTriad: 4, aspect: 4 / 3,
};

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

const kCrtCommon = kGlsl.crtCommon;
const kCrtAcross = kCrtCommon + kGlsl.crtAcross;
const kCrtCells = kCrtCommon + kGlsl.crtCells;
const crtBlur = (from, step, radius, kernel) => `${kCrtCommon}
#define FROM ${from}
#define STEP ${step}
#define RADIUS ${radius}
#define KERNEL ${kernel}
${kGlsl.crtBlur}`;
const kCrtGlowAcross = crtBlur('uCells', 'ivec2(1, 0)', 'uAcrossRadius', 'uAcrossKernel');
const kCrtGlow = crtBlur('uGlowAcross', 'ivec2(0, 1)', 'uDownRadius', 'uDownKernel');
const kCrtShader = kCrtCommon + kGlsl.crtDown;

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
    const padded = new Float32Array(2 * kGlsl.crtMostRadius + 1);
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
