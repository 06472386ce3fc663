// Draws the picture with WebGL2: mode 13h's indices and its palette, or the
// text screen's colours, as integer textures; the scaling's fragment shader
// (scalings.js) fills the picture's rectangle, the rest of the canvas black.
'use strict';

const kFullScreenTriangle = `#version 300 es
void main() {
  gl_Position = vec4(vec2(gl_VertexID & 1, gl_VertexID >> 1) * 4.0 - 1.0, 0.0, 1.0);
}
`;

class WebGLRenderer {
  // A renderer on the canvas, or null where the browser has no WebGL2.
  static create(canvas) {
    const gl = canvas.getContext('webgl2', {
      alpha: false, antialias: false, depth: false, stencil: false, premultipliedAlpha: false,
    });
    return gl ? new WebGLRenderer(canvas, gl) : null;
  }

  constructor(canvas, gl) {
    this.canvas = canvas;
    this.gl = gl;
    this.name = 'webgl2';
    const info = gl.getExtension('WEBGL_debug_renderer_info');
    this.description = gl.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : gl.RENDERER);
    this.setUp();
    // A lost context comes back empty: everything is made again and the
    // screen draws the picture anew.
    canvas.addEventListener('webglcontextlost', (e) => e.preventDefault());
    canvas.addEventListener('webglcontextrestored', () => {
      this.setUp();
      if (this.onRestored) this.onRestored();
    });
  }

  setUp() {
    const gl = this.gl;
    this.programs = new Map();  // by shader source
    this.vertexShader = this.compile(gl.VERTEX_SHADER, kFullScreenTriangle);
    gl.pixelStorei(gl.UNPACK_ALIGNMENT, 1);
    // Each texture holds a picture from the start, so that every one the
    // shader names is complete.
    const texture = (format, type, bytes) => {
      const t = { id: gl.createTexture(), format, type, bytes, width: 0, height: 0 };
      gl.bindTexture(gl.TEXTURE_2D, t.id);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.NEAREST);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.NEAREST);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
      this.upload(t, 1, 1, new Uint8Array(bytes));
      return t;
    };
    this.indices = texture(gl.R8UI, gl.RED_INTEGER, 1);
    this.palette = texture(gl.RGBA8UI, gl.RGBA_INTEGER, 4);
    this.colours = texture(gl.RGBA8UI, gl.RGBA_INTEGER, 4);
    this.indexed = false;
    this.source = { width: 1, height: 1 };
  }

  compile(type, source) {
    const gl = this.gl;
    const shader = gl.createShader(type);
    gl.shaderSource(shader, source);
    gl.compileShader(shader);
    if (!gl.getShaderParameter(shader, gl.COMPILE_STATUS) && !gl.isContextLost()) {
      throw new Error(`shader: ${gl.getShaderInfoLog(shader)}`);
    }
    return shader;
  }

  // The program of a scaling's shader, linked once.
  program(shader) {
    let program = this.programs.get(shader);
    if (program) return program;
    const gl = this.gl;
    const linked = gl.createProgram();
    gl.attachShader(linked, this.vertexShader);
    gl.attachShader(linked, this.compile(gl.FRAGMENT_SHADER, kShaderCommon + shader + kShaderMain));
    gl.linkProgram(linked);
    if (!gl.getProgramParameter(linked, gl.LINK_STATUS) && !gl.isContextLost()) {
      throw new Error(`shader: ${gl.getProgramInfoLog(linked)}`);
    }
    const uniform = (name) => gl.getUniformLocation(linked, name);
    program = { linked, uniforms: {} };
    for (const name of ['uIndices', 'uPalette', 'uColours', 'uIndexed', 'uSource', 'uTarget',
      'uOrigin']) {
      program.uniforms[name] = uniform(name);
    }
    this.programs.set(shader, program);
    return program;
  }

  // Rows first..last-1 of a texture of width x height pixels; all of it
  // when its size changes.
  upload(texture, width, height, pixels, first = 0, last = height) {
    const gl = this.gl;
    gl.bindTexture(gl.TEXTURE_2D, texture.id);
    if (texture.width !== width || texture.height !== height) {
      gl.texImage2D(gl.TEXTURE_2D, 0, texture.format, width, height, 0, texture.type,
        gl.UNSIGNED_BYTE, pixels);
      texture.width = width;
      texture.height = height;
      return;
    }
    const row = width * texture.bytes;
    gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, first, width, last - first, texture.type,
      gl.UNSIGNED_BYTE, pixels.subarray(first * row, last * row));
  }

  // indices: width x height bytes; palette: 256 RGBA colours.
  setIndexed(indices, palette, width, height) {
    this.upload(this.indices, width, height, indices);
    this.upload(this.palette, 256, 1, palette);
    this.indexed = true;
    this.source = { width, height };
  }

  // rgba: width x height colours, of which rows first..last-1 changed.
  setColours(rgba, width, height, first, last) {
    this.upload(this.colours, width, height, rgba, first, last);
    this.indexed = false;
    this.source = { width, height };
  }

  // The picture on the whole canvas, in its scaling's rectangle.
  draw(scaling) {
    const gl = this.gl;
    const { width, height } = this.canvas;
    const rect = scaling.rect(width, height, this.source.width, this.source.height);
    gl.clearColor(0, 0, 0, 1);
    gl.clear(gl.COLOR_BUFFER_BIT);
    const { linked, uniforms } = this.program(scaling.shader);
    gl.useProgram(linked);
    const units = [[this.indices, 'uIndices'], [this.palette, 'uPalette'], [this.colours, 'uColours']];
    units.forEach(([texture, name], unit) => {
      gl.activeTexture(gl.TEXTURE0 + unit);
      gl.bindTexture(gl.TEXTURE_2D, texture.id);
      gl.uniform1i(uniforms[name], unit);
    });
    gl.uniform1i(uniforms.uIndexed, this.indexed ? 1 : 0);
    gl.uniform2i(uniforms.uSource, this.source.width, this.source.height);
    gl.uniform2i(uniforms.uTarget, rect.w, rect.h);
    // GL counts rows from the bottom.
    const bottom = height - rect.y - rect.h;
    gl.uniform2i(uniforms.uOrigin, rect.x, bottom);
    gl.viewport(rect.x, bottom, rect.w, rect.h);
    gl.drawArrays(gl.TRIANGLES, 0, 3);
  }
}
