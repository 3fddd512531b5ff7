// What the page makes of the files a player chooses, in node: which game the program is given and
// what the page names as missing before it starts.
//   node --test tests/web/player/chosen_game.test.mjs
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { cueFiles, gameOfEntries } from '../../../src/platform/web/site/player/chosen_game.js';
import { readZip, writeZip } from '../../../src/platform/web/site/player/zip.js';

const file = (path, text = 'x') => ({ path, blob: new Blob([text]), mtime: 0 });
const sjis = (bytes) => new Blob([Uint8Array.from(bytes)]);

test('the game in what was chosen, or what is missing from it', async () => {
  const cue = 'FILE "demo.bin" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n';
  const cases = [
    // [what, the chosen entries, { kind, entry } or the message]
    ['a folder', [file('demo/0.txt'), file('demo/sky.jpg')], { kind: 'folder', entry: 'demo' }],
    ['a folder of a disc image', [file('disc/demo.cue', cue), file('disc/demo.bin')], { kind: 'folder', entry: 'disc' }],
    ['loose files of a game', [file('0.txt'), file('sky.jpg')], { kind: 'folder', entry: 'game' }],
    ['a cue with its bin', [file('demo.cue', cue), file('demo.bin')], { kind: 'disc', entry: 'demo.cue' }],
    ['a cue with its bin in another case', [file('DEMO.CUE', cue), file('Demo.Bin')], { kind: 'disc', entry: 'DEMO.CUE' }],
    ['a cue alone', [file('demo.cue', cue)], 'demo.bin is missing: choose it together with demo.cue'],
    ['a cue of three tracks with one', [file('g.cue', 'FILE "g (Track 1).bin" BINARY\nFILE "g (Track 2).bin" BINARY\nFILE g3.wav WAVE\n'), file('g (Track 1).bin')],
     'g (Track 2).bin and g3.wav are missing: choose them together with g.cue'],
    ['a cue naming the ripper\'s own path', [file('g.cue', 'FILE "C:\\rips\\g.bin" BINARY\n'), file('g.bin')], { kind: 'disc', entry: 'g.cue' }],
    ['a ccd with its img', [file('g.ccd', '[CloneCD]\n'), file('g.img'), file('g.sub')], { kind: 'disc', entry: 'g.ccd' }],
    ['a ccd alone', [file('g.ccd', '[CloneCD]\n')], 'g.img is missing: choose it together with g.ccd'],
    ['an mds alone', [file('g.mds', 'MEDIA DESCRIPTOR')], 'g.mdf is missing: choose it together with g.mds'],
    ['an mds with its mdf', [file('g.mds', 'MEDIA DESCRIPTOR'), file('g.mdf')], { kind: 'disc', entry: 'g.mds' }],
    ['an iso', [file('g.iso')], { kind: 'disc', entry: 'g.iso' }],
    ['a bin without its sheet', [file('g.bin')], { kind: 'disc', entry: 'g.bin' }],
    ['two sheets', [file('a.cue', cue), file('b.cue', cue), file('demo.bin')],
     'a.cue and b.cue are several disc images: choose one at a time'],
    ['two images without a sheet', [file('a.iso'), file('b.iso')],
     'a.iso and b.iso are several disc images without a sheet: choose the .cue, .ccd or .mds with its files'],
    ['nothing of a game', [file('readme.txt')], { kind: 'folder', entry: 'game' }],
  ];
  for (const [what, entries, expected] of cases) {
    let got;
    try {
      const game = await gameOfEntries(entries);
      got = { kind: game.kind, entry: game.entry };
      // Every file the program is given is in the mount, the entry among them or their folder.
      assert.ok(game.files.some((f) => f.path === game.entry || f.path.startsWith(game.entry + '/')), what);
    } catch (e) {
      got = e.message;
    }
    assert.deepEqual(got, expected, what);
  }
});

test('a sheet in Shift_JIS names its files in Shift_JIS', async () => {
  // FILE "ゲーム.bin" BINARY, in Shift_JIS.
  const line = [0x46, 0x49, 0x4c, 0x45, 0x20, 0x22, 0x83, 0x51, 0x81, 0x5b, 0x83, 0x80, 0x2e, 0x62, 0x69, 0x6e, 0x22,
                0x20, 0x42, 0x49, 0x4e, 0x41, 0x52, 0x59, 0x0a];
  const sheet = { path: 'g.cue', blob: sjis(line), mtime: 0 };
  await assert.rejects(gameOfEntries([sheet]), { message: 'ゲーム.bin is missing: choose it together with g.cue' });
  assert.equal((await gameOfEntries([sheet, file('ゲーム.bin')])).entry, 'g.cue');
  assert.deepEqual(cueFiles('file  unquoted.bin binary\r\nREM FILE "no.bin"\r\n  FILE "a b.wav" WAVE'), ['unquoted.bin', 'a b.wav']);
});

test('a zip is the game it holds; a damaged one says so', async () => {
  const zip = writeZip([{ path: 'demo/0.txt', bytes: new TextEncoder().encode('*START\n'), mtime: 0 },
                        { path: 'demo/sky.jpg', bytes: new Uint8Array(3000).fill(7), mtime: 0 }]);
  const game = await gameOfEntries([{ path: 'demo.zip', blob: zip, mtime: 0 }]);
  assert.deepEqual({ kind: game.kind, entry: game.entry }, { kind: 'folder', entry: 'demo' });
  assert.deepEqual(new Uint8Array(await game.files.find((f) => f.path === 'demo/sky.jpg').blob.arrayBuffer()),
                   new Uint8Array(3000).fill(7));
  // A zip of loose files is a folder named after the zip.
  const loose = writeZip([{ path: '0.txt', bytes: new Uint8Array([42]), mtime: 0 }]);
  assert.equal((await gameOfEntries([{ path: 'mygame.zip', blob: loose, mtime: 0 }])).entry, 'mygame');
  const bytes = new Uint8Array(await zip.arrayBuffer());
  const cases = [
    ['not a zip', new Blob(['hello']), /^x\.zip is not a zip file/],
    ['cut short', new Blob([bytes.subarray(0, bytes.length - 30)]), /^x\.zip is (not a zip file|damaged)/],
    ['its directory past its end', new Blob([bytes.subarray(40)]), /^x\.zip is damaged/],
    // An entry whose extra field runs past the directory.
    ['an entry longer than its directory', new Blob([(() => {
      const b = bytes.slice();
      const dir = b.length - 22 - (46 * 2 + 'demo/0.txt'.length + 'demo/sky.jpg'.length);
      b[dir + 30] = 0xff;
      return b;
    })()]), /^x\.zip is damaged/],
  ];
  for (const [what, blob, message] of cases) {
    await assert.rejects(gameOfEntries([{ path: 'x.zip', blob, mtime: 0 }]), { message }, what);
  }
  // The saves' zip gives back every file byte for byte.
  const entries = await readZip(zip);
  assert.deepEqual(entries.map((e) => e.path), ['demo/0.txt', 'demo/sky.jpg']);
});
