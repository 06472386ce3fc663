// The picture's size: the largest 4:3 canvas that fits the window with the
// control bar in view, below the title and the picture when the window is
// upright, beside the picture when it is low and wide (a phone held
// sideways, where the title goes below). In fullscreen the stage's own CSS
// fills the screen.
'use strict';

(() => {
  const $ = (id) => document.getElementById(id);
  // The canvas's edge, a CSS pixel each side.
  const kEdge = 2;

  function fitStage() {
    const root = document.documentElement;
    const sideways = matchMedia('(orientation: landscape) and (max-height: 560px)').matches;
    const bar = $('bar').getBoundingClientRect();
    const update = $('update').getBoundingClientRect().height;
    const width = root.clientWidth - kEdge - (sideways ? bar.width : 0);
    const height = window.innerHeight - kEdge - update -
      (sideways ? 0 : $('header').getBoundingClientRect().height + bar.height);
    const fit = Math.max(64, Math.floor(Math.min(width, height * 4 / 3)));
    root.style.setProperty('--screen-width', `${fit}px`);
  }

  window.addEventListener('resize', fitStage);
  // The title, the bar and the notice of a new version may change their
  // size (fonts, the notice shown).
  const observer = new ResizeObserver(fitStage);
  for (const id of ['header', 'bar', 'update']) observer.observe($(id));
  fitStage();
})();
