// Declarations every fragment shader starts with (after its #version).
// Texel reads the picture as the machine left it: 8-bit indices and a
// palette in mode 13h, colours in text mode.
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
