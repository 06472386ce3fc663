// Finishes the page's folder: site.json (the build's version and the sizes
// the progress bar counts), sw.js (the offline cache of exactly these files,
// named by the version, with each file's hash), and beside every file its
// .gz (zopfli) and .br.
'use strict';

const { execFileSync } = require('node:child_process');
const crypto = require('node:crypto');
const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');

const [site, template] = process.argv.slice(2);
// Not needed to play, so not kept offline: the picture for link previews,
// the manifest's icons (an installing browser fetches them) and the
// source's archive (compressed already, so without twins).
const kNotCached = new Set(['show.png', 'icons/64.png', 'icons/128.png', 'icons/256.png',
  'bumpshow-source.tgz']);
const kMade = new Set(['site.json', 'sw.js']);

function files(dir, prefix = '') {
  return fs.readdirSync(dir, { withFileTypes: true }).flatMap((e) => {
    const name = prefix + e.name;
    if (e.isDirectory()) return files(path.join(dir, e.name), name + '/');
    return /\.(gz|br|tmp)$/.test(name) ? [] : [name];
  }).sort();
}

function writeAtomically(file, data) {
  const temporary = `${file}.${process.pid}.tmp`;
  fs.writeFileSync(temporary, data);
  fs.renameSync(temporary, file);
}

function run(tool, args, name) {
  try {
    return execFileSync(tool, args, { maxBuffer: 1 << 28, stdio: ['ignore', 'pipe', 'pipe'] });
  } catch (e) {
    console.error(`finish_site: ${name}: ${tool} failed: ${e.message} (Debian: apt-get install zopfli)`);
    process.exit(1);
  }
}

const fresh = (file, suffix) => fs.existsSync(file + suffix) &&
  fs.statSync(file + suffix).mtimeMs >= fs.statSync(file).mtimeMs;

// The icons as small as they go (the build's are barely compressed).
for (const name of files(site).filter((f) => f.startsWith('icons/') && f.endsWith('.png'))) {
  const file = path.join(site, name);
  if (!fresh(file, '.gz')) run('zopflipng', ['-y', '--lossy_transparent', file, file], name);
}

const sources = files(site).filter((f) => !kMade.has(f));
const hash = crypto.createHash('sha256');
const sizes = {};
for (const name of sources) {
  const data = fs.readFileSync(path.join(site, name));
  hash.update(`${name}\0${data.length}\0`).update(data);
  sizes[name] = data.length;
}
const version = hash.digest('hex').slice(0, 16);
writeAtomically(path.join(site, 'site.json'), JSON.stringify({ version, sizes }) + '\n');
// What the worker keeps, each with the hash of its bytes: the page also as
// the folder's address.
const sha256 = (name) => crypto.createHash('sha256').update(fs.readFileSync(path.join(site, name)))
  .digest('hex');
const cached = { './': sha256('index.html') };
for (const name of [...sources.filter((f) => !kNotCached.has(f)), 'site.json']) {
  cached[name] = sha256(name);
}
writeAtomically(path.join(site, 'sw.js'), fs.readFileSync(template, 'utf8')
  .replace('@VERSION@', version).replace('@FILES@', JSON.stringify(cached, null, 1)));

for (const name of files(site).filter((f) => !f.endsWith('.tgz'))) {
  const file = path.join(site, name);
  if (!fresh(file, '.gz')) writeAtomically(file + '.gz', run('zopfli', ['-c', file], name));
  if (!fresh(file, '.br')) {
    const data = fs.readFileSync(file);
    writeAtomically(file + '.br', zlib.brotliCompressSync(data, {
      params: {
        [zlib.constants.BROTLI_PARAM_QUALITY]: zlib.constants.BROTLI_MAX_QUALITY,
        [zlib.constants.BROTLI_PARAM_SIZE_HINT]: data.length,
      },
    }));
  }
}
