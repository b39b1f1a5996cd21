#version 330 core
// Spotlight overlay: the layer's dark colour everywhere except a soft transparent circle of radius
// lightSize around position. Both are in window pixels, as gl_FragCoord is.
in vec4 v_color;

uniform vec2 position;
uniform float lightSize;

out vec4 fragColor;

void main() {
  float distanceToLight = length(gl_FragCoord.xy - position);
  // Fully clear inside 70% of the radius, fading to the full shadow at the rim.
  float shade = smoothstep(lightSize * 0.7, max(lightSize, 1.0), distanceToLight);
  fragColor = vec4(v_color.rgb, v_color.a * shade);
}
