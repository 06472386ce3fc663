// The canvas and the newest picture, drawn at the next animation frame at
// the canvas's size in device pixels, with WebGL2 (webgl-renderer.js) or,
// without it, the 2D canvas (canvas-renderer.js). One for the page,
// whatever the number of plays.
'use strict';

class BumpshowScreen {
  // scaling: a name in kScalings; renderer: 'webgl2' (the 2D canvas where
  // it fails) or '2d'.
  constructor(canvas, { scaling = 'sharp', renderer = 'webgl2' } = {}) {
    this.canvas = canvas;
    this.scaling = kScalings[scaling];
    this.renderer = (renderer === 'webgl2' && WebGLRenderer.create(canvas)) ||
      new CanvasRenderer(canvas);
    this.renderer.onRestored = () => this.redraw();
    this.picture = null;  // {width, height} of the newest picture
    this.drawPending = false;
    this.shown = 0;  // pictures drawn on the canvas
    this.deviceSize = null;
    // The canvas's size in device pixels: exactly where the browser tells
    // it, unless that disagrees with the ratio of device pixels (as under
    // emulation, which reports CSS pixels there).
    new ResizeObserver((entries) => {
      const entry = entries[entries.length - 1];
      const box = entry.contentBoxSize[0];
      const device = entry.devicePixelContentBoxSize && entry.devicePixelContentBoxSize[0];
      const scale = window.devicePixelRatio || 1;
      const size = { width: Math.round(box.inlineSize * scale),
        height: Math.round(box.blockSize * scale) };
      if (device && Math.abs(device.inlineSize - size.width) <= 1 &&
          Math.abs(device.blockSize - size.height) <= 1) {
        size.width = device.inlineSize;
        size.height = device.blockSize;
      }
      this.deviceSize = size;
      this.redraw();
    }).observe(canvas, { box: 'device-pixel-content-box' });
  }

  // A mode 13h picture: width x height palette indices and 256 RGBA colours.
  putIndexed(indices, palette, width, height) {
    this.renderer.setIndexed(indices, palette, width, height);
    this.picture = { width, height };
    this.scheduleDraw();
  }

  // A picture of width x height RGBA colours; rows first..last-1 changed
  // since the last one of that size.
  put(rgba, width, height, first, last) {
    if (!this.picture || this.picture.width !== width || this.picture.height !== height) {
      first = 0;
      last = height;
    }
    this.renderer.setColours(rgba, width, height, first, last);
    this.picture = { width, height };
    this.scheduleDraw();
  }

  // Draws the picture with another scaling of kScalings from now on.
  setScaling(name) {
    this.scaling = kScalings[name];
    this.redraw();
  }

  scheduleDraw() {
    if (this.drawPending) return;
    this.drawPending = true;
    requestAnimationFrame(() => {
      this.drawPending = false;
      this.redraw();
      ++this.shown;
    });
  }

  redraw() {
    if (!this.picture || !this.deviceSize) return;
    const { width, height } = this.deviceSize;
    if (this.canvas.width !== width || this.canvas.height !== height) {
      this.canvas.width = width;
      this.canvas.height = height;
    }
    this.renderer.draw(this.scaling);
  }
}
