// The games played on this page, newest first: caption, when last played, a small picture of
// where the player was, and, where the browser lets a page keep them (the File System Access API),
// the handles of the folder or files, so that one click opens the game again.

const DB = 'twd3-recent';
const GAMES = 'games';
const KEPT = 20;

function request(req) {
  return new Promise((resolve, reject) => {
    req.onsuccess = () => resolve(req.result);
    req.onerror = () => reject(req.error);
  });
}

export class RecentGames {
  constructor(db) {
    this.db = db;
  }

  static async open() {
    const req = indexedDB.open(DB, 1);
    req.onupgradeneeded = () => req.result.createObjectStore(GAMES);
    return new RecentGames(await request(req));
  }

  async list() {
    const tx = this.db.transaction(GAMES, 'readonly');
    const games = await request(tx.objectStore(GAMES).getAll());
    return games.sort((a, b) => b.lastPlayed - a.lastPlayed);
  }

  // Adds or updates the game `key`: { name, caption, kind, picture, handles, saves }.
  async note(key, fields) {
    const tx = this.db.transaction(GAMES, 'readwrite');
    const store = tx.objectStore(GAMES);
    const old = (await request(store.get(key))) || {};
    const entry = { ...old, ...fields, key, lastPlayed: Date.now() };
    // A handle that cannot be stored (another browser's) is left out, never the whole entry.
    try {
      store.put(entry, key);
    } catch {
      delete entry.handles;
      store.put(entry, key);
    }
    await new Promise((resolve, reject) => {
      tx.oncomplete = resolve;
      tx.onerror = () => reject(tx.error);
    });
    const all = await this.list();
    if (all.length > KEPT) {
      const trim = this.db.transaction(GAMES, 'readwrite');
      for (const old of all.slice(KEPT)) trim.objectStore(GAMES).delete(old.key);
    }
    return entry;
  }

  async forget(key) {
    const tx = this.db.transaction(GAMES, 'readwrite');
    tx.objectStore(GAMES).delete(key);
    await new Promise((resolve) => { tx.oncomplete = resolve; });
  }
}

// Whether the page may read the kept handles again; asks the player when the browser wants that
// (which needs the click that reopens the game).
export async function handlesReadable(handles) {
  if (!handles || !handles.length) return false;
  for (const handle of handles) {
    if (!handle.queryPermission) return false;
    let state = await handle.queryPermission({ mode: 'read' });
    if (state === 'prompt') state = await handle.requestPermission({ mode: 'read' });
    if (state !== 'granted') return false;
  }
  return true;
}

// A small picture of the canvas (160x120), or null when the browser keeps its pixels from us.
export function pictureOf(canvas) {
  try {
    const small = document.createElement('canvas');
    small.width = 160;
    small.height = 120;
    small.getContext('2d').drawImage(canvas, 0, 0, 160, 120);
    return small.toDataURL('image/png');
  } catch {
    return null;
  }
}
