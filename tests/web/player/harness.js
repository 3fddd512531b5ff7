// The page's modules over the runner: the tests choose files, play routes, reload and export.
import { makeBlobFs } from '/player/blob_fs.js';
import { entriesOfFileList, gameOfEntries, ChoiceError } from '/player/chosen_game.js';
import { SaveStore, DATA } from '/player/save_store.js';
import { textDevice, dispatchTextEvent, PageText } from '/player/page_text.js';
import { claimGame, gameKey } from '/player/single_instance.js';
import { exitMessage } from '/player/exit_message.js';

const FONTS = [
  '/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf',
  '/usr/share/fonts/opentype/ipafont-mincho/ipamp.ttf',
  '/usr/share/fonts/truetype/fonts-japanese-gothic.ttf',
  '/usr/share/fonts/truetype/fonts-japanese-mincho.ttf',
];
let fonts = null;
async function fontFiles() {
  if (!fonts) {
    fonts = await Promise.all(FONTS.map(async (path) => {
      const answer = await fetch('/fs' + path);
      return { path, bytes: answer.ok ? new Uint8Array(await answer.arrayBuffer()) : null };
    }));
  }
  return fonts;
}

const pageText = new PageText(document.getElementById('text'), document.getElementById('live'));
const textEvents = [];
window.addEventListener('twd3-text', (e) => textEvents.push(e.detail));

let chosen = null;
let release = null;

window.harness = {
  async choose(inputId) {
        document.getElementById('message').textContent = '';
    try {
      chosen = await gameOfEntries(entriesOfFileList(document.getElementById(inputId).files));
      return { kind: chosen.kind, entry: chosen.entry };
    } catch (e) {
      if (!(e instanceof ChoiceError)) throw e;
      document.getElementById('message').textContent = e.message;
      chosen = null;
      return { error: e.message };
    }
  },
  async claim() {
    release = await claimGame(gameKey(chosen));
    return release !== null;
  },
  pageText(on) { pageText.setEnabled(on); },
  async run(events, args = []) {
    const store = await SaveStore.open();
    const out = [];
    const err = [];
    const mod = await createTwd3Headless({
      print: (line) => out.push(line),
      printErr: (line) => err.push(line),
      locateFile: (name) => '/build-web/' + name,
    });
    const FS = mod.FS;
    for (const { path, bytes } of await fontFiles()) {
      if (!bytes) continue;
      FS.mkdirTree(path.slice(0, path.lastIndexOf('/')));
      FS.writeFile(path, bytes);
    }
    FS.mkdir('/games');
    const blobFs = makeBlobFs(FS);
    FS.mount(blobFs, { files: chosen.files }, '/games');
    await store.load(FS);
    store.watch(FS);
    textDevice(FS, (event) => { dispatchTextEvent(event); pageText.handle(event); });
    FS.writeFile('/events', events);

    const t0 = performance.now();
    const status = mod.callMain(['--events', '/events', '--text-out', '/dev/twd3-text', ...args,
                                 '/games/' + chosen.entry]);
    const ms = performance.now() - t0;
    await store.flush(FS);
    blobFs.close();
    document.getElementById('out').textContent = out.join('\n') + '\n' + err.join('\n');
    const text = textEvents.splice(0);
    const boxes = text.filter((e) => e.event === 'box');
    const message = exitMessage(status, err, boxes.length ? boxes[boxes.length - 1].text : null);
    document.getElementById('message').textContent = message || '';
    return { status, out, err, ms, text, message, read: blobFs.bytesRead };
  },
  async games() { return (await SaveStore.open()).games(); },
  async exportGame(game) {
    const zip = await (await SaveStore.open()).exportGame(game);
    const bytes = new Uint8Array(await zip.arrayBuffer());
    let s = '';
    for (let i = 0; i < bytes.length; i++) s += String.fromCharCode(bytes[i]);
    return btoa(s);
  },
  async importZip(base64, game) {
    const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
    return (await SaveStore.open()).importZip(new Blob([bytes]), game);
  },
  async kept() {
    return (await (await SaveStore.open()).all()).map(({ path, bytes }) => ({ path, size: bytes.length }));
  },
  DATA,
};

const script = document.createElement('script');
script.src = '/build-web/twd3-headless-page.js';
script.onload = () => { window.harnessReady = true; };
document.head.append(script);
