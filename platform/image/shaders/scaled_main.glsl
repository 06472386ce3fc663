// The end of a scaling's shader: the rectangle's pixel, top row first.
void main() {
  ivec2 at = ivec2(gl_FragCoord.xy) - uOrigin;
  fragmentColour = vec4(Scaled(ivec2(at.x, uTarget.y - 1 - at.y)) / 255.0, 1.0);
}
