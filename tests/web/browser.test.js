// The page in Debian's chromium, headless, as a visitor meets it: loading,
// failures, keys, the parts list, offline play, and the machine's pace
// against the sound heard; the check page against the native capture.
'use strict';

const assert = require('node:assert');
const { execFileSync } = require('node:child_process');
const crypto = require('node:crypto');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { after, before, test } = require('node:test');
const puppeteer = require('puppeteer-core');
const { site, runDir, nativeCheck, nativeComplaint, kGpuFlags } = require('./machine');
const { serveFolder } = require('./serve');

const serve = (prefix) => serveFolder(site, prefix);

function findChromium() {
  for (const name of ['/usr/bin/chromium', 'chromium', 'chromium-browser']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch (e) { /* next */ }
  }
  throw new Error('chromium is not installed');
}

let server, browser, profile;

before(async () => {
  server = await serve('/some/folder/');
  profile = fs.mkdtempSync(path.join(os.tmpdir(), 'bumpshow-chromium-'));
  // WebGL2 and the compositor on SwiftShader's GPU in software: a page on a
  // GPU, without reading WebGL's pictures back for a software compositor.
  const args = ['--headless', ...kGpuFlags, '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  browser = await puppeteer.launch({ executablePath: findChromium(), headless: true, args });
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
  if (profile) fs.rmSync(profile, { recursive: true, force: true });
});

// A page of its own (a fresh profile for each, so that no worker or cache
// of another test serves it).
async function open(query, { base = server.base, width = 1000, height = 900 } = {}) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  if (process.env.PAGE_DEBUG) {
    page.on('console', (m) => console.log('console:', m.text()));
    page.on('response', (r) => console.log('response:', r.status(), r.url()));
  }
  await page.setViewport({ width, height });
  await page.goto(base + query);
  page.done = async () => {
    assert.deepStrictEqual(errors, []);
    await context.close();
  };
  return { page, errors };
}

const state = (page, states, timeout = 60000) => page.waitForFunction(
  (s) => s.includes(window.bumpshow.state), { timeout }, states);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const text = (page, selector) => page.$eval(selector, (e) => e.textContent);
const visible = (page, selector) => page.$eval(selector, (e) => e.offsetParent !== null);
// The checksums of the frames the page reported (host.lines with ?stats).
const sums = (lines) => lines.filter((l) => l !== 'done').map((l) => l.split('\t')[3]);

test('the check page writes the native checksum lines', async (t) => {
  for (const [part, time] of [['spiral', null], ['splats', '08:30:15'], ['credits', null]]) {
    await t.test(part, async () => {
      const { page } = await open(`?check=${part}` + (time ? `&time=${time}` : ''));
      await state(page, ['done', 'failed'], 120000);
      const lines = (await text(page, '#checks')).split('\n').filter((l) => l);
      assert.deepStrictEqual(lines, nativeCheck(part, time || '12:00:00').lines);
      await page.done();
    });
  }
});

test('a query the native programs refuse is refused with their words', async (t) => {
  const cases = [
    ['?check=show&time=25:61:00', '#checks', 'capture', ['--time', '25:61:00', 'default.mod']],
    ['?only=nothing', '#failed-text', 'window', ['--only', 'nothing', 'default.mod']],
    ['?from=Plasma', '#failed-text', 'window', ['--from', 'Plasma', 'default.mod']],
    ['?pacing=fast', '#failed-text', 'window', ['--pacing', 'fast', 'default.mod']],
  ];
  for (const [query, where, program, args] of cases) {
    await t.test(query, async () => {
      const native = nativeComplaint(program, args);
      assert.strictEqual(native.code, 2);
      const { page } = await open(query);
      await state(page, ['failed']);
      // The words after the option's name are the same.
      const said = (await text(page, where)).trim().replace(/^error: /, '');
      assert.ok(said.endsWith(native.line.slice(native.line.lastIndexOf(': ') + 2)),
        `${said} | ${native.line}`);
      if (program === 'window') assert.strictEqual(said, native.line);
      assert.strictEqual(await visible(page, '#start'), false);
      await page.done();
    });
  }
});

test('a click plays the show with sound; Esc ends it on the exit screen', async (t) => {
  const { page } = await open('');
  await state(page, ['ready']);
  await page.click('#start');
  await page.waitForFunction(() => window.bumpshow.host && window.bumpshow.host.presented > 20,
    { timeout: 60000 });
  const look = () => page.evaluate(() => ({
    presented: bumpshow.host.presented,
    audio: bumpshow.host.audio.state,
    heard: bumpshow.host.audioHeard(),
    width: bumpshow.screen.picture.width,
  }));
  const first = await look();
  await sleep(2000);
  const later = await look();
  assert.strictEqual(first.audio, 'running');
  assert.ok(later.presented > first.presented + 30, JSON.stringify([first, later]));
  assert.ok(later.heard > first.heard + 44100, 'the sound plays on');
  assert.strictEqual(later.width, 320, 'mode 13h');
  assert.strictEqual(await page.evaluate(() => bumpshow.screen.renderer.name), 'webgl2');

  await page.keyboard.press('Escape');
  await state(page, ['ended'], 10000);
  const end = await page.evaluate(() => ({
    width: bumpshow.screen.picture.width,
    playing: bumpshow.host.node !== null,
    start: document.getElementById('start').offsetParent !== null,
    status: document.getElementById('status').textContent,
    late: bumpshow.host.lateChunks,
  }));
  assert.strictEqual(end.width, 720, 'the text screen');
  assert.strictEqual(end.playing, false, 'the music stopped');
  assert.ok(end.start);
  assert.strictEqual(end.status, 'The show has ended', 'no figures without ?stats');
  assert.strictEqual(end.late, 0, 'the sound never ran dry');
  await page.done();
});

test('Esc ends the show during a hold of the credits screen', async () => {
  const { page } = await open('?only=credits');
  await state(page, ['ready']);
  await page.click('#start');
  await page.waitForFunction(() => window.bumpshow.screen.picture &&
    window.bumpshow.screen.picture.width === 720, { timeout: 60000 });
  await sleep(1000);
  const pressed = Date.now();
  await page.keyboard.press('Escape');
  // The screen's holds last about 8 s more.
  await state(page, ['ended'], 10000);
  assert.ok(Date.now() - pressed < 3000, `ended ${Date.now() - pressed} ms after Esc`);
  await page.done();
});

test('on a slow line the bar moves and the start button waits for the program', async () => {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.emulateNetworkConditions({ download: 200 * 1024, upload: 100 * 1024, latency: 40 });
  await page.goto(server.base);
  const seen = [];
  for (;;) {
    const now = await page.evaluate(() => ({
      state: window.bumpshow.state,
      start: document.getElementById('start').offsetParent !== null,
      bar: document.getElementById('progress').value,
    }));
    seen.push(now);
    if (now.state !== 'loading') break;
    await sleep(100);
  }
  const loading = seen.slice(0, -1);
  assert.strictEqual(seen[seen.length - 1].state, 'ready');
  assert.ok(loading.every((s) => !s.start), 'no start button while loading');
  const bars = [...new Set(loading.map((s) => s.bar))];
  assert.ok(bars.length >= 5, `the bar moved through ${bars.join(', ')}`);
  assert.ok(bars.every((b, i) => i === 0 || b > bars[i - 1]), 'the bar only grows');
  assert.ok(await visible(page, '#start'));
  await context.close();
});

test('opened as a file, the page says to serve it', async () => {
  const { page } = await open('', { base: `file://${site}/index.html` });
  await state(page, ['failed']);
  assert.match(await text(page, '#failed-title'), /web server/);
  assert.match(await text(page, '#failed-text'), /scripts\/web/);
  assert.ok(await visible(page, '#failed'));
  assert.strictEqual(await visible(page, '#failed-choices'), false);
  await page.done();
});

test('a module that cannot play offers the default or another file', async () => {
  const { page } = await open('');
  const printed = [];
  page.on('console', (m) => printed.push(m.text()));
  await state(page, ['ready']);
  const drop = (bytes, name) => page.evaluate((data, n) => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([new Uint8Array(data)], n));
    document.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true }));
  }, [...bytes], name);
  const junk = crypto.randomBytes(1024);

  await drop(junk, 'junk.mod');
  await page.waitForFunction(() => document.getElementById('module-name').textContent.includes('junk.mod'));
  await page.click('#start');
  await page.waitForSelector('#failed-choices', { visible: true, timeout: 30000 });
  const kit = printed.find((line) => line.startsWith('MIDAS Error: ')).slice('MIDAS Error: '.length);
  assert.match(await text(page, '#failed-text'), /junk\.mod is not a module the show can play/);
  assert.ok((await text(page, '#failed-text')).includes(kit));
  assert.strictEqual(await visible(page, '#start'), false, 'the bad file is not offered again');

  await page.click('#play-default');
  await state(page, ['playing']);
  assert.match(await text(page, '#status'), /default\.mod/);
  await page.keyboard.press('Escape');
  await state(page, ['ended'], 10000);

  // The same good file chosen twice plays each time; chosen files are freed.
  await drop(junk, 'junk.mod');
  await page.click('#start');
  await page.waitForSelector('#failed-choices', { visible: true, timeout: 30000 });
  const good = path.join(runDir, 'default.mod');
  for (const button of ['#choose-another', '#choose']) {
    const [chooser] = await Promise.all([page.waitForFileChooser(), page.click(button)]);
    await chooser.accept([good]);
    await page.waitForSelector('#start', { visible: true });
    await page.click('#start');
    await page.waitForFunction(() => window.bumpshow.state === 'playing' &&
      window.bumpshow.host && window.bumpshow.host.presented > 5, { timeout: 30000 });
    assert.match(await text(page, '#status'), /Playing default\.mod/);
    await page.keyboard.press('Escape');
    await state(page, ['ended'], 10000);
  }
  const uploads = await page.evaluate(async () => (await window.bumpshow.machine).FS.readdir('/upload'));
  assert.strictEqual(uploads.filter((f) => f !== '.' && f !== '..').length, 1, uploads.join(' '));
  await page.done();
});

// Plays ?only=plasma with its frame lines, pausing with P at pauseAt frames
// for two seconds when given.
async function playPlasma(pauseAt) {
  const { page } = await open('?only=plasma&stats');
  await state(page, ['ready']);
  await page.click('#start');
  let during = null;
  if (pauseAt) {
    await page.waitForFunction((n) => window.bumpshow.host && window.bumpshow.host.lines &&
      window.bumpshow.host.lines.length >= n, {}, pauseAt);
    await page.keyboard.press('p');
    const look = () => page.evaluate(() => ({
      lines: window.bumpshow.host.lines.length,
      heard: window.bumpshow.host.audioHeard(),
      button: document.getElementById('pause').textContent,
    }));
    await sleep(100);
    const first = await look();
    await sleep(2000);
    during = [first, await look()];
    await page.keyboard.press('P');
  }
  await state(page, ['ended'], 60000);
  const lines = await page.evaluate(() => window.bumpshow.host.lines);
  await page.done();
  return { lines, during };
}

test('P pauses the clock and the music; P again goes on exactly', async () => {
  const plain = await playPlasma(null);
  const paused = await playPlasma(60);
  const [first, later] = paused.during;
  assert.strictEqual(later.lines, first.lines, 'no frame while paused');
  assert.strictEqual(later.heard, first.heard, 'no sound while paused');
  assert.strictEqual(first.button, 'Resume');
  assert.ok(plain.lines.length > 200, `${plain.lines.length} frames`);
  assert.deepStrictEqual(sums(paused.lines), sums(plain.lines));
  // The machine's clock stands still through the pause of more than two
  // seconds: the frame after it comes about a frame after the one before.
  // (Measured across the pause alone, not over two whole runs, whose frames
  // a busy machine makes late, each late frame for good.)
  const ms = (line) => Number(line.split('\t')[1]);
  const across = ms(paused.lines[first.lines]) - ms(paused.lines[first.lines - 1]);
  assert.ok(across < 1000, `${across} ms of the machine's time across the pause`);
});

test('a part of the list starts the show there, as native --from does', async () => {
  const { page } = await open('?stats');
  await state(page, ['ready']);
  const items = await page.$$eval('#parts li', (list) => list.map((li) => li.textContent));
  assert.strictEqual(items.length, 9);
  assert.match(items[6], /^Sine plasma 4\.3 s$/);
  await page.click('#parts button[data-part="plasma"]');
  await page.waitForFunction(() => window.bumpshow.host && window.bumpshow.host.lines.length >= 3);
  const lines = await page.evaluate(() => window.bumpshow.host.lines);
  const native = nativeCheck('plasma', '12:00:00', false, true).lines;
  assert.strictEqual(sums(lines)[0], sums(native)[0]);
  assert.ok(native.length > nativeCheck('plasma').lines.length, 'native --from plays on');
  await page.keyboard.press('Escape');
  await state(page, ['ended'], 10000);
  await page.done();
});

test('once visited, the page is installable and plays with the network off', async (t) => {
  const own = await serve('/offline/');
  const { page } = await open('', { base: own.base });
  await state(page, ['ready']);
  await page.evaluate(() => navigator.serviceWorker.ready);
  // What a first visit fetches, as gzip.
  const fetched = [...new Set(own.log)];
  const gzip = fetched.reduce((sum, name) => sum + fs.statSync(path.join(site, name + '.gz')).size, 0);
  t.diagnostic(`first visit: ${fetched.length} files, ${gzip} bytes as gzip`);
  assert.ok(gzip <= 600000, `${gzip} bytes`);
  assert.ok(fetched.includes('bumpshow.wasm') && fetched.includes('sw.js'), fetched.join(' '));
  // The browser would install the page as an app (but for the test's private
  // window).
  const client = await page.createCDPSession();
  const { installabilityErrors } = await client.send('Page.getInstallabilityErrors');
  assert.deepStrictEqual(installabilityErrors.map((e) => e.errorId).filter((e) => e !== 'in-incognito'), []);
  // The network goes away: the listener and every connection, including the
  // idle ones the browser keeps, which close() alone would wait for.
  const closed = new Promise((resolve) => own.close(resolve));
  own.closeAllConnections();
  await closed;
  await page.reload();
  await state(page, ['ready']);
  await page.click('#start');
  await page.waitForFunction(() => window.bumpshow.host && window.bumpshow.host.presented > 30,
    { timeout: 30000 });
  await page.done();
});

test('Tab reaches every control in order, with a visible focus', async () => {
  const { page } = await open('');
  await state(page, ['ready']);
  const order = [];
  for (let i = 0; i < 16; ++i) {
    await page.keyboard.press('Tab');
    order.push(await page.evaluate(() => {
      const e = document.activeElement;
      return { id: e.id || e.dataset.part || e.getAttribute('href'), outline: getComputedStyle(e).outlineStyle };
    }));
  }
  assert.deepStrictEqual(order.map((o) => o.id), ['start', 'mute', 'volume', 'fullscreen', 'choose',
    'spiral', 'light', 'discs', 'object', 'orbit', 'splats', 'plasma', 'cloud', 'credits',
    'https://lib.openmpt.org/libopenmpt/', 'LICENSE.txt']);
  assert.ok(order.every((o) => o.outline === 'solid'), JSON.stringify(order));
  await page.done();
});

test('three plays leave one resize listener', async () => {
  const { page } = await open('');
  await state(page, ['ready']);
  for (let i = 0; i < 3; ++i) {
    await page.click('#start');
    await page.waitForFunction(() => window.bumpshow.state === 'playing' &&
      window.bumpshow.host && window.bumpshow.host.presented > 5, { timeout: 30000 });
    await page.keyboard.press('Escape');
    await state(page, ['ended', 'ready'], 10000);
    await page.waitForSelector('#start', { visible: true });
  }
  const client = await page.createCDPSession();
  const { result } = await client.send('Runtime.evaluate', { expression: 'window' });
  const { listeners } = await client.send('DOMDebugger.getEventListeners', { objectId: result.objectId });
  assert.strictEqual(listeners.filter((l) => l.type === 'resize').length, 1);
  await page.done();
});

// Refreshes a second of sound heard, and animation frames a second, over
// two seconds of play.
async function pace(query) {
  const { page } = await open(query);
  await state(page, ['ready']);
  await page.click('#start');
  await page.waitForFunction(() => window.bumpshow.host && window.bumpshow.host.audioHeard() > 44100,
    { timeout: 30000 });
  const figures = await page.evaluate(() => new Promise((resolve) => {
    const host = window.bumpshow.host;
    let frames = 0;
    let counting = true;
    const count = () => {
      ++frames;
      if (counting) requestAnimationFrame(count);
    };
    const start = { refreshes: host.refreshes, heard: host.audioHeard(), at: performance.now() };
    requestAnimationFrame(count);
    setTimeout(() => {
      counting = false;
      const seconds = (host.audioHeard() - start.heard) / 44100;
      resolve({ refreshes: (host.refreshes - start.refreshes) / seconds,
        frames: frames / ((performance.now() - start.at) / 1000), seconds });
    }, 2000);
  }));
  await page.keyboard.press('Escape');
  await state(page, ['ended'], 10000);
  await page.done();
  return figures;
}

test('the machine refreshes at 70 Hz of the sound heard, not at the animation frames', async (t) => {
  const clock = await pace('');
  const display = await pace('?pacing=display');
  t.diagnostic(`audio clock: ${JSON.stringify(clock)}; display: ${JSON.stringify(display)}`);
  assert.ok(clock.seconds > 1.5);
  assert.ok(Math.abs(clock.refreshes - 70) < 2, `${clock.refreshes} refreshes a second`);
  // With display pacing every refresh waits for an animation frame.
  assert.ok(display.refreshes < display.frames + 1,
    `${display.refreshes} refreshes, ${display.frames} animation frames a second`);
});

test('WebGL2 draws the pixels of the 2D canvas, sharp and pixel-perfect', async (t) => {
  const { page } = await open('');
  await state(page, ['ready']);
  // Scaling, picture, the canvas's CSS size, device pixels a CSS pixel.
  const cases = [
    ['sharp', 'mode 13h', 998, 748, 1],
    ['sharp', 'mode 13h', 1440, 1080, 1],
    ['sharp', 'text', 388, 291, 3],
    ['sharp', 'mode 13h', 300, 225, 1],
    ['pixel-perfect', 'mode 13h', 1000, 750, 1],
    ['pixel-perfect', 'text', 1440, 1080, 1],
    ['pixel-perfect', 'mode 13h', 520, 390, 2],
  ];
  for (const [scaling, picture, width, height, scale] of cases) {
    await t.test(`${scaling}, ${picture}, ${width}x${height} at ${scale}x`, async () => {
      await page.setViewport({ width: 1500, height: 1100, deviceScaleFactor: scale });
      const figures = await page.evaluate(async (scaling, text, width, height) => {
        // The same picture of random pixels on a screen of each renderer.
        const w = text ? 720 : 320, h = text ? 400 : 200;
        let seed = 1;
        const random = () => (seed = (seed * 1103515245 + 12345) >>> 0) >>> 24;
        const colours = (n) => Uint8Array.from({ length: n * 4 }, (_, i) => (i % 4 === 3 ? 255 : random()));
        const indices = Uint8Array.from({ length: w * h }, random);
        const palette = colours(256);
        const rgba = colours(w * h);
        const pixels = async (renderer) => {
          const canvas = document.createElement('canvas');
          canvas.style.cssText = `position: fixed; left: 0; top: 0; width: ${width}px; height: ${height}px`;
          document.body.append(canvas);
          const screen = new BumpshowScreen(canvas, { scaling, renderer });
          await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
          if (text) screen.put(rgba, w, h, 0, h);
          else screen.putIndexed(indices, palette, w, h);
          // Read in the task that draws, before the browser shows and drops
          // WebGL's picture.
          screen.redraw();
          const copy = document.createElement('canvas');
          copy.width = canvas.width;
          copy.height = canvas.height;
          const context = copy.getContext('2d');
          context.drawImage(canvas, 0, 0);
          canvas.remove();
          return { name: screen.renderer.name, size: [canvas.width, canvas.height],
            data: context.getImageData(0, 0, copy.width, copy.height).data };
        };
        const gl = await pixels('webgl2');
        const plain = await pixels('2d');
        let differ = 0, most = 0, sum = 0;
        for (let i = 0; i < gl.data.length; ++i) {
          const d = Math.abs(gl.data[i] - plain.data[i]);
          if (d) ++differ;
          sum += d;
          most = Math.max(most, d);
        }
        // The picture's edges: its first pixel and the black beside it.
        const black = gl.data.every((v, i) => i % 4 === 3 || v === 0);
        return { names: [gl.name, plain.name], sizes: [gl.size, plain.size], differ,
          mean: sum / gl.data.length, most, black };
      }, scaling, picture === 'text', width, height);
      const { names, sizes, differ, mean, most, black } = figures;
      const said = `${differ} values differ, by up to ${most}, ${mean.toFixed(2)} on average`;
      assert.deepStrictEqual(names, ['webgl2', '2d']);
      assert.deepStrictEqual(sizes[0], [width * scale, height * scale], 'the canvas in device pixels');
      assert.deepStrictEqual(sizes[1], sizes[0]);
      assert.ok(!black, 'a picture is drawn');
      if (scaling === 'pixel-perfect') {
        assert.strictEqual(differ, 0, said);
      } else {
        // The browser's own linear filter weighs a blended line a little
        // otherwise; a picture out of place, or of other colours, differs by
        // about fifty on average.
        assert.ok(most <= 32 && mean < 4, said);
      }
    });
  }
  await page.done();
});
