#version 330 core
// Spotlight overlay: the colour layer's quad, passed through with its colour.
layout(location = 0) in vec4 a_position;
layout(location = 1) in vec4 a_color;

uniform mat4 u_MVPMatrix;

out vec4 v_color;

void main() {
  gl_Position = u_MVPMatrix * a_position;
  v_color = a_color;
}
