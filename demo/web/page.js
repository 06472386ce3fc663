// The page: loads the program with a progress bar, starts the show on a
// click, a tap or a key (browsers start sound only after a gesture), plays a
// module dropped or chosen, starts the show at a part of the list at any
// time, names the part playing, pauses on P and while the tab is hidden, and
// says what fails in a panel, in a visitor's words, the details behind a
// disclosure.
//
// Query: ?only=NAME plays one part, ?from=NAME the show from that part on,
// ?loop=1 plays the run again and again (the Loop button), ?pacing=display
// one refresh per animation frame, ?scaling=NAME a scaling
// of scalings.js, ?renderer=2d the 2D canvas instead of WebGL2, ?stats the
// figures and every frame's checksum line (host.lines);
// ?check=NAME&time=HH:MM:SS runs a part (or "show") on the virtual clock and
// writes its checksum lines into #checks, then "done".
//
// window.bumpshow.state: loading, ready, playing, ended, checking, done,
// failed; window.bumpshow.host: the host of the latest run;
// window.bumpshow.version: the release's, from site.json.
'use strict';

(() => {
  const $ = (id) => document.getElementById(id);
  const params = new URLSearchParams(location.search);
  const stats = params.has('stats');
  // The page's own choices, which the native programs do not have.
  const kPageChoices = { scaling: Object.keys(kScalings), renderer: ['webgl2', '2d'],
    loop: ['0', '1'] };
  const choice = (name) => (kPageChoices[name].includes(params.get(name)) ? params.get(name)
    : kPageChoices[name][0]);
  const screen = new BumpshowScreen($('screen'),
    { scaling: choice('scaling'), renderer: choice('renderer') });
  const page = { state: 'loading', host: null, screen, loaded: 0, total: 0, printed: [] };
  // The scaling control: the choice draws at once and stays in the address.
  const scalingControl = $('scaling');
  for (const name of kPageChoices.scaling) scalingControl.add(new Option(name, name));
  scalingControl.value = choice('scaling');
  scalingControl.addEventListener('change', () => {
    screen.setScaling(scalingControl.value);
    const address = new URL(location.href);
    address.searchParams.set('scaling', scalingControl.value);
    history.replaceState(null, '', address);
  });
  window.bumpshow = page;

  // The rate of the default configuration: the worklet then plays the
  // samples as they are.
  const kAudioRate = 44100;
  const kRefreshHz = 70;  // the machine's refreshes a second
  const kDefault = { path: '/default.mod', name: 'default.mod', size: 0 };
  let module = kDefault;
  let reading = null;  // the promise of a chosen file's read, while it lasts
  let parts = [];      // {name, ms, title} in show order
  let audio = null;
  let gain = null;
  let worklet = null;  // the worklet's script, fetched with the program
  let next = null;     // what to play once the current run has ended
  let again = null;    // the current run once more, as a new start plays it
  let escaped = false; // Esc ended the current run: no loop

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

  // The failure panel: what failed, what the visitor can do, and behind
  // "Details" what a developer needs; with choices when another module may
  // play.
  const showFailure = (title, text, detail, choices) => {
    $('failed-title').textContent = title;
    $('failed-text').textContent = text;
    $('failed-detail').textContent = detail || '';
    $('failed-details').hidden = !detail;
    $('failed-details').open = false;
    $('failed-choices').hidden = !choices;
    showPanel('failed');
  };

  // A failure the page cannot get past.
  const failLoad = (title, text, detail) => {
    showFailure(title, text, detail, false);
    setState('failed', title);
  };

  // --- Loading -----------------------------------------------------------

  class LoadError extends Error {
    constructor(title, text, detail) {
      super(title);
      this.title = title;
      this.text = text;
      this.detail = detail;
    }
  }
  const kReload = 'Check the connection to the network, then reload the page.';
  const kLater = 'Try again later; if it stays so, tell the site\'s owner.';
  const kAnotherBrowser = 'Open the page in a current Chrome, Edge, Firefox or Safari.';
  const kServe = 'Serve the folder with any static web server (scripts/web does), ' +
    'and open it as http://… instead of a file.';

  // A file's bytes, counted into the progress bar as they arrive.
  async function fetchCounted(name) {
    let response;
    try {
      response = await fetch(name);
    } catch (e) {
      throw new LoadError('The show could not be fetched', kReload, `${name}: ${e.message}`);
    }
    if (!response.ok) {
      throw new LoadError('The show is incomplete on this site', kLater,
        `${name}: ${response.status} ${response.statusText}. Build the page again ` +
        '(scripts/web --build) and copy the whole folder.');
    }
    return readCounted(response.body, (n) => {
      page.loaded += n;
      progress();
    });
  }

  // A stream's bytes, each piece counted as it comes.
  async function readCounted(stream, count) {
    const pieces = [];
    let size = 0;
    const reader = stream.getReader();
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      pieces.push(value);
      size += value.length;
      count(value.length);
    }
    const bytes = new Uint8Array(size);
    let at = 0;
    for (const p of pieces) {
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
      script.onerror = () => reject(new LoadError('The show could not be fetched', kReload,
        'bumpshow.js did not run'));
      document.head.appendChild(script);
    });
  }

  async function load() {
    if (location.protocol === 'file:') {
      throw new LoadError('This page must come from a web site',
        'Browsers do not let a page opened as a file start its program: open it from the ' +
        'site instead.', kServe);
    }
    if (typeof WebAssembly !== 'object') {
      throw new LoadError('This browser cannot run the show', kAnotherBrowser,
        'It has no WebAssembly.');
    }
    if (!params.has('check') && typeof AudioWorkletNode === 'undefined') {
      if (window.isSecureContext) {
        throw new LoadError('This browser cannot play the show\'s music', kAnotherBrowser,
          'It has no AudioWorklet.');
      }
      throw new LoadError('This browser plays the show\'s music only on a secure page',
        'Open the page at its https:// address.',
        'Browsers play it only on a secure page: serve it over https, or open it as ' +
        'http://localhost or http://127.0.0.1.');
    }
    const site = JSON.parse(new TextDecoder().decode(await fetchCounted('site.json')));
    page.version = site.version;
    // Everything the page will ask for comes now, from one release: the
    // worklet too, which a later release must not replace under a running page.
    const files = ['bumpshow.js', 'bumpshow.wasm', 'bumpshow.data', 'audio-worklet.js'];
    page.total = files.reduce((sum, f) => sum + site.sizes[f], page.loaded);
    progress();
    const [code, wasm, data, workletCode] = await Promise.all(files.map(fetchCounted));
    worklet = URL.createObjectURL(new Blob([workletCode], { type: 'text/javascript' }));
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
    await context.audioWorklet.addModule(worklet);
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

  const playing = () => page.state === 'playing' && page.host !== null;

  // The parts a run plays, each with where it starts on the machine's clock.
  function partsOfRun(first, alone) {
    const at = Math.max(0, parts.findIndex((p) => p.name === first));
    const run = first === '' ? parts : alone ? [parts[at]] : parts.slice(at);
    let start = 0;
    return run.map((p) => {
      const timed = { ...p, start };
      start += p.ms;
      return timed;
    });
  }

  // "Playing: PART", and the module when it is not the default.
  const playingText = (part) => `Playing: ${part.title}` +
    (module === kDefault ? '' : ` (${module.name})`);

  // Starts the show: the whole of it, or from a part to the end. A part
  // chosen while the show plays ends that run first.
  async function play(from) {
    if (playing() && from !== undefined) {
      next = () => play(from);
      page.host.quit();
      return;
    }
    if (page.state !== 'ready' && page.state !== 'ended') return;
    if (reading) {
      // Start waits for the module being read, then plays it.
      $('start').disabled = true;
      await reading;
      if (page.state !== 'ready' && page.state !== 'ended') return;
      if (!$('failed').hidden) return;  // refused
    }
    const m = await page.machine;
    const only = params.get('only') || '';
    const part = from !== undefined ? from : only || params.get('from') || '';
    const alone = from === undefined && only !== '';
    const run = partsOfRun(part, alone);
    again = () => play(from);
    escaped = false;
    let shown = run[0];
    showPanel(null);
    page.host = null;
    setState('playing', playingText(shown));
    let sound;
    try {
      sound = await openAudio();
      await sound.resume();
    } catch (e) {
      failLoad('The music could not start', 'Reload the page; if it fails again, try another ' +
        'browser.', e.message);
      return;
    }
    const host = new BumpshowHost(screen, sound, gain, null);
    host.onPause = (paused) => {
      $('pause').textContent = paused ? 'Resume' : 'Pause';
      $('pause').setAttribute('aria-pressed', String(paused));
      $('status').textContent = paused ? 'Paused' : playingText(shown);
    };
    // The part playing, from the machine's clock and the parts' lengths.
    host.onRefresh = (refresh) => {
      const ms = refresh * 1000 / kRefreshHz;
      let now = run[0];
      for (const p of run) if (p.start <= ms) now = p;
      if (now === shown) return;
      shown = now;
      if (!host.paused) $('status').textContent = playingText(shown);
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
    let text = code === 0 ? 'The show has ended' : `${played.name} could not play`;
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
    } else if (code === 0 && looping() && !escaped) {
      again();
    } else {
      showReady();
    }
  }

  const kModules = 'The show plays ProTracker modules (.mod): choose another, or play the default.';

  // The module could not play: why, in plain words, and what to do next.
  function moduleFailed(played) {
    const said = page.printed.find((line) => line.startsWith('MIDAS Error: '));
    const kit = said ? said.slice('MIDAS Error: '.length) : '';
    let why;
    if (played.size === 0 && played !== kDefault) why = `${played.name} is empty.`;
    else if (kit) why = `${played.name} is not a module the show can play.`;
    else why = `${played.name} could not be played.`;
    showFailure('This module cannot play', `${why} ${kModules}`,
      kit ? `The sound kit says “${kit}”.` : '', true);
    forget(played);
    module = kDefault;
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

  // Sizes as a visitor reads them, in MB of 2^20 bytes; one decimal where
  // the whole number would equal the limit's.
  function megabytes(bytes, limit) {
    const mb = bytes / 2 ** 20;
    const whole = Math.round(mb);
    return `${whole === Math.round(limit / 2 ** 20) && bytes !== limit ? mb.toFixed(1) : whole} MB`;
  }

  // A module chosen or dropped: refused before it is read when it is larger
  // than the sound kit takes; else read with its progress shown, then
  // offered to play (at once when a show plays). Start waits meanwhile.
  function choose(file) {
    if (!file || page.state === 'loading' || page.state === 'failed' || reading) return;
    reading = readChosen(file).finally(() => {
      reading = null;
      $('reading').hidden = true;
      $('start').disabled = false;
    });
  }

  async function readChosen(file) {
    const m = await page.machine;
    const limit = m.ccall('bumpshow_module_limit', 'number', [], []);
    if (file.size > limit) {
      const why = `${file.name} is ${megabytes(file.size, limit)}; the show plays modules of ` +
        `up to ${megabytes(limit, limit)}.`;
      // A show that plays goes on, the refusal in the status line.
      if (playing()) $('status').textContent = why;
      else showFailure('This module is too large', `${why} Choose another, or play the default.`, '', true);
      return;
    }
    const status = $('reading');
    status.hidden = false;
    let done = 0;
    let data;
    try {
      data = await readCounted(file.stream(), (n) => {
        done += n;
        status.textContent = `Reading ${file.name}: ${Math.floor(done * 100 / Math.max(1, file.size))} %`;
      });
    } catch (e) {
      showFailure('This file could not be read', `${file.name} could not be read. ${kModules}`,
        e.message, true);
      return;
    }
    try {
      m.FS.mkdir('/upload');
    } catch (e) { /* already there */ }
    const path = '/upload/' + Date.now() + '-' + file.name.replace(/[^A-Za-z0-9._-]/g, '_');
    m.FS.writeFile(path, data);
    const previous = module;
    module = { path, name: file.name, size: data.length };
    const offer = () => {
      forget(previous);
      showReady();
    };
    if (playing()) {
      next = offer;
      page.host.quit();
    } else {
      offer();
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

  const looping = () => $('loop').getAttribute('aria-pressed') === 'true';
  // The Loop button: from the query, and kept in the address as it changes.
  function setLoop(on) {
    $('loop').setAttribute('aria-pressed', String(on));
    const address = new URL(location.href);
    if (on) address.searchParams.set('loop', '1');
    else address.searchParams.delete('loop');
    history.replaceState(null, '', address);
  }

  function toggleMute() {
    const muted = $('mute').getAttribute('aria-pressed') !== 'true';
    $('mute').setAttribute('aria-pressed', String(muted));
    $('mute').textContent = muted ? 'Unmute' : 'Mute';
    applyVolume();
  }

  function listParts(m) {
    const list = $('parts');
    for (const line of m.ccall('bumpshow_parts', 'string', [], []).split('\n')) {
      if (!line) continue;
      const [name, ms, title] = line.split('\t');
      const part = { name, ms: Number(ms), title: title[0].toUpperCase() + title.slice(1) };
      parts.push(part);
      const item = document.createElement('li');
      const button = document.createElement('button');
      button.type = 'button';
      button.dataset.part = name;
      button.textContent = part.title;
      button.addEventListener('click', () => {
        $('stage').scrollIntoView({ block: 'nearest' });
        play(name);
      });
      const length = document.createElement('span');
      length.className = 'length';
      length.textContent = ` ${(part.ms / 1000).toFixed(1)} s`;
      item.append(button, length);
      list.append(item);
    }
  }

  // --- Checks on the virtual clock ---------------------------------------

  async function check(m) {
    $('show').hidden = true;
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

  document.addEventListener('visibilitychange', () => {
    if (playing()) page.host.setPaused('hidden', document.hidden);
  });
  const online = () => document.body.classList.toggle('offline', !navigator.onLine);
  window.addEventListener('online', online);
  window.addEventListener('offline', online);
  online();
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
    if (playing()) page.host.setPaused('key', !page.host.pauses.has('key'));
  });
  $('mute').addEventListener('click', toggleMute);
  $('loop').addEventListener('click', () => setLoop(!looping()));
  setLoop(choice('loop') === '1');
  $('volume').addEventListener('input', applyVolume);
  $('fullscreen').addEventListener('click', toggleFullscreen);
  document.addEventListener('keydown', (e) => {
    // Keys with Ctrl, Alt or Meta are the browser's.
    if (e.ctrlKey || e.altKey || e.metaKey) return;
    const onControl = e.target instanceof HTMLButtonElement || e.target instanceof HTMLInputElement ||
      e.target instanceof HTMLElement && e.target.closest('summary, a');
    const key = e.key.length === 1 ? e.key.toLowerCase() : e.key;
    if (key === 'F11' || key === 'f') {
      e.preventDefault();
      toggleFullscreen();
    } else if (key === 'm') {
      e.preventDefault();
      toggleMute();
    } else if (playing()) {
      // Keys go to the show, but Tab still moves between the controls and
      // a control takes its own Enter and Space.
      if (e.key === 'Tab' || (onControl && (e.key === 'Enter' || e.key === ' '))) return;
      if (e.key === 'Escape') escaped = true;
      if (page.host.keyDown(e)) e.preventDefault();
    } else if (page.state === 'ready' && (e.key === 'Enter' || e.key === ' ') && !onControl) {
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
      failLoad('This address asks for something the show does not have',
        'Open the page at its address without the part after “?”.', error);
      return;
    }
    showReady();
    watchReleases(playing);
  }, (e) => {
    if (e instanceof LoadError) failLoad(e.title, e.text, e.detail);
    else failLoad('The show did not start', 'Reload the page; if it fails again, try another browser.',
      String(e.message || e));
  });
})();
