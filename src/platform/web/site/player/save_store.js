// The player's own folders of the program (its data folder, where each game's saves, global.sav and
// read.twd3 are kept under the game's id, and its config folder with settings.ini), kept in the
// browser's IndexedDB. The program writes them as it does natively, each file whole to a
// temporary name renamed over the old one; the page then copies every file so renamed into the
// store in one transaction, which the browser commits whole or not at all: a tab closed at any
// moment leaves each kept file as it was before or as it is now.

import { readZip, writeZip } from './zip.js';

// emscripten's home folder, and the XDG folders below it the program uses when nothing is set.
export const HOME = '/home/web_user';
export const DATA = HOME + '/.local/share/twd3';
export const CONFIG = HOME + '/.config/twd3';
const ROOTS = [DATA, CONFIG];

const DB_VERSION = 1;
const FILES = 'files';

// The atomic writer's temporary files (".NAME.twd3-PID-N.tmp") are never kept.
const isTemporary = (path) => /\/\.[^/]*\.twd3-\d+-\d+\.tmp$/.test(path);
const kept = (path) => ROOTS.some((root) => path.startsWith(root + '/')) && !isTemporary(path);

// The system calls give absolute paths, but as joined: "a//b", "a/./b", "a/../b".
function normalise(path) {
  const out = [];
  for (const part of path.split('/')) {
    if (part === '..') out.pop();
    else if (part && part !== '.') out.push(part);
  }
  return '/' + out.join('/');
}

function request(req) {
  return new Promise((resolve, reject) => {
    req.onsuccess = () => resolve(req.result);
    req.onerror = () => reject(req.error);
  });
}

function done(tx) {
  return new Promise((resolve, reject) => {
    tx.oncomplete = () => resolve();
    tx.onerror = () => reject(tx.error);
    tx.onabort = () => reject(tx.error || new Error('the save was not kept'));
  });
}

export class SaveStore {
  constructor(db) {
    this.db = db;
    this.dirty = new Set();
    this.flushing = Promise.resolve();
    this.scheduled = false;
    this.onError = (e) => console.error('twd3: a save was not kept:', e);
    // The games' folders written to since watch(), and who hears of each write kept.
    this.touched = new Set();
    this.onKept = null;
  }

  static async open(name = 'twd3-saves') {
    const req = indexedDB.open(name, DB_VERSION);
    req.onupgradeneeded = () => req.result.createObjectStore(FILES);
    return new SaveStore(await request(req));
  }

  // Every kept file, { path, bytes, mtime }, its path absolute in the program's file system.
  async all() {
    const tx = this.db.transaction(FILES, 'readonly');
    const store = tx.objectStore(FILES);
    const [keys, values] = await Promise.all([request(store.getAllKeys()), request(store.getAll())]);
    return keys.map((path, i) => ({ path, bytes: values[i].bytes, mtime: values[i].mtime }));
  }

  // Puts the kept files in place before the program starts.
  async load(FS) {
    SaveStore.place(FS, await this.all());
  }

  // The same with files read from the store before (all()), for a program's preRun, which
  // cannot wait.
  static place(FS, files) {
    for (const root of ROOTS) FS.mkdirTree(root);
    for (const { path, bytes, mtime } of files) {
      FS.mkdirTree(path.slice(0, path.lastIndexOf('/')));
      FS.writeFile(path, bytes);
      FS.utime(path, mtime, mtime);
    }
  }

  // From now on, whatever the program writes, renames or removes below its folders is kept.
  watch(FS) {
    const mark = (given) => {
      if (typeof given !== 'string') return;
      const path = normalise(given);
      if (!kept(path)) return;
      if (path.startsWith(DATA + '/') && path.slice(DATA.length + 1).includes('/')) {
        this.touched.add(path.slice(DATA.length + 1).split('/')[0]);
      }
      this.dirty.add(path);
      this.schedule(FS);
    };
    const { rename, unlink, close } = FS;
    FS.rename = function (from, to) {
      const result = rename.apply(this, arguments);
      mark(from);
      mark(to);
      return result;
    };
    FS.unlink = function (path) {
      const result = unlink.apply(this, arguments);
      mark(path);
      return result;
    };
    FS.close = function (stream) {
      const wrote = stream && (stream.flags & 3) !== 0 ? stream.path : null;
      const result = close.apply(this, arguments);
      if (wrote) mark(wrote);
      return result;
    };
  }

  // The writes are kept when the program next lets the page run (its timers' waits).
  schedule(FS) {
    if (this.scheduled) return;
    this.scheduled = true;
    setTimeout(() => {
      this.scheduled = false;
      this.flushing = this.flushing.then(() => this.flushNow(FS)).catch(this.onError);
    }, 0);
  }

  async flushNow(FS) {
    const paths = [...this.dirty];
    this.dirty.clear();
    if (!paths.length) return;
    const tx = this.db.transaction(FILES, 'readwrite');
    const store = tx.objectStore(FILES);
    for (const path of paths) {
      let bytes = null;
      let mtime = 0;
      try {
        const stat = FS.stat(path);
        if (FS.isFile(stat.mode)) {
          bytes = FS.readFile(path);
          mtime = stat.mtime.getTime();
        }
      } catch {
        bytes = null;  // gone: renamed away or removed
      }
      if (bytes) store.put({ bytes, mtime }, path);
      else store.delete(path);
    }
    await done(tx);
    this.onKept?.(paths);
  }

  // Resolves once every write so far is kept.
  async flush(FS) {
    if (this.dirty.size) {
      this.scheduled = false;
      this.flushing = this.flushing.then(() => this.flushNow(FS));
    }
    await this.flushing;
  }

  // The games that have saves: the names of their folders below the data folder.
  async games() {
    const names = new Set();
    for (const { path } of await this.all()) {
      if (path.startsWith(DATA + '/')) {
        const rest = path.slice(DATA.length + 1);
        if (rest.includes('/')) names.add(rest.split('/')[0]);
      }
    }
    return [...names].sort();
  }

  // The saves of the game kept as `game` (its folder's name below the data folder) as one zip:
  // the folder itself, its files byte for byte, to unpack into the desktop's data folder
  // (~/.local/share/twd3/) or to import here.
  async exportGame(game) {
    const prefix = `${DATA}/${game}/`;
    const files = (await this.all())
      .filter(({ path }) => path.startsWith(prefix))
      .map(({ path, bytes, mtime }) => ({ path: game + '/' + path.slice(prefix.length), bytes, mtime }))
      .sort((a, b) => (a.path < b.path ? -1 : a.path > b.path ? 1 : 0));
    return writeZip(files);
  }

  // Takes the saves in a zip made by exportGame (or of the desktop's folder of one game, or of its
  // files alone, which then belong to `game`): they replace the game's kept files of the same
  // names, all in one transaction. Returns the games imported.
  async importZip(blob, game = null, FS = null) {
    const entries = await readZip(blob, 'the saves\' zip');
    const files = [];
    for (const { path, blob: data, mtime } of entries) {
      const parts = path.split('/').filter((p) => p && p !== '.' && p !== '..');
      if (parts.length === 1 && game) parts.unshift(game);
      if (parts.length !== 2) continue;  // only a game's own files, one folder deep
      files.push({ path: `${DATA}/${parts[0]}/${parts[1]}`, bytes: new Uint8Array(await data.arrayBuffer()), mtime });
    }
    const tx = this.db.transaction(FILES, 'readwrite');
    const store = tx.objectStore(FILES);
    for (const { path, bytes, mtime } of files) store.put({ bytes, mtime }, path);
    await done(tx);
    if (FS) {
      for (const { path, bytes } of files) {
        FS.mkdirTree(path.slice(0, path.lastIndexOf('/')));
        FS.writeFile(path, bytes);
      }
    }
    return [...new Set(files.map((f) => f.path.slice(DATA.length + 1).split('/')[0]))];
  }
}
