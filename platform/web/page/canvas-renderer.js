// Draws the picture on a 2D canvas, where the browser has no WebGL2: the
// picture enlarged by whole numbers (nearest), then filtered by the browser
// to the scaling's rectangle, the rest black. Every scaling's rectangle is
// drawn so.
'use strict';

class CanvasRenderer {
  constructor(canvas) {
    this.canvas = canvas;
    this.context = canvas.getContext('2d', { alpha: false });
    this.name = '2d';
    this.description = 'canvas 2d';
    this.picture = document.createElement('canvas');
    this.enlarged = document.createElement('canvas');
    this.colours = new Uint32Array(256);
    this.image = null;
  }

  // The picture's ImageData, made again when its size changes.
  imageOf(width, height) {
    if (!this.image || this.image.width !== width || this.image.height !== height) {
      this.image = new ImageData(width, height);
      this.picture.width = width;
      this.picture.height = height;
    }
    return this.image;
  }

  // indices: width x height bytes; palette: 256 RGBA colours.
  setIndexed(indices, palette, width, height) {
    const image = this.imageOf(width, height);
    this.colours.set(new Uint32Array(palette.buffer, palette.byteOffset, 256));
    const out = new Uint32Array(image.data.buffer);
    for (let i = 0; i < out.length; ++i) out[i] = this.colours[indices[i]];
    this.picture.getContext('2d').putImageData(image, 0, 0);
  }

  // rgba: width x height colours, of which rows first..last-1 changed.
  setColours(rgba, width, height, first, last) {
    const image = this.imageOf(width, height);
    image.data.set(rgba.subarray(first * width * 4, last * width * 4), first * width * 4);
    this.picture.getContext('2d').putImageData(image, 0, 0, 0, first, width, last - first);
  }

  draw(scaling) {
    const { width, height } = this.canvas;
    const source = this.picture;
    const rect = scaling.rect(width, height, source.width, source.height);
    const enlarged = this.enlarged;
    const fx = Math.max(1, Math.ceil(rect.w / source.width));
    const fy = Math.max(1, Math.ceil(rect.h / source.height));
    if (enlarged.width !== source.width * fx || enlarged.height !== source.height * fy) {
      enlarged.width = source.width * fx;
      enlarged.height = source.height * fy;
    }
    const big = enlarged.getContext('2d', { alpha: false });
    big.imageSmoothingEnabled = false;
    big.drawImage(source, 0, 0, enlarged.width, enlarged.height);
    const c = this.context;
    c.fillStyle = '#000';
    c.fillRect(0, 0, width, height);
    c.imageSmoothingEnabled = true;
    c.imageSmoothingQuality = 'low';
    c.drawImage(enlarged, rect.x, rect.y, rect.w, rect.h);
  }
}
