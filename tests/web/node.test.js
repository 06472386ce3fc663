// The browser build under node against the native build: the same frames,
// and the same sound sample for sample.
'use strict';

const assert = require('node:assert');
const crypto = require('node:crypto');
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
  const hash = crypto.createHash('sha256');
  let bytes = 0;
  const web = await webCheck('show', [23, 59, 58], (samples) => {
    hash.update(samples);
    bytes += samples.length;
  });
  const native = nativeCheck('show', '23:59:58', true);
  assert.deepStrictEqual(web.lines, native.lines);
  // The WAV is silent until the sound opens; from there it holds what the
  // sound kit made.
  assert.ok(bytes > 0 && bytes <= native.data.length, `${bytes} of ${native.data.length} bytes`);
  const lead = native.data.subarray(0, native.data.length - bytes);
  assert.ok(lead.every((b) => b === lead[0]), 'the WAV starts with silence');
  const nativeHash = crypto.createHash('sha256').update(native.data.subarray(lead.length));
  assert.strictEqual(hash.digest('hex'), nativeHash.digest('hex'));
});

test('an unknown part is refused', async () => {
  const web = await webCheck('nothing');
  assert.strictEqual(web.code, 2);
  assert.deepStrictEqual(web.lines, []);
});
