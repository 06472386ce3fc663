// The page: loads the program with a progress bar, starts the show on a
// click, a tap or a key (browsers start sound only after a gesture), plays a
// module dropped or chosen, pauses on P and while the tab is hidden, and
// explains what fails in a panel.
//
// Query: ?only=NAME plays one part, ?from=NAME the show from that part on,
// ?pacing=display one refresh per animation frame, ?scaling=NAME a scaling
// of scalings.js, ?renderer=2d the 2D canvas instead of WebGL2, ?stats the figures and
// every frame's checksum line (host.lines); ?check=NAME&time=HH:MM:SS runs
// a part (or "show") on the virtual clock and writes its checksum lines into
// #checks, then "done".
//
// window.bumpshow.state: loading, ready, playing, ended, checking, done,
// failed; window.bumpshow.host: the host of the latest run.
'use strict';

(() => {
  const $ = (id) => document.getElementById(id);
  const params = new URLSearchParams(location.search);
  const stats = params.has('stats');
  // The page's own choices, which the native programs do not have.
  const kPageChoices = { scaling: Object.keys(kScalings), renderer: ['webgl2', '2d'] };
  const choice = (name) => (kPageChoices[name].includes(params.get(name)) ? params.get(name)
    : kPageChoices[name][0]);
  const screen = new BumpshowScreen($('screen'),
    { scaling: choice('scaling'), renderer: choice('renderer') });
  const page = { state: 'loading', host: null, screen, loaded: 0, total: 0, printed: [] };
  window.bumpshow = page;

  // The rate of the default configuration: the worklet then plays the
  // samples as they are.
  const kAudioRate = 44100;
  const kDefault = { path: '/default.mod', name: 'default.mod', size: 0 };
  let module = kDefault;
  let audio = null;
  let gain = null;
  let next = null;  // what to play once the current run has ended

  const setState = (state, text) => {
    page.state = state;
    document.body.dataset.state = state;
    if (text !== undefined) $('status').textContent = text;
  };

  // One of the overlay's panels, or none.
  const showPanel = (id) => {
    for (const p of ['loading', 'ready', 'failed']) $(p).hidden = p !== id;
    $('overlay').hidden = id === null;
  };

  const showReady = () => {
    $('module-name').textContent = module === kDefault ? 'with its own music, default.mod'
      : `with ${module.name}`;
    showPanel('ready');
    // After a run the state stays "ended", with its status.
    if (page.state !== 'ended') setState('ready');
  };

  // A failure the page cannot get past: what failed and what to do.
  const failLoad = (title, text) => {
    $('failed-title').textContent = title;
    $('failed-text').textContent = text;
    $('failed-choices').hidden = true;
    showPanel('failed');
    setState('failed', title);
  };

  // --- Loading -----------------------------------------------------------

  class LoadError extends Error {
    constructor(title, text) {
      super(title);
      this.title = title;
      this.text = text;
    }
  }
  const kServe = 'Serve the folder with any static web server (scripts/web does), ' +
    'and open it as http://… instead of a file.';
  const kCurrentBrowser = 'Open it in a current Chromium, Firefox or Safari.';

  // A file's bytes, counted into the progress bar as they arrive.
  async function fetchCounted(name) {
    let response;
    try {
      response = await fetch(name);
    } catch (e) {
      throw new LoadError('The show could not be fetched',
        `${name}: ${e.message}. Check the network connection and reload. ${kServe}`);
    }
    if (!response.ok) {
      throw new LoadError('The show is incomplete on this server',
        `${name}: ${response.status} ${response.statusText}. Build the page again ` +
        '(scripts/web --build) and copy the whole folder.');
    }
    const parts = [];
    let size = 0;
    const reader = response.body.getReader();
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      parts.push(value);
      size += value.length;
      page.loaded += value.length;
      progress();
    }
    const bytes = new Uint8Array(size);
    let at = 0;
    for (const p of parts) {
      bytes.set(p, at);
      at += p.length;
    }
    return bytes;
  }

  function progress() {
    const total = Math.max(page.total, page.loaded, 1);
    $('progress').value = page.loaded / total;
    $('loaded').textContent =
      `${Math.round(page.loaded / 1024)} of ${Math.round(total / 1024)} KB`;
  }

  function loadScript(url) {
    return new Promise((resolve, reject) => {
      const script = document.createElement('script');
      script.src = url;
      script.onload = resolve;
      script.onerror = () => reject(new LoadError('The show could not be fetched', kServe));
      document.head.appendChild(script);
    });
  }

  async function load() {
    if (location.protocol === 'file:') {
      throw new LoadError('This page must come from a web server',
        `Browsers do not let a page opened as a file load its program. ${kServe}`);
    }
    if (typeof WebAssembly !== 'object') {
      throw new LoadError('This browser cannot run the show',
        `It has no WebAssembly. ${kCurrentBrowser}`);
    }
    if (!params.has('check') && typeof AudioWorkletNode === 'undefined') {
      throw new LoadError('This browser cannot play the show\'s music',
        window.isSecureContext ? `It has no AudioWorklet. ${kCurrentBrowser}`
          : 'Browsers play it only on a secure page: serve it over https, or open it ' +
            'as http://localhost or http://127.0.0.1.');
    }
    const site = JSON.parse(new TextDecoder().decode(await fetchCounted('site.json')));
    page.total = site.sizes['bumpshow.js'] + site.sizes['bumpshow.wasm'] +
      site.sizes['bumpshow.data'] + page.loaded;
    progress();
    const [code, wasm, data] = await Promise.all(
      ['bumpshow.js', 'bumpshow.wasm', 'bumpshow.data'].map(fetchCounted));
    await loadScript(URL.createObjectURL(new Blob([code], { type: 'text/javascript' })));
    return createBumpshow({
      host: null,
      wasmBinary: wasm,
      getPreloadedPackage: () => data.buffer,
      locateFile: (file) => file,
      print: (line) => {
        page.printed.push(line);
        console.log(line);
      },
      printErr: (line) => console.warn(line),
    });
  }

  // The program's view of the query: '' or the message of the first
  // parameter it refuses, as the native option would have it.
  function queryError(m) {
    const checking = params.has('check');
    const checked = (checking ? ['time'] : ['only', 'from', 'pacing']).filter((k) => params.has(k))
      .map((k) => [k, params.get(k)]);
    if (checking && params.get('check') !== 'show') checked.push(['only', params.get('check')]);
    for (const [name, value] of checked) {
      const said = m.ccall('bumpshow_option', 'string', ['string', 'string'], [name, value]);
      if (said) return said;
    }
    for (const [name, values] of Object.entries(kPageChoices)) {
      if (params.has(name) && !values.includes(params.get(name))) {
        const option = name === 'scaling' ? "option '--scaling'" : `?${name}`;
        return `${option}: expects one of ${values.join(', ')}`;
      }
    }
    return '';
  }

  // --- Playing -----------------------------------------------------------

  async function openAudio() {
    if (audio) return audio;
    let context;
    try {
      context = new AudioContext({ sampleRate: kAudioRate });
    } catch (e) {
      context = new AudioContext();
    }
    await context.audioWorklet.addModule('audio-worklet.js');
    gain = context.createGain();
    gain.connect(context.destination);
    applyVolume();
    audio = context;
    return audio;
  }

  function applyVolume() {
    const muted = $('mute').getAttribute('aria-pressed') === 'true';
    if (gain) gain.gain.value = muted ? 0 : Number($('volume').value);
  }

  // Starts the show: the whole of it, or from a part to the end.
  async function play(from) {
    if (page.state !== 'ready' && page.state !== 'ended') return;
    const m = await page.machine;
    const only = params.get('only') || '';
    const part = from !== undefined ? from : only || params.get('from') || '';
    const alone = from === undefined && only !== '';
    showPanel(null);
    page.host = null;
    setState('playing', `Playing ${module.name}`);
    let sound;
    try {
      sound = await openAudio();
      await sound.resume();
    } catch (e) {
      failLoad('The music could not start', `${e.message}. ${kCurrentBrowser}`);
      return;
    }
    const host = new BumpshowHost(screen, sound, gain, null);
    host.onPause = (paused) => {
      $('pause').textContent = paused ? 'Resume' : 'Pause';
      $('pause').setAttribute('aria-pressed', String(paused));
      $('status').textContent = paused ? 'Paused' : `Playing ${module.name}`;
    };
    if (stats) {
      host.lines = [];
      host.checkLine = (line) => host.lines.push(line);
    }
    if (document.hidden) host.setPaused('hidden', true);
    m.host = host;
    page.host = host;
    page.printed = [];
    $('pause').disabled = false;
    const played = module;
    const code = await m.ccall('bumpshow_play', 'number', ['string', 'string', 'number', 'number'],
      [played.path, part, alone ? 1 : 0, params.get('pacing') === 'display' ? 1 : 0],
      { async: true });
    $('pause').disabled = true;
    host.onPause(false);
    ended(code, host, played);
  }

  function ended(code, host, played) {
    let text = code === 0 ? 'The show has ended' : `${played.name} could not play (code ${code})`;
    const figures = host.busyFigures();
    if (stats && figures) {
      text += ` · main thread ${figures.mean.toFixed(2)} ms a wait (95%: ` +
        `${figures.p95.toFixed(2)}, max ${figures.max.toFixed(1)}) · late audio: ${host.lateChunks}` +
        ` · ${host.refreshes} refreshes, ${host.presented} pictures drawn`;
    }
    setState('ended', text);
    if (code !== 0 && !next) {
      moduleFailed(played);
    } else if (next) {
      const start = next;
      next = null;
      start();
    } else {
      showReady();
    }
  }

  // The module could not play: why, in plain words, and what to do next.
  function moduleFailed(played) {
    const said = page.printed.find((line) => line.startsWith('MIDAS Error: '));
    const kit = said ? said.slice('MIDAS Error: '.length) : '';
    let why;
    if (played.size === 0 && played !== kDefault) why = `${played.name} is empty.`;
    else if (kit) why = `${played.name} is not a module the show can play (the sound kit says “${kit}”).`;
    else why = `${played.name} could not be played.`;
    $('failed-title').textContent = 'This module cannot play';
    $('failed-text').textContent = `${why} The show plays ProTracker modules (.mod).`;
    $('failed-choices').hidden = false;
    forget(played);
    module = kDefault;
    showPanel('failed');
  }

  // Frees a chosen file's copy in the program's file system.
  function forget(chosen) {
    if (chosen === kDefault) return;
    page.machine.then((m) => {
      try {
        m.FS.unlink(chosen.path);
      } catch (e) { /* already gone */ }
    });
  }

  async function choose(file) {
    if (!file || page.state === 'loading' || page.state === 'failed') return;
    const m = await page.machine;
    const data = new Uint8Array(await file.arrayBuffer());
    try {
      m.FS.mkdir('/upload');
    } catch (e) { /* already there */ }
    const previous = module;
    const path = '/upload/' + Date.now() + '-' + file.name.replace(/[^A-Za-z0-9._-]/g, '_');
    m.FS.writeFile(path, data);
    module = { path, name: file.name, size: data.length };
    if (page.state === 'playing' && page.host) {
      next = () => {
        forget(previous);
        showReady();
      };
      page.host.quit();
    } else {
      forget(previous);
      showReady();
    }
  }

  function pickFile() {
    const input = $('file');
    input.value = '';  // the same file again is a change
    input.click();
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

  function listParts(m) {
    const list = $('parts');
    for (const line of m.ccall('bumpshow_parts', 'string', [], []).split('\n')) {
      if (!line) continue;
      const [name, ms, title] = line.split('\t');
      const item = document.createElement('li');
      const button = document.createElement('button');
      button.type = 'button';
      button.dataset.part = name;
      button.textContent = title[0].toUpperCase() + title.slice(1);
      button.addEventListener('click', () => {
        $('stage').scrollIntoView({ block: 'nearest' });
        play(name);
      });
      const length = document.createElement('span');
      length.className = 'length';
      length.textContent = ` ${(ms / 1000).toFixed(1)} s`;
      item.append(button, length);
      list.append(item);
    }
  }

  // --- Checks on the virtual clock ---------------------------------------

  async function check(m) {
    $('stage').hidden = true;
    $('bar').hidden = true;
    $('about').hidden = true;
    $('checks').hidden = false;
    const error = queryError(m);
    if (error) {
      $('checks').textContent = `error: ${error}\n`;
      setState('failed');
      return;
    }
    const time = (params.get('time') || '12:00:00').split(':').map(Number);
    setState('checking');
    const lines = [];
    m.host = {
      checkLine: (line) => lines.push(line),
      sleep: (ms) => (ms <= 0 ? nextTask() : new Promise((r) => setTimeout(r, ms))),
    };
    const name = params.get('check');
    const code = await m.ccall('bumpshow_check', 'number',
      ['string', 'string', 'number', 'number', 'number'],
      [module.path, name === 'show' ? '' : name, ...time], { async: true });
    $('checks').textContent = lines.join('\n') + '\n';
    setState(code === 0 ? 'done' : 'failed');
  }

  // --- The page's controls -------------------------------------------------

  window.addEventListener('resize', () => screen.redraw());
  document.addEventListener('visibilitychange', () => {
    if (page.state === 'playing' && page.host) page.host.setPaused('hidden', document.hidden);
  });
  $('start').addEventListener('click', () => play());
  $('play-default').addEventListener('click', () => {
    module = kDefault;
    setState('ready');
    play();
  });
  $('choose-another').addEventListener('click', pickFile);
  $('choose').addEventListener('click', pickFile);
  $('file').addEventListener('change', (e) => choose(e.target.files[0]));
  $('pause').addEventListener('click', () => {
    if (page.state === 'playing' && page.host) {
      page.host.setPaused('key', !page.host.pauses.has('key'));
    }
  });
  $('mute').addEventListener('click', () => {
    const muted = $('mute').getAttribute('aria-pressed') !== 'true';
    $('mute').setAttribute('aria-pressed', String(muted));
    $('mute').textContent = muted ? 'Unmute' : 'Mute';
    applyVolume();
  });
  $('volume').addEventListener('input', applyVolume);
  $('fullscreen').addEventListener('click', toggleFullscreen);
  document.addEventListener('keydown', (e) => {
    if (e.key === 'F11') {
      e.preventDefault();
      toggleFullscreen();
    } else if (page.state === 'playing' && page.host) {
      // Keys go to the show, but Tab still moves between the controls and
      // a control takes its own Enter and Space.
      const onControl = e.target instanceof HTMLButtonElement || e.target instanceof HTMLInputElement;
      if (e.key === 'Tab' || (onControl && (e.key === 'Enter' || e.key === ' '))) return;
      if (page.host.keyDown(e)) e.preventDefault();
    } else if (page.state === 'ready' && (e.key === 'Enter' || e.key === ' ') &&
        !(e.target instanceof HTMLButtonElement || e.target instanceof HTMLInputElement)) {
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

  page.machine = load();
  page.machine.then((m) => {
    if (params.has('check')) return check(m);
    listParts(m);
    const error = queryError(m);
    if (error) {
      failLoad('This address asks for something the show does not have', error);
      return;
    }
    showReady();
    if ('serviceWorker' in navigator && location.protocol !== 'file:') {
      navigator.serviceWorker.register('sw.js').catch((e) => console.warn(`No offline copy: ${e}`));
    }
  }, (e) => {
    if (e instanceof LoadError) failLoad(e.title, e.text);
    else failLoad('The show did not start', `${e.message || e}. ${kCurrentBrowser}`);
  });
})();
