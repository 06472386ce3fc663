// The offline worker (sw.js) and new releases: registers the worker; when a
// worker of a new release has its files, the page reloads into it at once
// when nothing plays, else says "A new version is ready" with a button that
// does. On the first visit the worker takes the page without a reload.
//
// watchReleases(playing): playing() tells whether the show plays now.
// window.bumpshow.release: the worker waiting to take over, if any.
'use strict';

function watchReleases(playing) {
  if (!('serviceWorker' in navigator) || location.protocol === 'file:') return;
  const workers = navigator.serviceWorker;
  const returning = workers.controller !== null;
  let reloading = false;

  const takeOver = (worker) => {
    reloading = true;
    worker.postMessage('take over');
  };
  // Now when nothing plays, else when the visitor says so.
  const offer = (go) => {
    if (!playing()) {
      go();
      return;
    }
    document.getElementById('update').hidden = false;
    document.getElementById('reload').onclick = go;
  };
  const ready = (worker) => {
    if (!returning || reloading) return;
    window.bumpshow.release = worker;
    offer(() => takeOver(worker));
  };
  // The page reloads once the new release's worker controls it, so that the
  // page and all it loads come from one release; so does a page of the old
  // release that another one handed over.
  workers.addEventListener('controllerchange', () => {
    if (reloading) location.reload();
    else if (returning) offer(() => location.reload());
  });
  workers.register('sw.js', { updateViaCache: 'none' }).then((registration) => {
    if (registration.waiting) ready(registration.waiting);
    // A page that came from the offline copy asks for the newest at once.
    if (returning) registration.update().catch(() => {});
    registration.addEventListener('updatefound', () => {
      const worker = registration.installing;
      worker.addEventListener('statechange', () => {
        if (worker.state === 'installed') ready(worker);
      });
    });
  }, (e) => console.warn(`No offline copy: ${e}`));
}
