// The page in Debian's chromium, headless: the check page against the native
// capture, and the play page started by a click and ended by Esc.
'use strict';

const assert = require('node:assert');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const { after, before, test } = require('node:test');
const puppeteer = require('puppeteer-core');
const { site, nativeCheck } = require('./machine');

function findChromium() {
  for (const name of ['/usr/bin/chromium', 'chromium', 'chromium-browser']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch (e) { /* next */ }
  }
  throw new Error('chromium is not installed');
}

const kTypes = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };

// A plain static server for the page's folder, under a sub-path, as any
// static host would serve it.
function serve(prefix) {
  return http.createServer((request, response) => {
    const url = new URL(request.url, 'http://localhost');
    let name = url.pathname.startsWith(prefix) ? url.pathname.slice(prefix.length) : null;
    if (name === '') name = 'index.html';
    const file = name && path.join(site, path.normalize(name));
    if (!file || !file.startsWith(site) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(response);
  });
}

let server, browser, base, profile;

before(async () => {
  server = serve('/some/folder/');
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  base = `http://127.0.0.1:${server.address().port}/some/folder/`;
  profile = fs.mkdtempSync(path.join(os.tmpdir(), 'bumpshow-chromium-'));
  const args = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  browser = await puppeteer.launch({ executablePath: findChromium(), headless: true, args });
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
  if (profile) fs.rmSync(profile, { recursive: true, force: true });
});

async function open(query) {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.setViewport({ width: 800, height: 640 });
  await page.goto(base + query);
  return { page, errors };
}

test('the check page writes the native checksum lines', async (t) => {
  for (const [part, time] of [['spiral', null], ['splats', '08:30:15'], ['credits', null]]) {
    await t.test(part, async () => {
      const { page, errors } = await open(`?check=${part}` + (time ? `&time=${time}` : ''));
      await page.waitForFunction(() => ['done', 'failed'].includes(window.bumpshow.state),
        { timeout: 120000 });
      const lines = (await page.$eval('#checks', (e) => e.textContent)).split('\n').filter((l) => l);
      assert.deepStrictEqual(lines, nativeCheck(part, time || '12:00:00').lines);
      assert.deepStrictEqual(errors, []);
      await page.close();
    });
  }
});

test('a click plays the show with sound; Esc ends it on the exit screen', async (t) => {
  const { page, errors } = await open('');
  await page.waitForFunction(() => window.bumpshow.state === 'ready', { timeout: 60000 });
  await page.click('#overlay');
  await page.waitForFunction(() => window.bumpshow.host && window.bumpshow.host.presented > 20,
    { timeout: 60000 });
  const first = await page.evaluate(() => ({
    presented: bumpshow.host.presented,
    audio: bumpshow.host.audio && bumpshow.host.audio.state,
    heard: bumpshow.host.audioHeard(),
  }));
  await new Promise((resolve) => setTimeout(resolve, 2000));
  const later = await page.evaluate(() => ({
    presented: bumpshow.host.presented,
    heard: bumpshow.host.audioHeard(),
    width: bumpshow.host.picture.width,
  }));
  assert.strictEqual(first.audio, 'running');
  assert.ok(later.presented > first.presented + 30, JSON.stringify([first, later]));
  assert.ok(later.heard > first.heard + 44100, 'the sound plays on');
  assert.strictEqual(later.width, 320, 'mode 13h');

  await page.keyboard.press('Escape');
  await page.waitForFunction(() => window.bumpshow.state === 'ended', { timeout: 10000 });
  const end = await page.evaluate(() => ({
    width: bumpshow.host.picture.width,
    playing: bumpshow.host.node !== null,
    overlay: !document.getElementById('overlay').hidden,
    figures: bumpshow.host.busyFigures(),
    late: bumpshow.host.lateChunks,
  }));
  assert.strictEqual(end.width, 720, 'the text screen');
  assert.strictEqual(end.playing, false, 'the music stopped');
  assert.ok(end.overlay);
  assert.strictEqual(end.late, 0, 'the sound never ran dry');
  assert.deepStrictEqual(errors, []);
  t.diagnostic(`main thread per refresh: ${JSON.stringify(end.figures)}; late audio chunks: ${end.late}`);
  await page.close();
});

test('Esc ends the show during a hold of the credits screen', async () => {
  const { page, errors } = await open('?only=credits');
  await page.waitForFunction(() => window.bumpshow.state === 'ready', { timeout: 60000 });
  await page.click('#overlay');
  await page.waitForFunction(() => window.bumpshow.host && window.bumpshow.host.picture &&
    window.bumpshow.host.picture.width === 720, { timeout: 60000 });
  await new Promise((resolve) => setTimeout(resolve, 1000));
  const pressed = Date.now();
  await page.keyboard.press('Escape');
  // The screen's holds last about 8 s more.
  await page.waitForFunction(() => window.bumpshow.state === 'ended', { timeout: 10000 });
  assert.ok(Date.now() - pressed < 3000, `ended ${Date.now() - pressed} ms after Esc`);
  assert.deepStrictEqual(errors, []);
  await page.close();
});

test('a module dropped on the page is the one played', async () => {
  const { page, errors } = await open('');
  const printed = [];
  page.on('console', (m) => printed.push(m.text()));
  await page.waitForFunction(() => window.bumpshow.state === 'ready', { timeout: 60000 });
  await page.evaluate(() => {
    const data = new DataTransfer();
    data.items.add(new File(['not a module'], 'junk.mod'));
    document.dispatchEvent(new DragEvent('drop', { dataTransfer: data, bubbles: true }));
  });
  await page.waitForFunction(() => document.getElementById('module-name').textContent === 'junk.mod');
  await page.click('#overlay');
  // The sound kit refuses it: its message on the text screen, code 1.
  await page.waitForFunction(() => window.bumpshow.state === 'ended', { timeout: 30000 });
  assert.ok(printed.some((line) => line.startsWith('MIDAS Error: ')), printed.join('\n'));
  assert.match(await page.$eval('#status', (e) => e.textContent), /code 1/);
  assert.deepStrictEqual(errors, []);
  await page.close();
});
