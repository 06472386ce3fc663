// The page: starts the show on a click or tap (browsers start sound only
// after a gesture), takes a module dropped or picked, fullscreen on the
// button and F11; ?only=NAME plays one part. ?check=NAME&time=HH:MM:SS runs
// a part (or "show") on the virtual clock and writes its checksum lines
// into #checks, then "done".
//
// window.bumpshow.state: loading, ready, playing, ended, checking, done,
// failed; window.bumpshow.host: the host of the latest run.
'use strict';

(() => {
  const $ = (id) => document.getElementById(id);
  const params = new URLSearchParams(location.search);
  const page = { state: 'loading', host: null };
  window.bumpshow = page;

  // The rate of the default configuration: the worklet then plays the
  // samples as they are.
  const kAudioRate = 44100;
  let module = { path: '/default.mod', name: 'default.mod' };
  let audio = null;
  let quitForNext = false;

  const setState = (state, text) => {
    page.state = state;
    document.body.dataset.state = state;
    if (text !== undefined) $('status').textContent = text;
  };
  const showOverlay = (title, detail) => {
    $('overlay').querySelector('strong').textContent = title;
    $('module-name').textContent = detail;
    $('overlay').hidden = false;
  };

  const machine = createBumpshow({ host: null }).catch((e) => {
    setState('failed', `The program did not load: ${e}`);
    throw e;
  });

  async function openAudio() {
    if (audio) return audio;
    if (typeof AudioWorkletNode === 'undefined') return null;
    let context;
    try {
      context = new AudioContext({ sampleRate: kAudioRate });
    } catch (e) {
      context = new AudioContext();
    }
    try {
      await context.audioWorklet.addModule('audio-worklet.js');
    } catch (e) {
      context.close();
      return null;
    }
    audio = context;
    return audio;
  }

  async function play() {
    if (page.state === 'playing') return;
    $('overlay').hidden = true;
    setState('playing', `Playing ${module.name}`);
    const sound = await openAudio();
    if (sound) await sound.resume();
    else $('status').textContent = `Playing ${module.name} (no sound: this browser has no AudioWorklet)`;
    const m = await machine;
    const host = new BumpshowHost($('screen'), sound, null);
    m.host = host;
    page.host = host;
    const code = await m.ccall('bumpshow_play', 'number', ['string', 'string'],
      [module.path, params.get('only') || ''], { async: true });
    ended(code, host, m.ccall('bumpshow_parts', 'string', [], []));
  }

  function ended(code, host, parts) {
    const figures = host.busyFigures();
    let text = code === 2 ? `No part "${params.get('only')}" (parts: ${parts})`
      : code === 0 ? 'The show has ended' : `The show ended with code ${code}`;
    if (figures) {
      text += ` · main thread ${figures.mean.toFixed(2)} ms a refresh (95%: ` +
        `${figures.p95.toFixed(2)}, max ${figures.max.toFixed(1)}) · late audio: ${host.lateChunks}`;
    }
    setState('ended', text);
    if (quitForNext) {
      quitForNext = false;
      showOverlay('Click to start', module.name);
    } else {
      showOverlay('Click to play again', module.name);
    }
  }

  async function choose(file) {
    if (!file) return;
    const m = await machine;
    const data = new Uint8Array(await file.arrayBuffer());
    try {
      m.FS.mkdir('/upload');
    } catch (e) { /* already there */ }
    const path = '/upload/' + file.name.replace(/[^A-Za-z0-9._-]/g, '_');
    m.FS.writeFile(path, data);
    module = { path, name: file.name };
    if (page.state === 'playing') {
      quitForNext = true;
      page.host.quit();
    } else {
      showOverlay('Click to start', module.name);
    }
  }

  function toggleFullscreen() {
    const stage = $('stage');
    const current = document.fullscreenElement || document.webkitFullscreenElement;
    if (current) {
      (document.exitFullscreen || document.webkitExitFullscreen).call(document);
    } else {
      const request = stage.requestFullscreen || stage.webkitRequestFullscreen;
      if (request) request.call(stage);
    }
  }

  async function check(name) {
    $('stage').hidden = true;
    $('bar').hidden = true;
    $('checks').hidden = false;
    const time = (params.get('time') || '12:00:00').match(/^(\d\d):(\d\d):(\d\d)$/);
    if (!time) {
      $('checks').textContent = 'error: time expects HH:MM:SS\n';
      setState('failed');
      return;
    }
    setState('checking');
    const m = await machine;
    const lines = [];
    m.host = {
      checkLine: (line) => lines.push(line),
      sleep: (ms) => (ms <= 0 ? nextTask() : new Promise((r) => setTimeout(r, ms))),
    };
    const code = await m.ccall('bumpshow_check', 'number',
      ['string', 'string', 'number', 'number', 'number'],
      [module.path, name, +time[1], +time[2], +time[3]], { async: true });
    if (code === 2) {
      $('checks').textContent =
        `error: no part "${name}" (parts: ${m.ccall('bumpshow_parts', 'string', [], [])}, show)\n`;
      setState('failed');
      return;
    }
    $('checks').textContent = lines.join('\n') + '\n';
    setState('done');
  }

  if (params.has('check')) {
    check(params.get('check'));
    return;
  }

  machine.then(() => {
    if (page.state === 'loading') setState('ready', '');
  });
  showOverlay('Click to start', module.name);
  $('overlay').addEventListener('click', play);
  $('fullscreen').addEventListener('click', toggleFullscreen);
  $('file').addEventListener('change', (e) => choose(e.target.files[0]));
  document.addEventListener('keydown', (e) => {
    if (e.key === 'F11') {
      e.preventDefault();
      toggleFullscreen();
    } else if (page.state === 'playing' && page.host) {
      if (page.host.keyDown(e)) e.preventDefault();
    } else if ((e.key === 'Enter' || e.key === ' ') && !$('overlay').hidden) {
      e.preventDefault();
      play();
    }
  });
  document.addEventListener('dragover', (e) => {
    e.preventDefault();
    document.body.classList.add('dragging');
  });
  document.addEventListener('dragleave', () => document.body.classList.remove('dragging'));
  document.addEventListener('drop', (e) => {
    e.preventDefault();
    document.body.classList.remove('dragging');
    choose(e.dataTransfer.files[0]);
  });
})();
