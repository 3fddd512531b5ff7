// One game played in a frame of its own: the window program's page (../index.html) started over
// the chosen files, its saves from the store, its text to the page. A game that ends takes its
// program with it; the next one gets a fresh frame, as the desktop starts the program again.

import { makeBlobFs } from './blob_fs.js';
import { SaveStore } from './save_store.js';
import { textDevice } from './page_text.js';

// Where the chosen files appear in the program's file system.
export const CHOSEN = '/chosen';
const TEXT_DEVICE = '/dev/twd3-text';
// What the program says on standard error when the game it was given cannot be opened.
const CANNOT_OPEN = /^twd3: (cannot play the disc image |no game folder or disc image |cannot open the game folder |.* holds no game )/;

// The frame's picture fills it, four by three, and the frame's own status line stays hidden: the
// player's page says what happens.
const FRAME_STYLE = `
  html, body { height: 100%; overflow: hidden; background: #000; }
  main { padding: 0 !important; height: 100%; justify-content: center; }
  #status { display: none; }
`;

// Scales the canvas to the largest size the frame holds, its own proportions kept (the program
// sets its size: the picture and the menu bar).
function fitCanvas(win) {
  const canvas = win.document.getElementById('canvas');
  if (!canvas) return;
  const fit = () => {
    const w = canvas.width;
    const h = canvas.height;
    if (!w || !h) return;
    const scale = Math.min(win.innerWidth / w, win.innerHeight / h);
    canvas.style.setProperty('width', `${Math.floor(w * scale)}px`, 'important');
    canvas.style.setProperty('height', `${Math.floor(h * scale)}px`, 'important');
  };
  win.addEventListener('resize', fit);
  new win.MutationObserver(fit).observe(canvas, { attributes: true, attributeFilter: ['width', 'height'] });
  fit();
}

// The page's volume over all the frame's sound: every audio context the program makes plays
// through a gain of ours. Returns the setter.
function volumeControl(win, volume) {
  const gains = [];
  const Real = win.AudioContext || win.webkitAudioContext;
  if (!Real) return () => {};
  class PageAudioContext extends Real {
    constructor(...args) {
      super(...args);
      const gain = this.createGain();
      gain.gain.value = volume;
      gain.connect(super.destination);
      Object.defineProperty(this, 'destination', { get: () => gain });
      gains.push(gain);
    }
  }
  win.AudioContext = PageAudioContext;
  if (win.webkitAudioContext) win.webkitAudioContext = PageAudioContext;
  return (value) => {
    volume = value;
    for (const gain of gains) gain.gain.value = value;
  };
}

// Plays `game` (from chosen_game.js) in a new frame inside `container`. `onText` hears each event
// of the text-out stream, `onExit(status, errorLines, lastBox)` the program's end. Resolves to
// { frame, window, stop } once the program is on its way.
export async function playInFrame({ container, game, store, onText, onExit, onStatus = () => {}, args = [],
                                    volume = 1, src = '../index.html?wait' }) {
  const kept = await store.all();
  const frame = document.createElement('iframe');
  frame.className = 'twd3-frame';
  frame.title = game.name;
  frame.allow = 'fullscreen; gamepad; autoplay';
  frame.src = src;
  const loaded = new Promise((resolve, reject) => {
    frame.onload = resolve;
    frame.onerror = () => reject(new Error('the game page did not load'));
  });
  container.append(frame);
  await loaded;
  const win = frame.contentWindow;
  const style = win.document.createElement('style');
  style.textContent = FRAME_STYLE;
  win.document.head.append(style);
  fitCanvas(win);
  const setVolume = volumeControl(win, volume);

  const errorLines = [];
  let lastBox = null;
  let started = false;  // the game's first event came: its files are open
  let blobFs = null;
  let ended = false;
  // A game of the page's own (the demo) is in the program's files already.
  const target = game.path || `${CHOSEN}/${game.entry}`;
  win.twd3.start(['--text-out', TEXT_DEVICE, ...args, target]);
  const M = win.Module;
  M.preRun = M.preRun || [];
  M.preRun.push(() => {
    const FS = win.FS;
    if (!game.path) {
      FS.mkdir(CHOSEN);
      blobFs = makeBlobFs(FS);
      FS.mount(blobFs, { files: game.files }, CHOSEN);
    }
    SaveStore.place(FS, kept);
    store.watch(FS);
    textDevice(FS, (event) => {
      started = true;
      if (event.event === 'box') lastBox = event.text;
      if (event.event === 'answer' || event.event === 'text') lastBox = null;
      onText(event);
    }, TEXT_DEVICE);
  });
  const setStatus = M.setStatus;
  M.setStatus = (text) => {
    setStatus?.(text);
    onStatus(text);
  };
  const printErr = M.printErr;
  M.printErr = (line) => {
    errorLines.push(line);
    if (errorLines.length > 50) errorLines.shift();
    printErr(line);
    // A game the program cannot open sends it to its own list of games, whose dialogs cannot
    // reach the player's files: the page ends it and says why, as it offers the next game.
    if (!started && CANNOT_OPEN.test(line)) {
      finish(2).then(() => frame.remove());
    }
  };
  const finish = async (status) => {
    if (ended) return;
    ended = true;
    try {
      await store.flush(win.FS);
    } catch (e) {
      errorLines.push(String(e));
    }
    blobFs?.close();
    onExit(status, errorLines, lastBox);
  };
  const exited = M.onExit;
  M.onExit = (status) => {
    exited?.(status);
    finish(status);
  };
  M.onAbort = (what) => {
    errorLines.push(String(what));
    finish(1);
  };
  return {
    frame,
    window: win,
    setVolume,
    // Ends the game without its program's leave (the page closes it): what was written is kept.
    async stop() {
      await finish(0);
      frame.remove();
    },
  };
}
