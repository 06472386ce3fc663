// The glow's cells: the mean light of each, its share of the glow taken.
void main() {
  ivec2 cell = ivec2(gl_FragCoord.xy);
  vec3 sum = vec3(0.0);
  for (int y = cell.y * uCell.y; y < min(uSource.y, (cell.y + 1) * uCell.y); ++y)
    for (int x = cell.x * uCell.x; x < min(uSource.x, (cell.x + 1) * uCell.x); ++x)
      sum += Linear(Texel(ivec2(x, y)));
  fragmentColour = vec4(sum * kGlowShare / float(uCell.x * uCell.y), 1.0);
}
