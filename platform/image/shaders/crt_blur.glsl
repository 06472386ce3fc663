// The cells blurred along one axis, zeros past the grid's edges: the host
// defines FROM (the sampler), STEP (an ivec2 along the axis), RADIUS and
// KERNEL (its uniforms).
uniform highp sampler2D FROM;
void main() {
  ivec2 cell = ivec2(gl_FragCoord.xy);
  vec3 sum = vec3(0.0);
  for (int k = -RADIUS; k <= RADIUS; ++k) {
    ivec2 at = cell + k * STEP;
    if (at.x < 0 || at.y < 0 || at.x >= uGrid.x || at.y >= uGrid.y) continue;
    sum += KERNEL[k + RADIUS] * texelFetch(FROM, at, 0).rgb;
  }
  fragmentColour = vec4(sum, 1.0);
}
