// The main thread's time an animation frame while the page plays at
// 1920x1080, for each renderer and WebGL2's sharp and crt: Chromium's count of the main thread's task
// time over 8 s of play, from 1 s into the show, divided by the animation
// frames in that time; of it, the machine's own (its wasm between waits)
// and the renderer's (uploads and draws). Prints one line a renderer, with
// the machine's load. tests/web/run --bench runs it.
'use strict';

const os = require('node:os');
const puppeteer = require('puppeteer-core');
const { site, kGpuFlags } = require('./machine');
const { serveFolder } = require('./serve');

const kSeconds = 8;

async function measure(browser, base, renderer, scaling) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({ width: 1920, height: 1080 });
  await page.goto(`${base}?renderer=${renderer}&scaling=${scaling}`);
  await page.waitForFunction(() => window.bumpshow.state === 'ready', { timeout: 60000 });
  await page.click('#start');
  await page.waitForFunction(() => window.bumpshow.host && window.bumpshow.host.presented > 60,
    { timeout: 60000 });
  const client = await page.createCDPSession();
  await client.send('Performance.enable');
  const taskSeconds = async () => (await client.send('Performance.getMetrics')).metrics
    .find((m) => m.name === 'TaskDuration').value;
  // The renderer's calls, timed: the uploads run within the machine's
  // presents, the draws at animation frames.
  await page.evaluate(() => {
    const renderer = window.bumpshow.screen.renderer;
    window.spentMs = { upload: 0, draw: 0 };
    for (const [name, kind] of [['draw', 'draw'], ['setIndexed', 'upload'], ['setColours', 'upload']]) {
      const call = renderer[name].bind(renderer);
      renderer[name] = (...args) => {
        const start = performance.now();
        call(...args);
        window.spentMs[kind] += performance.now() - start;
      };
    }
  });
  const before = await taskSeconds();
  const counted = await page.evaluate((seconds) => new Promise((resolve) => {
    const host = window.bumpshow.host;
    const spent = window.spentMs;
    const start = { waits: host.refreshBusyMs.length, presented: host.presented, ...spent };
    const end = performance.now() + seconds * 1000;
    let frames = 0;
    const count = (t) => {
      if (t < end) {
        ++frames;
        requestAnimationFrame(count);
        return;
      }
      const busy = host.refreshBusyMs.slice(start.waits).reduce((a, b) => a + b, 0);
      const upload = spent.upload - start.upload;
      resolve({ frames, pictures: host.presented - start.presented,
        drawing: upload + spent.draw - start.draw, machine: busy - upload });
    };
    requestAnimationFrame(count);
  }), kSeconds);
  const after = await taskSeconds();
  const described = await page.evaluate(() => window.bumpshow.screen.renderer.description);
  await context.close();
  return { ...counted, ms: (after - before) * 1000 / counted.frames, described };
}

(async () => {
  const server = await serveFolder(site, '/');
  const args = ['--headless', ...kGpuFlags];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: '/usr/bin/chromium', headless: true, args });
  for (const [renderer, scaling] of [['webgl2', 'sharp'], ['webgl2', 'crt'], ['2d', 'sharp']]) {
    const load = os.loadavg()[0].toFixed(1);
    const r = await measure(browser, server.base, renderer, scaling);
    const each = (ms) => (ms / r.frames).toFixed(2);
    console.log(`${renderer} ${scaling} (${r.described}): ${r.ms.toFixed(2)} ms of the main thread an ` +
      `animation frame (the machine ${each(r.machine)}, drawing ${each(r.drawing)}) over ` +
      `${kSeconds} s: ${r.frames} animation frames, ${r.pictures} pictures; load ${load} on ` +
      `${os.cpus().length} cores`);
  }
  await browser.close();
  server.close();
})();
