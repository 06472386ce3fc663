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
const { site, runDir, nativeCheck, nativeComplaint, nativeCrt, kGpuFlags } = require('./machine');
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
    ['?only=nothing', '#failed-detail', 'window', ['--only', 'nothing', 'default.mod']],
    ['?from=Plasma', '#failed-detail', 'window', ['--from', 'Plasma', 'default.mod']],
    ['?pacing=fast', '#failed-detail', 'window', ['--pacing', 'fast', 'default.mod']],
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
  assert.match(await text(page, '#failed-title'), /web site/);
  assert.match(await text(page, '#failed-text'), /open it from the site/);
  assert.match(await text(page, '#failed-detail'), /scripts\/web/);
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
  assert.ok((await text(page, '#failed-detail')).includes(kit));
  assert.strictEqual(await visible(page, '#start'), false, 'the bad file is not offered again');

  await page.click('#play-default');
  await state(page, ['playing']);
  assert.strictEqual(await text(page, '#status'), 'Playing: Spiralling particle cloud');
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
    assert.match(await text(page, '#status'), /^Playing: .* \(default\.mod\)$/);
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

test('with ?loop=1 the run starts again from its start after its end, until Esc', async () => {
  const { page } = await open('?only=plasma&loop=1&stats');
  await state(page, ['ready']);
  assert.strictEqual(await page.$eval('#loop', (e) => e.getAttribute('aria-pressed')), 'true');
  await page.click('#start');
  await page.waitForFunction(() => window.bumpshow.host && window.bumpshow.host.lines.length >= 3);
  const first = await page.evaluate(() => {
    window.firstHost = window.bumpshow.host;
    return window.bumpshow.host.lines;
  });
  // The plasma draws no random numbers: the second round's first pictures
  // are the first round's.
  await page.waitForFunction(() => window.bumpshow.host !== window.firstHost &&
    window.bumpshow.host.lines.length >= 3, { timeout: 30000 });
  const second = await page.evaluate(() => window.bumpshow.host.lines);
  assert.deepStrictEqual(sums(second).slice(0, 3), sums(first).slice(0, 3));
  assert.strictEqual(await page.evaluate(() => window.bumpshow.state), 'playing');
  await page.keyboard.press('Escape');
  await state(page, ['ended'], 10000);
  await sleep(1000);
  assert.strictEqual(await page.evaluate(() => window.bumpshow.state), 'ended', 'Esc ends the loop');
  // The button turns the loop off for the next run, and the address says so.
  await page.click('#loop');
  assert.strictEqual(await page.$eval('#loop', (e) => e.getAttribute('aria-pressed')), 'false');
  assert.strictEqual(await page.evaluate(() => location.search), '?only=plasma&stats=');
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
  // Every link works, or says that it needs the network.
  await page.setOfflineMode(true);
  const links = await page.$$eval('a', (all) => Promise.all(all.map(async (a) => ({
    href: a.getAttribute('href'),
    kept: await fetch(a.href).then((r) => r.ok, () => false),
    says: getComputedStyle(a, '::after').content,
  }))));
  for (const link of links) {
    assert.ok(link.kept || link.says.includes('needs the network'), JSON.stringify(link));
  }
  assert.ok(links.find((l) => l.href === 'LICENSE.txt').kept, 'the licence is kept');
  await page.click('#start');
  await page.waitForFunction(() => window.bumpshow.host && window.bumpshow.host.presented > 30,
    { timeout: 30000 });
  await page.done();
});

test('Tab reaches every control in order, with a visible focus', async () => {
  const { page } = await open('');
  await state(page, ['ready']);
  const order = [];
  for (let i = 0; i < 19; ++i) {
    await page.keyboard.press('Tab');
    order.push(await page.evaluate(() => {
      const e = document.activeElement;
      return { id: e.id || e.dataset.part || e.getAttribute('href'), outline: getComputedStyle(e).outlineStyle };
    }));
  }
  assert.deepStrictEqual(order.map((o) => o.id), ['start', 'loop', 'mute', 'volume', 'scaling',
    'fullscreen', 'choose', 'spiral', 'light', 'discs', 'object', 'orbit', 'splats', 'plasma',
    'cloud', 'credits',
    'https://lib.openmpt.org/libopenmpt/', 'LICENSE.txt', 'bumpshow-source.tgz']);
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

test('WebGL2 draws crt as the native programs draw the monitor', async (t) => {
  const { page } = await open('');
  await state(page, ['ready']);
  // A part's frame at a size of each of the look's tiers: one beam a row,
  // text's faded lines, 400 lines.
  const cases = [['light', 300, 960, 720], ['credits', 26, 1440, 1080], ['plasma', 100, 1600, 1200]];
  for (const [part, frame, width, height] of cases) {
    await t.test(`${part} at ${width}x${height}`, async (st) => {
      const native = nativeCrt(part, frame, width, height);
      if (!native) return st.skip('ffmpeg is not installed');
      await page.setViewport({ width: width + 16, height: height + 16, deviceScaleFactor: 1 });
      const drawn = await page.evaluate(async (rgba64, w, h, width, height) => {
        const rgba = Uint8Array.from(atob(rgba64), (c) => c.charCodeAt(0));
        const canvas = document.createElement('canvas');
        canvas.style.cssText = `position: fixed; left: 0; top: 0; width: ${width}px; height: ${height}px`;
        document.body.append(canvas);
        const screen = new BumpshowScreen(canvas, { scaling: 'crt' });
        await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
        screen.put(rgba, w, h, 0, h);
        // Read in the task that draws, before the browser shows and drops
        // WebGL's picture.
        screen.redraw();
        const copy = document.createElement('canvas');
        copy.width = canvas.width;
        copy.height = canvas.height;
        const context = copy.getContext('2d');
        context.drawImage(canvas, 0, 0);
        canvas.remove();
        const data = context.getImageData(0, 0, copy.width, copy.height).data;
        let text = '';
        for (let i = 0; i < data.length; i += 4) text += String.fromCharCode(data[i], data[i + 1], data[i + 2]);
        return { name: screen.renderer.name, size: [copy.width, copy.height], rgb: btoa(text) };
      }, native.rgba.toString('base64'), native.width, native.height, width, height);
      assert.strictEqual(drawn.name, 'webgl2');
      assert.deepStrictEqual(drawn.size, [width, height]);
      const rgb = Buffer.from(drawn.rgb, 'base64');
      assert.strictEqual(rgb.length, native.look.length);
      let sum = 0, most = 0;
      for (let i = 0; i < rgb.length; ++i) {
        const d = Math.abs(rgb[i] - native.look[i]);
        sum += d;
        most = Math.max(most, d);
      }
      const mean = sum / rgb.length;
      const said = `by up to ${most}, ${mean.toFixed(3)} on average`;
      st.diagnostic(said);
      assert.ok(mean <= 2 && most <= 16, said);
    });
  }
  await page.done();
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

test('a part chosen while the show plays starts there at once; the status names each part', async () => {
  const { page } = await open('?stats');
  await state(page, ['ready']);
  await page.click('#start');
  await page.waitForFunction(() => window.bumpshow.host && window.bumpshow.host.presented > 20);
  assert.strictEqual(await text(page, '#status'), 'Playing: Spiralling particle cloud');
  await page.evaluate(() => { window.firstRun = window.bumpshow.host; });
  await page.click('#parts button[data-part="plasma"]');
  await page.waitForFunction(() => window.bumpshow.host !== window.firstRun &&
    window.bumpshow.host && window.bumpshow.host.lines.length >= 3, { timeout: 10000 });
  assert.strictEqual(await text(page, '#status'), 'Playing: Sine plasma');
  const lines = await page.evaluate(() => window.bumpshow.host.lines);
  assert.strictEqual(sums(lines)[0], sums(nativeCheck('plasma', '12:00:00', false, true).lines)[0]);
  // The plasma lasts 4.3 s; the point cloud follows.
  await page.waitForFunction(() => document.getElementById('status').textContent ===
    'Playing: Zooming point cloud', { timeout: 15000 });
  await page.keyboard.press('Escape');
  await state(page, ['ended'], 10000);
  await page.done();
});

test('the picture is the largest 4:3 that fits with the controls in view', async (t) => {
  const canvases = {};
  // Width, height, device pixels a CSS pixel, a phone.
  for (const [width, height, scale, phone] of [[390, 844, 3, true], [844, 390, 3, true],
    [768, 1024, 2, true], [1280, 800, 1, false], [1920, 1080, 1, false]]) {
    await t.test(`${width}x${height}`, async () => {
      const context = await browser.createBrowserContext();
      const page = await context.newPage();
      await page.setViewport({ width, height, deviceScaleFactor: scale, isMobile: phone, hasTouch: phone });
      await page.goto(server.base);
      await state(page, ['ready']);
      const box = (selector) => page.$eval(selector, (e) => {
        const r = e.getBoundingClientRect();
        return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height };
      });
      const canvas = await box('#screen');
      const controls = await Promise.all(['#pause', '#mute', '#volume', '#fullscreen', '#choose']
        .map(box));
      const said = JSON.stringify({ canvas, controls });
      assert.ok(Math.abs(canvas.width * 3 - canvas.height * 4) <= 4, `4:3: ${said}`);
      assert.ok(canvas.left >= 0 && canvas.top >= 0 && canvas.right <= width, said);
      for (const c of controls) assert.ok(c.bottom <= height && c.right <= width, `a control out of view: ${said}`);
      // Largest: the picture meets the window's side or the controls meet its foot, or,
      // beside the controls, it is as high as the window.
      const bar = await box('#bar');
      const beside = bar.left >= canvas.right;
      assert.ok(canvas.width >= width - 3 || bar.bottom >= height - 3 ||
        (beside && canvas.height >= height - 3), `room left: ${said}`);
      canvases[`${width}x${height}`] = canvas.width;
      const hint = await visible(page, '.turn');
      assert.strictEqual(hint, width === 390, 'the hint to turn the phone, on the upright phone only');
      await context.close();
    });
  }
  assert.ok(canvases['844x390'] > canvases['390x844'] * 1.2, JSON.stringify(canvases));
});

test('a module over the limit is refused before it is read; Start waits for a read', async () => {
  const { page } = await open('');
  await state(page, ['ready']);
  const memory = () => page.evaluate(async () => (await window.bumpshow.machine).HEAPU8.length);
  const before = await memory();
  // 100 MB of zeros, a file of the page's own making.
  await page.evaluate(() => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([new Uint8Array(100 * 2 ** 20)], 'song.mod'));
    document.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true }));
  });
  await page.waitForSelector('#failed', { visible: true });
  assert.strictEqual(await text(page, '#failed-text'),
    'song.mod is 100 MB; the show plays modules of up to 64 MB. Choose another, or play the default.');
  assert.ok(await visible(page, '#failed-choices'));
  assert.strictEqual(await memory(), before, 'nothing read into the program');
  const uploads = await page.evaluate(async () => (await window.bumpshow.machine).FS.readdir('/')
    .includes('upload'));
  assert.strictEqual(uploads, false);

  // The default module with 40 MB after it: Start, pressed while it is read,
  // waits and plays it.
  const mod = fs.readFileSync(path.join(runDir, 'default.mod'));
  await page.click('#play-default');
  await page.waitForFunction(() => window.bumpshow.host && window.bumpshow.host.presented > 5);
  await page.keyboard.press('Escape');
  await state(page, ['ended'], 10000);
  await page.evaluate((bytes) => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([new Uint8Array(bytes), new Uint8Array(40 * 2 ** 20)], 'long.mod'));
    document.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true }));
    document.getElementById('start').click();
  }, [...mod]);
  await page.waitForFunction(() => window.bumpshow.state === 'playing' && window.bumpshow.host &&
    window.bumpshow.host.presented > 5, { timeout: 20000 });
  assert.match(await text(page, '#status'), /^Playing: Spiralling particle cloud \(long\.mod\)$/);
  await page.keyboard.press('Escape');
  await state(page, ['ended'], 10000);
  await page.done();
});

test('M mutes, F goes fullscreen; keys with Ctrl, Alt or Meta are the browser\'s', async () => {
  const { page } = await open('');
  await state(page, ['ready']);
  await page.click('#start');
  await page.waitForFunction(() => window.bumpshow.host && window.bumpshow.host.presented > 5);
  await page.keyboard.press('m');
  assert.strictEqual(await page.$eval('#mute', (e) => e.getAttribute('aria-pressed')), 'true');
  await page.keyboard.press('f');
  await page.waitForFunction(() => document.fullscreenElement !== null);
  await page.keyboard.press('f');
  await page.waitForFunction(() => document.fullscreenElement === null);
  // Taken neither by the page nor by the show.
  await page.evaluate(() => {
    window.passed = [];
    document.addEventListener('keydown', (e) => window.passed.push(e.defaultPrevented));
  });
  const queued = await page.evaluate(() => window.bumpshow.host.keys.length);
  for (const modifier of ['Control', 'Alt', 'Meta']) {
    await page.keyboard.down(modifier);
    await page.keyboard.press('x');
    await page.keyboard.up(modifier);
  }
  const passed = await page.evaluate(() => window.passed);
  assert.deepStrictEqual(passed.filter((p) => p), [], JSON.stringify(passed));
  assert.strictEqual(await page.evaluate(() => window.bumpshow.host.keys.length), queued);
  await page.keyboard.press('m');
  assert.strictEqual(await page.$eval('#mute', (e) => e.getAttribute('aria-pressed')), 'false');
  await page.keyboard.press('Escape');
  await state(page, ['ended'], 10000);
  await page.done();
});

test('a new release reaches a returning visitor, from a server that sends only Last-Modified', async (t) => {
  // Two releases, a month old, that differ in one visible string.
  const releases = fs.mkdtempSync(path.join(os.tmpdir(), 'bumpshow-releases-'));
  const kOld = 'with its own music, default.mod';
  const kNew = 'with its own music, default.mod, anew';
  const release = (name, days, words) => {
    const dir = path.join(releases, name);
    fs.cpSync(site, dir, { recursive: true, preserveTimestamps: true });
    const script = path.join(dir, 'page.js');
    fs.writeFileSync(script, fs.readFileSync(script, 'utf8').replace(`'${kOld}'`, `'${words}'`));
    execFileSync('node', [path.join(__dirname, '../../demo/web/finish_site.js'), dir,
      path.join(__dirname, '../../demo/web/sw.js.in')]);
    const dated = new Date(Date.now() - days * 86400000);
    const date = (d) => {
      for (const e of fs.readdirSync(d, { withFileTypes: true })) {
        if (e.isDirectory()) date(path.join(d, e.name));
        else fs.utimesSync(path.join(d, e.name), dated, dated);
      }
    };
    date(dir);
    return { dir, words, version: JSON.parse(fs.readFileSync(path.join(dir, 'site.json'))).version };
  };
  const first = release('first', 31, kOld);
  const second = release('second', 30, kNew);
  assert.notStrictEqual(first.version, second.version);
  const own = await serveFolder(first.dir, '/release/');

  // What the visitor sees: the words and the release of the page's files.
  const seen = (page) => page.evaluate(() => ({
    words: document.getElementById('module-name').textContent,
    version: window.bumpshow.version, state: window.bumpshow.state }));
  // Waits for the second release, through the page's own reloads; every
  // page seen meanwhile is of one release.
  const waitForSecond = async (page) => {
    const deadline = Date.now() + 30000;
    for (;;) {
      const now = await seen(page).catch(() => null);  // null while it reloads
      if (now && now.state === 'ready') {
        const of = [first, second].find((r) => r.version === now.version);
        assert.ok(of && now.words === of.words, `a page of two releases: ${JSON.stringify(now)}`);
        if (of === second) break;
      }
      assert.ok(Date.now() < deadline, `still the first release: ${JSON.stringify(now)}`);
      await sleep(200);
    }
    const caches = await page.evaluate(() => window.caches.keys());
    assert.deepStrictEqual(caches, [`bumpshow-${second.version}`]);
  };
  const visit = async () => {
    own.folder = first.dir;
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.goto(own.base);
    await state(page, ['ready']);
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
    await page.reload();
    await state(page, ['ready']);
    assert.deepStrictEqual(await seen(page), { words: kOld, version: first.version, state: 'ready' });
    return { context, page };
  };

  await t.test('a page that waits to start reloads itself', async () => {
    const { context, page } = await visit();
    own.folder = second.dir;
    await page.reload();
    await waitForSecond(page);
    await context.close();
  });

  await t.test('a page that plays says so and reloads at the button', async () => {
    const { context, page } = await visit();
    await page.click('#start');
    await page.waitForFunction(() => window.bumpshow.host && window.bumpshow.host.presented > 5);
    own.folder = second.dir;
    await page.evaluate(async () => (await navigator.serviceWorker.getRegistration()).update());
    await page.waitForSelector('#update', { visible: true, timeout: 30000 });
    assert.match(await text(page, '#update'), /A new version is ready\./);
    assert.strictEqual((await seen(page)).state, 'playing', 'the show plays on');
    await page.click('#reload');
    await waitForSecond(page);
    await context.close();
  });

  own.closeAllConnections();
  own.close();
  fs.rmSync(releases, { recursive: true, force: true });
});

test('axe-core finds no violations before, during and after play and on each failure panel', async (t) => {
  const axe = require.resolve('axe-core/axe.min.js');
  const junk = [...crypto.randomBytes(2048)];
  const drop = (page, bytes, name) => page.evaluate((data, n) => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([new Uint8Array(data)], n));
    document.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true }));
  }, bytes, name);
  const playing = (page) => page.waitForFunction(() => window.bumpshow.host &&
    window.bumpshow.host.presented > 5);
  // The query, a viewport, and the steps to the state.
  const cases = [
    ['ready', '', [1280, 800], async () => {}],
    ['ready, a phone sideways', '', [844, 390], async () => {}],
    ['playing', '', [1280, 800], async (page) => {
      await page.click('#start');
      await playing(page);
    }],
    ['ended', '?only=plasma', [390, 844], async (page) => {
      await page.click('#start');
      await playing(page);
      await page.keyboard.press('Escape');
      await state(page, ['ended'], 10000);
    }],
    ['a refused address, its details open', '?only=nothing', [1280, 800], async (page) => {
      await page.click('#failed-details summary');
    }],
    ['a module that cannot play', '', [1280, 800], async (page) => {
      await drop(page, junk, 'junk.mod');
      await page.waitForFunction(() => document.getElementById('module-name').textContent.includes('junk'));
      await page.click('#start');
      await page.waitForSelector('#failed-choices', { visible: true, timeout: 30000 });
    }],
    ['a module too large', '', [1280, 800], async (page) => {
      await page.evaluate(() => {
        const transfer = new DataTransfer();
        transfer.items.add(new File([new Uint8Array(65 * 2 ** 20)], 'song.mod'));
        document.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true }));
      });
      await page.waitForSelector('#failed', { visible: true });
    }],
    ['a new version ready', '', [1280, 800], async (page) => {
      await page.$eval('#update', (e) => { e.hidden = false; });
    }],
  ];
  for (const [name, query, [width, height], steps] of cases) {
    await t.test(name, async () => {
      const { page } = await open(query, { width, height });
      await state(page, ['ready', 'failed']);
      await steps(page);
      await page.addScriptTag({ path: axe });
      const violations = await page.evaluate(async () => (await window.axe.run(document))
        .violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`));
      assert.deepStrictEqual(violations, []);
      await page.done();
    });
  }
});

test('without JavaScript only the noscript text shows', async () => {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setJavaScriptEnabled(false);
  await page.goto(server.base);
  const shown = await page.evaluate(() => [...document.body.querySelectorAll('*')]
    .filter((e) => e.getClientRects().length > 0 && e.closest('noscript') === null)
    .map((e) => e.tagName));
  assert.deepStrictEqual(shown.filter((tag) => tag !== 'NOSCRIPT' && tag !== 'P'), []);
  assert.match(await page.$eval('body', (e) => e.innerText), /needs JavaScript/);
  await context.close();
});
