// Draws the picture with WebGL2: mode 13h's indices and its palette, or the
// text screen's colours, as integer textures; the scaling's fragment shader
// (scalings.js) fills the picture's rectangle, the rest of the canvas black,
// after the scaling's passes have filled float textures it reads. A browser
// that cannot draw into float textures draws such a scaling sharp.
'use strict';

const kFullScreenTriangle = `#version 300 es
${kGlsl.fullScreenTriangle}`;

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
    this.floatTargets = gl.getExtension('EXT_color_buffer_float') !== null;
    this.targets = new Map();  // a pass's float texture and framebuffer, by name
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

  // The program of a scaling's shader (or a pass's, which has its own
  // main()), linked once.
  program(shader, pass = false) {
    let program = this.programs.get(shader);
    if (program) return program;
    const gl = this.gl;
    const linked = gl.createProgram();
    gl.attachShader(linked, this.vertexShader);
    gl.attachShader(linked, this.compile(gl.FRAGMENT_SHADER,
      kShaderCommon + shader + (pass ? '' : kShaderMain)));
    gl.linkProgram(linked);
    if (!gl.getProgramParameter(linked, gl.LINK_STATUS) && !gl.isContextLost()) {
      throw new Error(`shader: ${gl.getProgramInfoLog(linked)}`);
    }
    const uniform = (name) => gl.getUniformLocation(linked, name);
    program = { linked, uniforms: {}, uniform };
    for (const name of ['uIndices', 'uPalette', 'uColours', 'uIndexed', 'uSource', 'uTarget',
      'uOrigin']) {
      program.uniforms[name] = uniform(name);
    }
    this.programs.set(shader, program);
    return program;
  }

  // The float texture a pass draws into, of its size, and its framebuffer.
  target(name, width, height) {
    const gl = this.gl;
    let target = this.targets.get(name);
    if (target && target.width === width && target.height === height) return target;
    if (target) {
      gl.deleteTexture(target.texture);
      gl.deleteFramebuffer(target.framebuffer);
    }
    target = { width, height, texture: gl.createTexture(), framebuffer: gl.createFramebuffer() };
    gl.bindTexture(gl.TEXTURE_2D, target.texture);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.NEAREST);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.NEAREST);
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA32F, width, height, 0, gl.RGBA, gl.FLOAT, null);
    gl.bindFramebuffer(gl.FRAMEBUFFER, target.framebuffer);
    gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, target.texture, 0);
    gl.bindFramebuffer(gl.FRAMEBUFFER, null);
    this.targets.set(name, target);
    return target;
  }

  // Uses a program with the picture's textures, the passes drawn so far and
  // the uniforms every shader shares and the scaling's own.
  use(program, rect, origin, passes, extra) {
    const gl = this.gl;
    const { linked, uniforms, uniform } = program;
    gl.useProgram(linked);
    const units = [[this.indices.id, 'uIndices'], [this.palette.id, 'uPalette'],
      [this.colours.id, 'uColours'], ...passes.map((p) => [this.targets.get(p.name).texture, p.name])];
    units.forEach(([texture, name], unit) => {
      gl.activeTexture(gl.TEXTURE0 + unit);
      gl.bindTexture(gl.TEXTURE_2D, texture);
      gl.uniform1i(uniforms[name] === undefined ? uniform(name) : uniforms[name], unit);
    });
    gl.uniform1i(uniforms.uIndexed, this.indexed ? 1 : 0);
    gl.uniform2i(uniforms.uSource, this.source.width, this.source.height);
    gl.uniform2i(uniforms.uTarget, rect.w, rect.h);
    gl.uniform2i(uniforms.uOrigin, origin.x, origin.y);
    for (const [name, [kind, ...values]] of Object.entries(extra)) {
      gl[`uniform${kind}`](uniform(name), ...values);
    }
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
    if (scaling.passes && !this.floatTargets) scaling = kScalings.sharp;
    const { width, height } = this.canvas;
    const rect = scaling.rect(width, height, this.source.width, this.source.height);
    const passes = scaling.passes ? scaling.passes(this.source, rect) : [];
    const extra = scaling.uniforms ? scaling.uniforms(this.source, rect) : {};
    passes.forEach((pass, i) => {
      const target = this.target(pass.name, pass.width, pass.height);
      gl.bindFramebuffer(gl.FRAMEBUFFER, target.framebuffer);
      gl.viewport(0, 0, pass.width, pass.height);
      this.use(this.program(pass.shader, true), rect, { x: 0, y: 0 }, passes.slice(0, i), extra);
      gl.drawArrays(gl.TRIANGLES, 0, 3);
    });
    gl.bindFramebuffer(gl.FRAMEBUFFER, null);
    gl.viewport(0, 0, width, height);
    gl.clearColor(0, 0, 0, 1);
    gl.clear(gl.COLOR_BUFFER_BIT);
    // GL counts rows from the bottom.
    const bottom = height - rect.y - rect.h;
    this.use(this.program(scaling.shader), rect, { x: rect.x, y: bottom }, passes, extra);
    gl.viewport(rect.x, bottom, rect.w, rect.h);
    gl.drawArrays(gl.TRIANGLES, 0, 3);
  }
}
