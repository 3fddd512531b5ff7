// One tab at a time plays a game, as one copy of the program does natively: two tabs writing the
// same saves would each overwrite the other's. The lock is the browser's (the Web Locks API), held
// while the game plays and let go when the tab closes, however it closes.

// Takes the lock of `key`; resolves to a release function, or to null when another tab holds it.
export async function claimGame(key) {
  if (!navigator.locks) return () => {};  // no locks in this browser: nothing to share them with
  let release;
  const held = new Promise((resolve) => { release = resolve; });
  const granted = await new Promise((resolve) => {
    navigator.locks
      .request('twd3-game:' + key, { ifAvailable: true }, (lock) => {
        resolve(lock !== null);
        return lock ? held : undefined;
      })
      .catch(() => resolve(false));
  });
  return granted ? () => release() : null;
}

// The lock's name for a game chosen: the same folder or image, by its name and size, wherever it
// was chosen from.
export function gameKey(game) {
  const entry = game.files.find((f) => f.path === game.entry);
  const size = entry ? entry.blob.size : game.files.reduce((n, f) => n + f.blob.size, 0);
  return `${game.kind}:${game.entry}:${size}`;
}
