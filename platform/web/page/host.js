// Module.host for the real-time frontend: what the machine calls for its
// picture, sound, keys and waits (platform/web/src/host_calls.h).
//
//   waitFrame()              a promise of the next animation frame
//   sleep(ms)                a promise of a timer (0: the next task)
//   paused                   true while the page is paused
//   refreshed(n)             the machine's refresh n has begun (onRefresh(n)
//                            hears it)
//   nextKey()                -1, a Unicode character, or 0x10000 + a key below
//   presentIndexed(indices, palette, w, h)   a mode 13h picture: indices
//                            and 256 RGBA colours
//   present(rgba, w, h, first, last)   a picture of RGBA colours; rows
//                            first..last-1 changed
//   audioOpen(rate, channels, bits), audioWrite(bytes), audioClose()
//   audioHeard()             the stream frame heard now, -1 when none plays
//   audioDue()               the stream frames the output may have taken
//   finished()               the program has ended
//   checkLine(line)          when set, gets every frame's checksum line
'use strict';

// Keys without a character, in the machine's order (web::PageKey).
const kKeyBase = 0x10000;
const kSpecialKeys = ['Escape', 'Enter', 'Backspace', 'Tab', 'ArrowUp', 'ArrowDown', 'ArrowLeft',
  'ArrowRight', 'Home', 'End', 'PageUp', 'PageDown', 'Insert', 'Delete'];

// Yields to the event loop without a timer's minimum delay.
function nextTask() {
  return new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => resolve();
    channel.port2.postMessage(0);
  });
}

class BumpshowHost {
  // screen: a BumpshowScreen (screen.js); audio: a running AudioContext with the
  // worklet module loaded, or null for no sound; output: the node the
  // sound goes to.
  constructor(screen, audio, output, onFinished) {
    this.screen = screen;
    this.audio = audio;
    this.output = output;
    this.onFinished = onFinished;
    this.keys = [];
    this.node = null;
    this.pauses = new Set();  // why the page is paused: 'key', 'hidden'
    this.paused = false;
    this.onPause = null;
    // Figures ?stats shows and the tests read.
    this.refresh = -1;
    this.refreshes = 0;
    this.lateChunks = 0;
    this.refreshBusyMs = [];  // main-thread time of the program per wait
    this.resumedAt = null;
    this.shownBefore = screen.shown;
  }

  // Pictures drawn on the canvas in this run.
  get presented() { return this.screen.shown - this.shownBefore; }

  waitFrame() {
    this.noteBusy();
    return new Promise((resolve) => requestAnimationFrame(() => {
      this.resumedAt = performance.now();
      resolve();
    }));
  }

  sleep(ms) {
    this.noteBusy();
    const resumed = () => { this.resumedAt = performance.now(); };
    if (ms <= 0) return nextTask().then(resumed);
    return new Promise((resolve) => setTimeout(resolve, ms)).then(resumed);
  }

  noteBusy() {
    if (this.resumedAt !== null) this.refreshBusyMs.push(performance.now() - this.resumedAt);
    this.resumedAt = null;
  }

  refreshed(n) {
    this.refresh = n;
    ++this.refreshes;
    if (this.onRefresh) this.onRefresh(n);
  }

  // Pauses or resumes for a reason; the page stays paused while any holds.
  setPaused(reason, on) {
    if (on) this.pauses.add(reason);
    else this.pauses.delete(reason);
    const paused = this.pauses.size > 0;
    if (paused === this.paused) return;
    if (paused) {
      // The clock stops where the sound is heard now.
      this.heardAtPause = this.audioHeard();
      if (this.node) {
        this.node.port.postMessage('pause');
        this.anchor = { stream: Math.max(0, this.heardAtPause), frame: null };
      }
    } else if (this.node) {
      this.node.port.postMessage('resume');
    }
    this.paused = paused;
    if (this.onPause) this.onPause(paused);
  }

  // A keydown event: true when the page or the machine takes it. P and
  // Pause pause, as in the window; they never reach the machine.
  keyDown(event) {
    if (event.ctrlKey || event.metaKey || event.altKey) return false;
    if (event.key === 'Pause' || event.key === 'p' || event.key === 'P') {
      this.setPaused('key', !this.pauses.has('key'));
      return true;
    }
    const special = kSpecialKeys.indexOf(event.key);
    if (special >= 0) {
      this.keys.push(kKeyBase + special + 1);
      return true;
    }
    const chars = Array.from(event.key);
    if (chars.length !== 1) return false;
    this.keys.push(chars[0].codePointAt(0));
    return true;
  }

  quit() { this.keys.push(kKeyBase + 1); }

  nextKey() { return this.keys.length > 0 ? this.keys.shift() : -1; }

  presentIndexed(indices, palette, width, height) {
    this.screen.putIndexed(indices, palette, width, height);
  }

  present(rgba, width, height, first, last) { this.screen.put(rgba, width, height, first, last); }

  audioOpen(rate, channels, bits) {
    this.audioClose();
    if (!this.audio) return;
    this.node = new AudioWorkletNode(this.audio, 'machine-output', {
      numberOfInputs: 0,
      outputChannelCount: [2],
      processorOptions: { channels, bits, ratio: rate / this.audio.sampleRate },
    });
    this.rate = rate;
    this.ratio = rate / this.audio.sampleRate;
    this.frameBytes = channels * bits / 8;
    this.written = 0;
    this.openedAt = performance.now();
    this.anchor = null;
    this.node.port.onmessage = (e) => {
      if (this.paused) return;
      if (e.data.type === 'anchor') this.anchor = e.data;
      if (e.data.type === 'late') {
        // Stopped there until the next anchor.
        this.anchor = { stream: e.data.stream, frame: null };
        ++this.lateChunks;
      }
    };
    this.node.connect(this.output);
  }

  audioWrite(bytes) {
    if (!this.node) return;
    this.written += bytes.length / this.frameBytes;
    this.node.port.postMessage(bytes.buffer, [bytes.buffer]);
  }

  audioClose() {
    if (!this.node) return;
    this.node.port.postMessage('stop');
    this.node.disconnect();
    this.node = null;
  }

  audioHeard() {
    if (!this.node || this.audio.state !== 'running') return -1;
    if (this.paused) return this.heardAtPause;
    if (!this.anchor) return 0;
    if (this.anchor.frame === null) return this.anchor.stream;
    // The context's time at the speaker now, and from it the stream's frame.
    const stamp = this.audio.getOutputTimestamp();
    const seconds = stamp.performanceTime > 0
      ? stamp.contextTime + (performance.now() - stamp.performanceTime) / 1000
      : this.audio.currentTime;
    const heard = this.anchor.stream + (seconds * this.audio.sampleRate - this.anchor.frame) * this.ratio;
    if (heard >= this.written) {
      // Run dry: stopped there until the worklet anchors again, whatever
      // is written meanwhile.
      this.anchor = { stream: this.written, frame: null };
      return this.written;
    }
    return Math.max(0, heard);
  }

  // The stream frames the worklet may have taken by now: those heard and
  // those on their way to the speaker; before it first reported, every frame
  // since the open.
  audioDue() {
    if (!this.node) return 0;
    if (!this.anchor) return (performance.now() - this.openedAt) / 1000 * this.rate;
    const latency = (this.audio.baseLatency || 0) + (this.audio.outputLatency || 0);
    return Math.max(0, this.audioHeard()) + latency * this.rate;
  }

  finished() {
    this.audioClose();
    this.pauses.clear();
    this.paused = false;
    if (this.onFinished) this.onFinished();
  }

  // Main-thread time per wait in milliseconds: mean, 95th percentile, max.
  busyFigures() {
    const t = this.refreshBusyMs.slice().sort((a, b) => a - b);
    if (t.length === 0) return null;
    const mean = t.reduce((a, b) => a + b, 0) / t.length;
    return { waits: t.length, mean, p95: t[Math.floor(t.length * 0.95)], max: t[t.length - 1] };
  }
}
