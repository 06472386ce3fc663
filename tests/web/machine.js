// What the web tests share: the page's program under node, and the native
// capture tool's output for the same runs.
'use strict';

const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const site = process.env.BUMPSHOW_SITE;
const capture = process.env.BUMPSHOW_CAPTURE;
const runDir = process.env.BUMPSHOW_RUN_DIR;
if (!site || !capture || !runDir) {
  throw new Error('BUMPSHOW_SITE, BUMPSHOW_CAPTURE and BUMPSHOW_RUN_DIR must be set (tests/web/run sets them)');
}

const kParts = ['spiral', 'light', 'discs', 'object', 'orbit', 'splats', 'plasma', 'cloud', 'credits'];

// One instance of the page's program for every run, as the page keeps one.
let machine = null;

// Runs a part (or "show") with the page's program on the virtual clock:
// its checksum lines and, with samples, every sample it made.
async function webCheck(part, time = [12, 0, 0], samples = null) {
  if (!machine) {
    const createBumpshow = require(path.join(site, 'bumpshow.js'));
    machine = createBumpshow({
      locateFile: (file) => path.join(site, file), print: () => {}, printErr: () => {},
    });
  }
  const m = await machine;
  const lines = [];
  m.host = {
    checkLine: (line) => lines.push(line),
    sleep: (ms) => new Promise((resolve) => setTimeout(resolve, ms)),
  };
  if (samples) m.host.samples = samples;
  const code = await m.ccall('bumpshow_check', 'number',
    ['string', 'string', 'number', 'number', 'number'], ['default.mod', part, ...time],
    { async: true });
  return { code, lines };
}

// The native capture tool's checksum lines for the same run (part alone, or
// with from the show from that part on), and with wav the bytes of the
// WAV's data chunk.
function nativeCheck(part, time = '12:00:00', wav = false, from = false) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'bumpshow-native-'));
  try {
    const args = ['--time', time, '--checksums', path.join(dir, 'sums.txt')];
    if (part !== 'show') args.push(from ? '--from' : '--only', part);
    if (wav) args.push('--wav', path.join(dir, 'sound.wav'));
    execFileSync(capture, [...args, 'default.mod'], { cwd: runDir, stdio: ['ignore', 'ignore', 'pipe'] });
    const lines = fs.readFileSync(path.join(dir, 'sums.txt'), 'utf8').split('\n').filter((l) => l);
    return { lines, data: wav ? wavData(fs.readFileSync(path.join(dir, 'sound.wav'))) : null };
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

function wavData(file) {
  for (let at = 12; at + 8 <= file.length;) {
    const id = file.toString('latin1', at, at + 4);
    const size = file.readUInt32LE(at + 4);
    if (id === 'data') return file.subarray(at + 8, at + 8 + size);
    at += 8 + size + (size & 1);
  }
  throw new Error('no data chunk in the WAV');
}

// The native capture's frame of a part as the screen holds it (RGBA, the
// picture's size) and as its video shows it with --scaling crt at width x
// height (RGB): the look the page's crt scaling draws. Null without ffmpeg.
function nativeCrt(part, frame, width, height) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'bumpshow-crt-'));
  try {
    try {
      execFileSync('sh', ['-c', 'command -v ffmpeg'], { stdio: 'ignore' });
    } catch (e) {
      return null;
    }
    const video = path.join(dir, 'v.mkv');
    execFileSync(capture, ['--only', part, '--frames', `${frame}-${frame}`, '--out', dir, '--video',
      video, '--video-size', `${width}x${height}`, '--scaling', 'crt', 'default.mod'],
    { cwd: runDir, stdio: ['ignore', 'ignore', 'pipe'] });
    const raw = (input, format, more = []) => execFileSync('ffmpeg', ['-v', 'error', '-i', input,
      ...more, '-f', 'rawvideo', '-pix_fmt', format, '-'], { maxBuffer: 1 << 28 });
    const png = path.join(dir, `${String(frame).padStart(6, '0')}.png`);
    const size = execFileSync('ffprobe', ['-v', 'error', '-select_streams', 'v', '-show_entries',
      'stream=width,height', '-of', 'csv=p=0', png], { encoding: 'utf8' }).trim().split(',');
    return { width: Number(size[0]), height: Number(size[1]), rgba: raw(png, 'rgba'),
      look: raw(video, 'rgb24', ['-frames:v', '1']) };
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// The first line a native program prints on stderr for these arguments,
// without its name: what it says of a wrong command line.
function nativeComplaint(program, args) {
  const binary = program === 'capture' ? capture : process.env.BUMPSHOW_WINDOW;
  try {
    execFileSync(binary, args, { cwd: runDir, stdio: ['ignore', 'ignore', 'pipe'], env: { ...process.env, DISPLAY: '' } });
  } catch (e) {
    return { code: e.status, line: e.stderr.toString().split('\n')[0].replace(/^[^:]*: /, '') };
  }
  return { code: 0, line: '' };
}

// Chromium's flags for WebGL2 and the compositor on SwiftShader, a GPU in
// software, as the page meets a machine's GPU.
const kGpuFlags = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader'];

module.exports = {
  site, runDir, kParts, kGpuFlags, webCheck, nativeCheck, nativeComplaint, nativeCrt,
};
