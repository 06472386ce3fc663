// Plays the machine's samples as they are posted: 8-bit unsigned or 16-bit
// signed little-endian, mono or stereo, at the stream's rate (stepped by
// `ratio` stream frames per output frame when the context runs at another).
// Reports to the page where the stream stands against the context's frames
// ("anchor": when playing starts or resumes, and every half second) and where
// it stopped each time it ran out of samples ("late"). Paused, it plays
// silence and keeps its place.
class MachineOutput extends AudioWorkletProcessor {
  constructor(options) {
    super();
    const o = options.processorOptions;
    this.channels = o.channels;
    this.bits = o.bits;
    this.ratio = o.ratio;
    this.chunks = [];  // [left, right] Float32Arrays
    this.read = 0;     // position in the first chunk, in stream frames
    this.consumed = 0; // stream frames of the chunks already dropped
    this.playing = false;
    this.stopped = false;
    this.sinceAnchor = 0;
    this.paused = false;
    this.port.onmessage = (e) => {
      if (e.data === 'stop') {
        this.stopped = true;
        this.chunks = [];
      } else if (e.data === 'pause') {
        this.paused = true;
        this.playing = false;
      } else if (e.data === 'resume') {
        this.paused = false;
      } else {
        this.chunks.push(this.decode(new Uint8Array(e.data)));
      }
    };
  }

  decode(bytes) {
    const frameBytes = this.channels * (this.bits / 8);
    const frames = Math.floor(bytes.length / frameBytes);
    const left = new Float32Array(frames);
    const right = this.channels === 2 ? new Float32Array(frames) : left;
    const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.length);
    for (let i = 0; i < frames; ++i) {
      for (let c = 0; c < this.channels; ++c) {
        const at = i * frameBytes + c * (this.bits / 8);
        const v = this.bits === 8 ? (bytes[at] - 128) / 128 : view.getInt16(at, true) / 32768;
        (c === 0 ? left : right)[i] = v;
      }
    }
    return [left, right];
  }

  anchor() {
    this.port.postMessage({ type: 'anchor', stream: this.consumed + this.read, frame: currentFrame });
    this.sinceAnchor = 0;
  }

  process(inputs, outputs) {
    if (this.stopped) return false;
    const [left, right] = outputs[0];
    const n = left.length;
    if (this.paused) {
      left.fill(0);
      if (right) right.fill(0);
      return true;
    }
    if (this.chunks.length > 0 && (!this.playing || this.sinceAnchor >= sampleRate / 2)) {
      this.playing = true;
      this.anchor();
    }
    for (let i = 0; i < n; ++i) {
      if (this.chunks.length === 0) {
        if (this.playing) {
          this.playing = false;
          this.port.postMessage({ type: 'late', stream: this.consumed + this.read });
        }
        left[i] = 0;
        if (right) right[i] = 0;
        continue;
      }
      const [l, r] = this.chunks[0];
      const at = Math.floor(this.read);
      left[i] = l[at];
      if (right) right[i] = r[at];
      this.read += this.ratio;
      while (this.chunks.length > 0 && this.read >= this.chunks[0][0].length) {
        this.read -= this.chunks[0][0].length;
        this.consumed += this.chunks[0][0].length;
        this.chunks.shift();
      }
    }
    this.sinceAnchor += n;
    return true;
  }
}

registerProcessor('machine-output', MachineOutput);
