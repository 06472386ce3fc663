// A source row across the rectangle's width: each source pixel a box of
// light, blurred by the spot and taken over the output pixel's width.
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
