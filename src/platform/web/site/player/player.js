// The player's page: open a game (dropped, or chosen as a folder, a zip or a disc image's files),
// play it in its frame, keep its saves, list the games played; the page's text beside the
// picture when the player switches it on.

import { ChoiceError, entriesOfDrop, entriesOfFileList, entriesOfHandles, gameOfEntries } from './chosen_game.js';
import { exitMessage } from './exit_message.js';
import { playInFrame } from './game_frame.js';
import { dispatchTextEvent, PageText } from './page_text.js';
import { handlesReadable, pictureOf, RecentGames } from './recent_games.js';
import { SaveStore } from './save_store.js';
import { claimGame, gameKey } from './single_instance.js';
import { attachTouch } from './touch.js';

const $ = (id) => document.getElementById(id);
const TEXT_SETTING = 'twd3-page-text';
const VOLUME_SETTING = 'twd3-volume';

const store = await SaveStore.open();
const recent = await RecentGames.open();
const pageText = new PageText($('page-text'), $('live'));
let current = null;  // { game, key, release, run, entry, handles }

function showProblem(text) {
  $('problem-text').textContent = text;
  $('problem').hidden = false;
  $('open-another').focus();
}

function hideProblem() {
  $('problem').hidden = true;
  $('problem-text').textContent = '';
}

function showOpener() {
  $('player').hidden = true;
  $('game-bar').hidden = true;
  $('opener').hidden = false;
  listRecent();
}

function download(blob, name) {
  const a = document.createElement('a');
  a.href = URL.createObjectURL(blob);
  a.download = name;
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(a.href), 10000);
}

async function exportSaves(folders, name) {
  for (const folder of folders) download(await store.exportGame(folder), `${folder}-saves.zip`);
  if (!folders.length) $('import-result').textContent = `${name}: まだセーブがありません (no saves yet)`;
}

// Plays a game from what the player gave: `entries` a promise of the chosen files, `handles`
// what the browser lets us keep of them for the recent list.
async function open(entries, handles = null) {
  hideProblem();
  if (current) return;
  let game;
  try {
    game = await gameOfEntries(await entries);
  } catch (e) {
    if (!(e instanceof ChoiceError)) throw e;
    showProblem(e.message);
    return;
  }
  await play(game, handles);
}

async function play(game, handles) {
  const key = game.path ? 'demo:' + game.path : gameKey(game);
  const release = await claimGame(key);
  if (!release) {
    showProblem(`${game.name} はほかのタブで遊んでいます。\n${game.name} is being played in another tab: one tab at a time plays a game.`);
    return;
  }
  const entry = await recent.note(key, { name: game.name, kind: game.kind, ...(handles ? { handles } : {}) });
  current = { game, key, release, entry };
  store.touched = new Set();
  $('opener').hidden = true;
  $('player').hidden = false;
  $('game-bar').hidden = false;
  $('page-text').replaceChildren();
  let caption = entry.caption || game.name;
  store.onKept = (paths) => {
    if (!current || current.key !== key) return;
    const fields = { saves: [...new Set([...(entry.saves || []), ...store.touched])], caption };
    // A save is a save point reached: its picture is the recent list's.
    if (paths.some((p) => /\/\d+\.sav$|\/quick\.sav$/.test(p))) {
      const canvas = current.run?.window.document.getElementById('canvas');
      const picture = canvas && pictureOf(canvas);
      if (picture) fields.picture = picture;
    }
    recent.note(key, fields);
  };
  const onText = (event) => {
    if (event.event === 'caption' && event.text) caption = event.text;
    dispatchTextEvent(event);
    pageText.handle(event);
  };
  const onExit = async (status, errorLines, lastBox) => {
    const message = exitMessage(status, errorLines, lastBox);
    const saves = [...new Set([...(entry.saves || []), ...store.touched])];
    await recent.note(key, { saves, caption });
    current?.run?.frame.remove();
    current = null;
    release();
    showOpener();
    if (message) showProblem(message);
    $('progress').textContent = '';
  };
  try {
    current.run = await playInFrame({
      container: $('stage'), game, store, onText, onExit,
      onStatus: (text) => { $('progress').textContent = text; },
      volume: Number($('volume').value) / 100,
    });
  } catch (e) {
    // The program's page did not come: the game is not played, and the page says why.
    $('stage').replaceChildren();
    current = null;
    release();
    showOpener();
    showProblem(String(e.message || e));
    return;
  }
  attachTouch(current.run.frame, current.run.window);
  current.run.window.document.getElementById('canvas')?.focus();
}

async function reopen(entry) {
  hideProblem();
  if (entry.kind === 'demo') {
    await play({ kind: 'demo', name: 'demo', files: [], path: '/games/demo' }, null);
    return;
  }
  if (await handlesReadable(entry.handles)) {
    await open(entriesOfHandles(entry.handles), entry.handles);
    return;
  }
  // The browser kept no way back to the files: the player gives them again.
  showProblem(`${entry.caption || entry.name}: ファイルをもう一度選んでください。\nChoose its ${entry.kind === 'disc' ? 'files' : 'folder'} again.`);
  (entry.kind === 'disc' ? $('files-input') : $('folder-input')).click();
}

async function listRecent() {
  const list = $('recent');
  list.replaceChildren();
  for (const entry of await recent.list()) {
    const item = document.createElement('li');
    const picture = document.createElement('img');
    picture.alt = '';
    if (entry.picture) picture.src = entry.picture;
    else picture.className = 'none';
    const what = document.createElement('div');
    what.className = 'what';
    const caption = document.createElement('div');
    caption.className = 'caption';
    caption.textContent = entry.caption || entry.name;
    const when = document.createElement('div');
    when.className = 'when';
    when.textContent = new Date(entry.lastPlayed).toLocaleString();
    what.append(caption, when);
    const play = document.createElement('button');
    play.type = 'button';
    play.className = 'reopen';
    play.textContent = '遊ぶ';
    play.onclick = () => reopen(entry);
    const exportButton = document.createElement('button');
    exportButton.type = 'button';
    exportButton.className = 'export';
    exportButton.textContent = 'セーブを書き出す';
    exportButton.onclick = () => exportSaves(entry.saves || [], entry.caption || entry.name);
    const forget = document.createElement('button');
    forget.type = 'button';
    forget.textContent = '×';
    forget.title = 'リストから外す (remove from the list; the saves stay)';
    forget.onclick = async () => { await recent.forget(entry.key); listRecent(); };
    item.append(picture, what, play, exportButton, forget);
    list.append(item);
  }
}

// The pickers: the File System Access API where there is one, so the recent list can keep the
// handles; the file inputs otherwise.
$('pick-folder').onclick = async () => {
  if (window.showDirectoryPicker) {
    let handle;
    try {
      handle = await window.showDirectoryPicker({ id: 'twd3-game' });
    } catch {
      return;  // the player closed the dialog
    }
    await open(entriesOfHandles([handle]), [handle]);
  } else {
    $('folder-input').click();
  }
};
$('pick-files').onclick = async () => {
  if (window.showOpenFilePicker) {
    let handles;
    try {
      handles = await window.showOpenFilePicker({ id: 'twd3-game', multiple: true });
    } catch {
      return;
    }
    await open(entriesOfHandles(handles), handles);
  } else {
    $('files-input').click();
  }
};
$('folder-input').onchange = (e) => open(Promise.resolve(entriesOfFileList(e.target.files)));
$('files-input').onchange = (e) => open(Promise.resolve(entriesOfFileList(e.target.files)));
$('play-demo').onclick = () => play({ kind: 'demo', name: 'demo', files: [], path: '/games/demo' }, null);
$('open-another').onclick = () => { hideProblem(); $('pick-folder').focus(); };

const drop = $('drop');
document.addEventListener('dragover', (e) => {
  e.preventDefault();
  drop.classList.add('over');
});
document.addEventListener('dragleave', () => drop.classList.remove('over'));
document.addEventListener('drop', (e) => {
  e.preventDefault();
  drop.classList.remove('over');
  // The handles must be asked for before the event ends.
  const items = Array.from(e.dataTransfer.items || []);
  const handles = Promise.all(items.map((item) => (item.getAsFileSystemHandle ? item.getAsFileSystemHandle() : null)))
    .catch(() => []);
  const entries = entriesOfDrop(e.dataTransfer);
  handles.then((h) => open(entries, h.length && h.every(Boolean) ? h : null));
});

$('close-game').onclick = async () => {
  const run = current?.run;
  if (!run) return;
  await run.stop();
};
$('full-screen').onclick = () => $('stage').requestFullscreen?.();
$('export-current').onclick = () => {
  if (current) exportSaves([...new Set([...(current.entry.saves || []), ...store.touched])], current.game.name);
};
$('import-saves').onclick = () => $('import-input').click();
$('import-current').onclick = () => $('import-input').click();
$('import-input').onchange = async (e) => {
  const file = e.target.files[0];
  if (!file) return;
  try {
    // A zip of a game's files alone belongs to the game playing, whose program sees them at once.
    const folders = current ? [...new Set([...(current.entry.saves || []), ...store.touched])] : [];
    const games = await store.importZip(file, folders.length === 1 ? folders[0] : null, current?.run?.window.FS);
    const said = games.length ? `読み込みました (imported): ${games.join(', ')}` : 'セーブがありません (no saves in the zip)';
    $('import-result').textContent = said;
    $('progress').textContent = said;
  } catch (err) {
    $('import-result').textContent = String(err.message || err);
  }
  e.target.value = '';
};

const textSwitch = $('text-switch');
textSwitch.checked = localStorage.getItem(TEXT_SETTING) === '1';
pageText.setEnabled(textSwitch.checked);
textSwitch.onchange = () => {
  localStorage.setItem(TEXT_SETTING, textSwitch.checked ? '1' : '0');
  pageText.setEnabled(textSwitch.checked);
};

const volume = $('volume');
volume.value = localStorage.getItem(VOLUME_SETTING) ?? '100';
volume.oninput = () => {
  localStorage.setItem(VOLUME_SETTING, volume.value);
  current?.run?.setVolume(Number(volume.value) / 100);
};

if ('serviceWorker' in navigator && location.protocol !== 'file:') {
  navigator.serviceWorker.register('../service_worker.js', { scope: '../' }).catch(() => {});
}

showOpener();
window.twd3Player = { ready: true, store, recent, get current() { return current; } };
