// The browser build under node against the native build: the same frames,
// and the same sound sample for sample.
'use strict';

const assert = require('node:assert');
const { test } = require('node:test');
const { kParts, webCheck, nativeCheck } = require('./machine');

test('every part shows the frames the native capture shows', async (t) => {
  for (const part of kParts) {
    await t.test(part, async () => {
      const web = await webCheck(part);
      assert.strictEqual(web.code, 0);
      assert.deepStrictEqual(web.lines, nativeCheck(part).lines);
    });
  }
});

test('the whole show plays the native samples, from another time of day', async () => {
  const chunks = [];
  const web = await webCheck('show', [23, 59, 58], (samples) => chunks.push(Buffer.from(samples)));
  const native = nativeCheck('show', '23:59:58', true);
  assert.deepStrictEqual(web.lines, native.lines);
  // The WAV is silent until the sound opens; from there it holds what the
  // sound kit made, to the run's length (cut or padded with silence within
  // a refresh).
  const samples = Buffer.concat(chunks);
  const first = samples.findIndex((b) => b !== samples[0]);
  assert.ok(first >= 0, 'the page made sound');
  const window = samples.subarray(first, first + 4096);
  const at = native.data.indexOf(window) - first;
  assert.ok(at >= 0, 'the page\'s sound is in the WAV');
  const lead = native.data.subarray(0, at);
  assert.ok(lead.every((b) => b === lead[0]), 'the WAV starts with silence');
  // A refresh of 16-bit stereo at 44100 Hz at most.
  const refresh = Math.ceil((44100 * 4) / 70);
  const common = Math.min(samples.length, native.data.length - at);
  assert.ok(samples.length - common < refresh, `${samples.length} bytes of sound, ${common} kept`);
  assert.ok(native.data.subarray(at, at + common).equals(samples.subarray(0, common)),
            'the WAV holds the page\'s samples');
  const tail = native.data.subarray(at + common);
  assert.ok(tail.every((b) => b === tail[0]) && tail.length < refresh,
            `${tail.length} bytes after the sound`);
});

test('an unknown part is refused', async () => {
  const web = await webCheck('nothing');
  assert.strictEqual(web.code, 2);
  assert.deepStrictEqual(web.lines, []);
});
