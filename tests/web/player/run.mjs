// The player's page modules in headless Chromium (Debian's), over the runner built for a page:
// games opened from the file input (a folder, a disc image, a zip), their errors shown in the page,
// saves kept across a reload and exported byte for byte as the native runner writes them.
//   node --test tests/web/player/run.mjs  (playwright-core from tests/web/node_modules)
// TWD3_WEB_BUILD: the web build (build-web), TWD3_WEB_SITE: its page (build-web/site),
// TWD3_NATIVE_HEADLESS: the native runner (build/twd3-headless), TWD3_SHOTS: a folder for the
// screenshots.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '../../..');
const webBuild = path.resolve(process.env.TWD3_WEB_BUILD || path.join(root, 'build-web'));
const nativeHeadless = process.env.TWD3_NATIVE_HEADLESS || path.join(root, 'build/twd3-headless');
const shots = process.env.TWD3_SHOTS || null;
// The window's page, built by TWD3_WEB_WINDOW=1 scripts/build-web; its tests are skipped without it.
const site = path.resolve(process.env.TWD3_WEB_SITE || path.join(webBuild, 'site'));
const siteBuilt = fs.existsSync(path.join(site, 'twd3.js'));

const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'twd3-player-'));
let server, browser, base;

// The routes: three pages, a quick save, a page on; then, in a later run, the quick save loaded.
const firstRoute = ['state', ...Array(3).fill(['click 10 10', 'advance 3000']).flat(),
                    'key F5', 'advance 500', 'state', 'click 10 10', 'advance 3000', 'state', 'close']
  .join('\n') + '\n';
const secondRoute = ['state', 'key F9', 'advance 3000', 'state', 'close'].join('\n') + '\n';

// The first prefix that matches serves: the page's sources over the built site, so the tests
// see the page as it is in the tree.
const playerSources = path.join(root, 'src/platform/web/site/player');
const serve = [
  ['/build-web/', webBuild],
  ['/player/', playerSources],
  ['/harness/', here],
  ['/fs/usr/share/fonts/', '/usr/share/fonts'],
  ['/site/service_worker.js', path.join(playerSources, 'service_worker.js')],
  ['/site/player/', playerSources],
  ['/site/', site],
];
const types = { '.js': 'text/javascript', '.mjs': 'text/javascript', '.html': 'text/html',
                '.wasm': 'application/wasm', '.css': 'text/css', '.svg': 'image/svg+xml',
                '.webmanifest': 'application/manifest+json' };

// The demo as the tree holds it: what playing it wrote beside it (saves, their cards, the text
// read; git ignores them) is left behind.
const playedFile = (name) => /\.sav(\.card)?$|^read\.twd3$/.test(name);
function copyDemo(to) {
  fs.cpSync(path.join(root, 'games/demo'), to, { recursive: true, filter: (from) => !playedFile(path.basename(from)) });
}

// The tracks of a cue sheet of one .bin: number, data or audio, first sector (and that of INDEX 00).
function cueTracks(cue) {
  const lba = (msf) => msf.split(':').map(Number).reduce((m, s, i) => (i === 1 ? m * 60 + s : i === 2 ? m * 75 + s : s), 0);
  const tracks = [];
  for (const line of fs.readFileSync(cue, 'utf8').split('\n')) {
    let m;
    if ((m = /TRACK (\d+) (\S+)/.exec(line))) tracks.push({ point: Number(m[1]), data: m[2] !== 'AUDIO' });
    else if ((m = /INDEX 0([01]) (\S+)/.exec(line))) tracks.at(-1)[m[1] === '0' ? 'index0' : 'plba'] = lba(m[2]);
  }
  return tracks;
}

// The same disc as an Alcohol 120% image: the cue's tracks as the .mds's, the .bin as the .mdf.
function alcoholOf(cue, bin, out) {
  const tracks = cueTracks(cue);
  const leadOut = fs.statSync(bin).size / 2352;
  const sessionAt = 88;
  const blocksAt = sessionAt + 24;
  const blocks = tracks.length + 3;
  const extrasAt = blocksAt + blocks * 80;
  const footerAt = extrasAt + tracks.length * 8;
  const nameAt = footerAt + 16;
  const d = Buffer.alloc(nameAt + 6);
  d.write('MEDIA DESCRIPTOR', 0, 'latin1');
  d[16] = 1;
  d[17] = 3;
  d.writeUInt16LE(1, 0x14);
  d.writeUInt32LE(sessionAt, 0x50);
  d.writeInt32LE(-150, sessionAt);
  d.writeInt32LE(leadOut, sessionAt + 4);
  d.writeUInt16LE(1, sessionAt + 8);
  d[sessionAt + 10] = blocks;
  d[sessionAt + 11] = 3;
  d.writeUInt16LE(1, sessionAt + 12);
  d.writeUInt16LE(tracks.length, sessionAt + 14);
  d.writeUInt32LE(blocksAt, sessionAt + 20);
  for (let i = 0; i < 3; i++) d[blocksAt + i * 80 + 4] = 0xa0 + i;
  tracks.forEach((t, i) => {
    const b = blocksAt + (i + 3) * 80;
    d[b] = t.data ? 0xaa : 0xa9;
    d[b + 2] = t.data ? 0x14 : 0x10;
    d[b + 4] = t.point;
    const address = t.plba + 150;
    d[b + 9] = Math.floor(address / 4500);
    d[b + 10] = Math.floor(address / 75) % 60;
    d[b + 11] = address % 75;
    d.writeUInt32LE(extrasAt + i * 8, b + 12);
    d.writeUInt16LE(2352, b + 16);
    d.writeUInt32LE(t.plba, b + 36);
    d.writeUInt32LE(t.plba * 2352, b + 40);
    d.writeUInt32LE(1, b + 48);
    d.writeUInt32LE(footerAt, b + 52);
    d.writeUInt32LE(i === 0 ? 150 : t.plba - (t.index0 ?? t.plba), extrasAt + i * 8);
    d.writeUInt32LE((tracks[i + 1]?.plba ?? leadOut) - t.plba, extrasAt + i * 8 + 4);
  });
  d.writeUInt32LE(nameAt, footerAt);
  d.write('*.mdf', nameAt, 'latin1');
  fs.mkdirSync(out, { recursive: true });
  fs.writeFileSync(path.join(out, 'demo.mds'), d);
  fs.copyFileSync(bin, path.join(out, 'demo.mdf'));
}

// The same disc as a CloneCD image: the cue's tracks as the .ccd's table, the .bin as the .img.
function cloneCdOf(cue, bin, out) {
  const tracks = cueTracks(cue);
  const leadOut = fs.statSync(bin).size / 2352;
  let text = `[CloneCD]\r\nVersion=3\r\n[Disc]\r\nTocEntries=${tracks.length + 3}\r\nSessions=1\r\nDataTracksScrambled=0\r\nCDTextLength=0\r\n[Session 1]\r\nPreGapMode=1\r\n`;
  let entry = 0;
  const add = (point, control, plba) => {
    const a = plba + 150;
    text += `[Entry ${entry++}]\r\nSession=1\r\nPoint=0x${point.toString(16).padStart(2, '0')}\r\nADR=0x01\r\nControl=0x0${control}\r\n` +
      `TrackNo=0\r\nAMin=0\r\nASec=0\r\nAFrame=0\r\nALBA=-150\r\nZero=0\r\nPMin=${Math.floor(a / 4500)}\r\n` +
      `PSec=${Math.floor(a / 75) % 60}\r\nPFrame=${a % 75}\r\nPLBA=${plba}\r\n`;
  };
  add(0xa0, 4, 4350);
  add(0xa1, 0, 4350);
  add(0xa2, 0, leadOut);
  for (const t of tracks) add(t.point, t.data ? 4 : 0, t.plba);
  for (const t of tracks) {
    text += `[TRACK ${t.point}]\r\nMODE=${t.data ? 1 : 0}\r\n`;
    if (t.index0 !== undefined) text += `INDEX 0=${t.index0}\r\n`;
    text += `INDEX 1=${t.plba}\r\n`;
  }
  fs.mkdirSync(out, { recursive: true });
  fs.writeFileSync(path.join(out, 'demo.ccd'), text);
  fs.copyFileSync(bin, path.join(out, 'demo.img'));
}

function native(args, home) {
  const run = spawnSync(nativeHeadless, args, {
    env: { ...process.env, HOME: home, XDG_DATA_HOME: path.join(home, 'data') }, encoding: 'utf8' });
  return { status: run.status, out: run.stdout.split('\n').filter(Boolean) };
}

before(async () => {
  copyDemo(path.join(tmp, 'demo'));
  // The demo's disc as scripts/make-demo-disc makes it, from the clean copy.
  fs.mkdirSync(path.join(tmp, 'disc'));
  execFileSync(path.join(root, 'scripts/make-disc'), [path.join(tmp, 'demo'), path.join(tmp, 'disc/demo.cue'),
                                                     'tone:4:440:8000', 'tone:4:660:8000']);
  fs.writeFileSync(path.join(tmp, 'firstRoute'), firstRoute);
  fs.writeFileSync(path.join(tmp, 'secondRoute'), secondRoute);
  server = http.createServer((req, res) => {
    const url = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    const match = serve.find(([prefix]) => url.startsWith(prefix));
    let file = match && (url === match[0] ? match[1] : path.join(match[1], url.slice(match[0].length)));
    if (file && fs.existsSync(file) && fs.statSync(file).isDirectory()) file = path.join(file, 'index.html');
    if (!file || !file.startsWith(match[1]) || !fs.existsSync(file)) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(res);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  base = `http://127.0.0.1:${server.address().port}`;
  browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox'] });
});

after(async () => {
  await browser?.close();
  server?.close();
  fs.rmSync(tmp, { recursive: true, force: true });
});

async function openHarness(context) {
  const page = await context.newPage();
  page.on('pageerror', (e) => console.error('page error:', e));
  await page.goto(`${base}/harness/harness.html`);
  await page.waitForFunction(() => window.harnessReady === true);
  return page;
}

async function choose(page, input, files) {
  await page.bringToFront();
  await page.setInputFiles('#' + input, files);
  return page.evaluate((id) => window.harness.choose(id), input);
}

// The box that says where the saves of a folder that cannot be written go: natively only for such
// a folder, here for every chosen one.
const notFallbackBox = (line) => !line.startsWith('[box] twd3 | ゲームのフォルダに書き込めない');

const run = (page, events, args = []) =>
  page.evaluate(([e, a]) => window.harness.run(e, a), [events, args]);

function unzip(base64) {
  const dir = fs.mkdtempSync(path.join(tmp, 'zip-'));
  fs.writeFileSync(path.join(dir, 'saves.zip'), Buffer.from(base64, 'base64'));
  execFileSync('python3', ['-c', 'import sys,zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])',
                           path.join(dir, 'saves.zip'), path.join(dir, 'out')]);
  return path.join(dir, 'out');
}

test('a folder, then its disc image, play the route as the native runner does; saves last across a reload and export byte for byte', async () => {
  const home = path.join(tmp, 'native-home');
  // The native runner plays a copy of its own, which it may write into.
  const nativeGame = path.join(tmp, 'native-demo');
  copyDemo(nativeGame);
  const first = native(['--skip-read-only', '--events', path.join(tmp, 'firstRoute'), nativeGame], home);
  const second = native(['--skip-read-only', '--events', path.join(tmp, 'secondRoute'), nativeGame], home);
  assert.equal(first.status, 0);

  const context = await browser.newContext();
  let page = await openHarness(context);
  assert.deepEqual(await choose(page, 'folder', path.join(tmp, 'demo')), { kind: 'folder', entry: 'demo' });
  const played = await run(page, firstRoute, ['--skip-read-only']);
  assert.equal(played.status, 0, played.err.join('\n'));
  // A chosen folder is read-only: the saves go where a read-only folder's go natively.
  assert.deepEqual(played.out.filter(notFallbackBox), first.out);
  const games = await page.evaluate(() => window.harness.games());
  assert.equal(games.length, 1);

  await page.reload();
  await page.waitForFunction(() => window.harnessReady === true);
  await choose(page, 'folder', path.join(tmp, 'demo'));
  const again = await run(page, secondRoute, ['--skip-read-only']);
  assert.deepEqual(again.out.filter(notFallbackBox), second.out);

  const exported = unzip(await page.evaluate((g) => window.harness.exportGame(g), games[0]));
  const names = fs.readdirSync(path.join(exported, games[0])).sort();
  assert.deepEqual(names, ['quick.sav', 'read.twd3']);
  for (const name of names) {
    assert.deepEqual(fs.readFileSync(path.join(exported, games[0], name)),
                     fs.readFileSync(path.join(nativeGame, name)), name);
  }

  // A fresh browser profile takes the zip back and loads the quick save from it.
  const fresh = await browser.newContext();
  const other = await openHarness(fresh);
  const zip = fs.readFileSync(path.join(path.dirname(exported), 'saves.zip')).toString('base64');
  assert.deepEqual(await other.evaluate(([z]) => window.harness.importZip(z), [zip]), games);
  await choose(other, 'folder', path.join(tmp, 'demo'));
  const imported = await run(other, secondRoute, ['--skip-read-only']);
  assert.deepEqual(imported.out.filter(notFallbackBox), second.out);
  await fresh.close();

  // The disc image: the same route, its saves under the disc's own id.
  page = await openHarness(context);
  assert.deepEqual(await choose(page, 'files', [path.join(tmp, 'disc/demo.cue'), path.join(tmp, 'disc/demo.bin')]),
                   { kind: 'disc', entry: 'demo.cue' });
  const disc = await run(page, firstRoute, ['--skip-read-only']);
  assert.equal(disc.status, 0, disc.err.join('\n'));
  assert.deepEqual(disc.out.filter(notFallbackBox), first.out);
  // The image is read where the game reads it, never whole: its directories, the files the route
  // opens, nothing of the audio tracks.
  const image = fs.statSync(path.join(tmp, 'disc/demo.bin')).size;
  assert.ok(disc.read < image / 2, `${disc.read} of ${image} bytes read`);
  // An .iso alone plays the same.
  const iso = path.join(tmp, 'demo.iso');
  execFileSync('genisoimage', ['-quiet', '-J', '-R', '-V', 'TWD3_DEMO', '-o', iso, path.join(tmp, 'demo')]);
  assert.deepEqual(await choose(page, 'files', [iso]), { kind: 'disc', entry: 'demo.iso' });
  const fromIso = await run(page, firstRoute);
  assert.equal(fromIso.status, 0, fromIso.err.join('\n'));
  assert.deepEqual(fromIso.out.filter(notFallbackBox), first.out);

  // A CloneCD image of the same disc, chosen as its .ccd and .img.
  const ccd = path.join(tmp, 'ccd');
  cloneCdOf(path.join(tmp, 'disc/demo.cue'), path.join(tmp, 'disc/demo.bin'), ccd);
  assert.deepEqual(await choose(page, 'files', [path.join(ccd, 'demo.ccd'), path.join(ccd, 'demo.img')]),
                   { kind: 'disc', entry: 'demo.ccd' });
  const fromCcd = await run(page, firstRoute);
  assert.equal(fromCcd.status, 0, fromCcd.err.join('\n'));
  assert.deepEqual(fromCcd.out.filter(notFallbackBox), first.out);
  const mds = path.join(tmp, 'mds');
  alcoholOf(path.join(tmp, 'disc/demo.cue'), path.join(tmp, 'disc/demo.bin'), mds);
  assert.deepEqual(await choose(page, 'files', [path.join(mds, 'demo.mds'), path.join(mds, 'demo.mdf')]),
                   { kind: 'disc', entry: 'demo.mds' });
  const fromMds = await run(page, firstRoute);
  assert.equal(fromMds.status, 0, fromMds.err.join('\n'));
  assert.deepEqual(fromMds.out.filter(notFallbackBox), first.out);

  // Kept under the disc's own id, as the native runner keeps them, byte for byte.
  const discHome = path.join(tmp, 'native-disc-home');
  assert.equal(native(['--skip-read-only', '--events', path.join(tmp, 'firstRoute'), path.join(tmp, 'disc/demo.cue')], discHome).status, 0);
  const [discId] = fs.readdirSync(path.join(discHome, 'data/twd3'));
  assert.ok((await page.evaluate(() => window.harness.games())).includes(discId));
  const discSaves = unzip(await page.evaluate((g) => window.harness.exportGame(g), discId));
  for (const name of ['quick.sav', 'read.twd3']) {
    assert.deepEqual(fs.readFileSync(path.join(discSaves, discId, name)),
                     fs.readFileSync(path.join(discHome, 'data/twd3', discId, name)), name);
  }
  await context.close();
});

test('what cannot be played is told in the page in the program\'s words', async () => {
  const disc = path.join(tmp, 'disc');
  const cut = path.join(tmp, 'cut');
  fs.mkdirSync(cut);
  fs.copyFileSync(path.join(disc, 'demo.cue'), path.join(cut, 'demo.cue'));
  fs.writeFileSync(path.join(cut, 'demo.bin'), fs.readFileSync(path.join(disc, 'demo.bin')).subarray(0, 300000));
  const empty = path.join(tmp, 'empty/notes');
  fs.mkdirSync(empty, { recursive: true });
  fs.writeFileSync(path.join(empty, 'readme.txt'), 'no game here\n');
  const broken = path.join(tmp, 'broken/game');
  fs.mkdirSync(broken, { recursive: true });
  fs.writeFileSync(path.join(broken, '0.txt'), '*START\nGOTO *MISSING\n');
  const twoSheets = path.join(tmp, 'two');
  fs.mkdirSync(twoSheets);
  fs.copyFileSync(path.join(disc, 'demo.cue'), path.join(twoSheets, 'a.cue'));
  fs.copyFileSync(path.join(disc, 'demo.cue'), path.join(twoSheets, 'b.cue'));
  const cases = [
    // [what is chosen, the input, the message in the page; a run's message when the page lets it play]
    ['a sheet without its sectors', 'files', [path.join(disc, 'demo.cue')],
     'demo.bin is missing: choose it together with demo.cue'],
    ['two sheets', 'files', [path.join(twoSheets, 'a.cue'), path.join(twoSheets, 'b.cue')],
     'a.cue and b.cue are several disc images: choose one at a time'],
    ['a cut-short image', 'files', [path.join(cut, 'demo.cue'), path.join(cut, 'demo.bin')], null,
     /^cannot play the disc image demo\.cue line 5: .* lies past the end of demo\.bin \(300000 bytes\)/],
    ['a folder with no scenario', 'folder', empty, null, /^シナリオファイルがありません$/],
    ['a script error', 'folder', broken, null, /^ラベル\*MISSINGが見つかりません。$/],
  ];
  const context = await browser.newContext();
  const page = await openHarness(context);
  for (const [what, input, files, chooseMessage, runMessage] of cases) {
    const chosen = await choose(page, input, files);
    let shown = chooseMessage;
    if (chooseMessage) {
      assert.deepEqual(chosen, { error: chooseMessage }, what);
    } else {
      assert.equal(chosen.error, undefined, what);
      const played = await run(page, 'tick\ntick\n');
      assert.notEqual(played.status, 0, what);
      assert.match(played.message, runMessage, what);
      shown = played.message;
    }
    assert.equal(await page.textContent('#message'), shown, what);
    if (shots) await page.screenshot({ path: path.join(shots, what.replaceAll(' ', '-') + '.png') });
  }
  await context.close();
});

test('a zip of the game plays as its folder; its text reaches the page, the twd3-text event and the live region', async () => {
  const zip = path.join(tmp, 'demo.zip');
  execFileSync('python3', ['-c', `
import sys, zipfile, os
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:
    for top, folders, files in sorted(os.walk(sys.argv[2])):
        for name in sorted(files):
            inside = os.path.relpath(os.path.join(top, name), sys.argv[2])
            z.write(os.path.join(top, name), 'demo/' + inside, zipfile.ZIP_STORED if name.endswith('.avi') else zipfile.ZIP_DEFLATED)
`, zip, path.join(tmp, 'demo')]);
  const reference = path.join(tmp, 'reference.jsonl');
  const nativeGame = path.join(tmp, 'text-demo');
  copyDemo(nativeGame);
  const native = spawnSync(nativeHeadless,
                           ['--events', path.join(tmp, 'firstRoute'), '--text-out', reference, nativeGame],
                           { env: { ...process.env, HOME: path.join(tmp, 'text-home') }, encoding: 'utf8' });
  assert.equal(native.status, 0);

  const context = await browser.newContext();
  const page = await openHarness(context);
  assert.deepEqual(await choose(page, 'files', [zip]), { kind: 'folder', entry: 'demo' });
  await page.evaluate(() => window.harness.pageText(true));
  const played = await run(page, firstRoute);
  assert.equal(played.status, 0, played.err.join('\n'));
  const lines = fs.readFileSync(reference, 'utf8').split('\n').filter(Boolean).map((l) => JSON.parse(l));
  assert.deepEqual(played.text, lines);
  const shown = await page.textContent('#text');
  for (const { event, text } of lines) if (event === 'text') assert.ok(shown.includes(text.replaceAll('\n', '')), text);
  assert.equal(await page.textContent('#live'), '終了しますか');
  // The text is the page's own: a reader's dictionary selects it.
  const selected = await page.evaluate(() => {
    const p = document.querySelector('#text p');
    const range = document.createRange();
    range.selectNodeContents(p);
    getSelection().removeAllRanges();
    getSelection().addRange(range);
    return getSelection().toString();
  });
  assert.equal(selected, lines.find((l) => l.event === 'text').text);
  if (shots) await page.screenshot({ path: path.join(shots, 'page-text.png') });

  // Choices: listed in the text, the one taken marked, announced.
  const choosing = path.join(tmp, 'choosing/game');
  fs.mkdirSync(choosing, { recursive: true });
  execFileSync('python3', ['-c', 'import sys; open(sys.argv[1], "wb").write(sys.argv[2].encode("cp932"))',
                           path.join(choosing, '0.txt'),
                           '*START\nどちらへ行く？\\\nSELECT 2,"左",*LEFT,"右",*RIGHT\n*LEFT\n左へ行った。@\nEND\n*RIGHT\n右へ行った。@\nEND\n']);
  await choose(page, 'folder', choosing);
  const chosen = await run(page, 'until PageWait\nclick 320 240\nuntil ChoiceWait\nchoose 2\nuntil ClickWait\n');
  assert.equal(chosen.status, 0, chosen.err.join('\n'));
  assert.deepEqual(await page.$$eval('#text ol li', (items) => items.map((li) => li.textContent)), ['左', '右']);
  assert.equal(await page.textContent('#text li[aria-current]'), '右');
  assert.equal(await page.textContent('#live'), '右へ行った。');

  // A zip from a Japanese Windows: names in Shift_JIS, without the UTF-8 flag.
  const sjis = path.join(tmp, 'sjis.zip');
  execFileSync('python3', ['-c', `
import sys, zipfile, os
class Raw(zipfile.ZipInfo):
    __slots__ = ('raw',)
    def _encodeFilenameFlags(self):
        return self.raw, self.flag_bits
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:
    for top, folders, files in sorted(os.walk(sys.argv[2])):
        for name in sorted(files):
            inside = os.path.relpath(os.path.join(top, name), sys.argv[2]).replace('/', '\\\\')
            info = Raw(inside)
            info.raw = ('デモ\\\\' + inside).encode('cp932')
            info.compress_type = zipfile.ZIP_DEFLATED
            z.writestr(info, open(os.path.join(top, name), 'rb').read())
`, sjis, path.join(tmp, 'demo')]);
  assert.deepEqual(await choose(page, 'files', [sjis]), { kind: 'folder', entry: 'デモ' });
  const fromSjis = await run(page, 'tick\nadvance 3000\n');
  assert.equal(fromSjis.status, 0, fromSjis.err.join('\n'));
  assert.equal(fromSjis.text.find((e) => e.event === 'text').text, 'ようこそ、ｔｗｄ３のデモへ。');
  await context.close();
});

test('a second tab of the same game is refused while the first plays it', async () => {
  const context = await browser.newContext();
  const first = await openHarness(context);
  const second = await openHarness(context);
  await choose(first, 'folder', path.join(tmp, 'demo'));
  await choose(second, 'folder', path.join(tmp, 'demo'));
  assert.equal(await first.evaluate(() => window.harness.claim()), true);
  assert.equal(await second.evaluate(() => window.harness.claim()), false);
  // Another game is another lock.
  await choose(second, 'files', [path.join(tmp, 'disc/demo.cue'), path.join(tmp, 'disc/demo.bin')]);
  assert.equal(await second.evaluate(() => window.harness.claim()), true);
  // The first tab's lock goes with it.
  await first.close();
  await choose(second, 'folder', path.join(tmp, 'demo'));
  assert.equal(await second.evaluate(() => window.harness.claim()), true);
  await context.close();
});

// The player's page over the window's program.
async function openPlayer(context) {
  const page = await context.newPage();
  page.on('pageerror', (e) => console.error('page error:', e));
  await page.goto(`${base}/site/player/`);
  await page.waitForFunction(() => window.twd3Player?.ready === true);
  await page.evaluate(() => {
    window.heard = [];
    window.addEventListener('twd3-text', (e) => window.heard.push(e.detail));
  });
  return page;
}

const heardTexts = (page) => page.evaluate(() => window.heard.filter((e) => e.event === 'text').length);
const canvas = (page) => page.frameLocator('iframe.twd3-frame').locator('#canvas');
async function untilHeard(page, count) {
  await page.waitForFunction((n) => window.heard.filter((e) => e.event === 'text').length >= n, count,
                             { timeout: 30000 });
}
// A key to the game, as the window's keyboard handler hears it.
async function gameKey(page, key) {
  await canvas(page).focus();
  await page.frameLocator('iframe.twd3-frame').locator('#canvas').press(key);
}
async function untilKept(page, name) {
  await page.waitForFunction(async (n) => (await window.twd3Player.store.all()).some((f) => f.path.endsWith('/' + n)),
                             name, { timeout: 20000 });
}

// The whole picture is in the window, whatever its size and however the header wraps.
async function assertPictureInWindow(page) {
  for (const [width, height] of [[800, 600], [1000, 650], [1400, 800], [1280, 720]]) {
    await page.setViewportSize({ width, height });
    // Until the frame has scaled the canvas to its new size.
    await page.waitForFunction(([w, h]) => {
      const win = document.querySelector('iframe.twd3-frame').contentWindow;
      const c = win.document.getElementById('canvas');
      const scale = Math.min(win.innerWidth / c.width, win.innerHeight / c.height);
      return window.innerWidth === w && window.innerHeight === h &&
             Math.abs(c.getBoundingClientRect().height - Math.floor(c.height * scale)) < 1;
    }, [width, height]);
    const shown = await canvas(page).boundingBox();
    assert.ok(shown.y >= 0 && shown.y + shown.height <= height && shown.x >= 0 && shown.x + shown.width <= width,
              `${width}×${height}: ${JSON.stringify(shown)}`);
    assert.equal(await page.evaluate(() => window.scrollY), 0);
  }
}

test('the player\'s page plays the chosen folder in the window, keeps its quick save across a reload and exports it as the native runner writes it', { skip: !siteBuilt }, async () => {
  const home = path.join(tmp, 'page-native-home');
  const nativeGame = path.join(tmp, 'page-native-demo');
  copyDemo(nativeGame);
  assert.equal(native(['--events', path.join(tmp, 'firstRoute'), nativeGame], home).status, 0);

  const context = await browser.newContext();
  let page = await openPlayer(context);
  // What the program says on standard error (the frame's console), its boxes among it.
  const said = [];
  page.on('console', (message) => said.push(message.text()));
  await page.check('#text-switch');
  await page.setInputFiles('#folder-input', path.join(tmp, 'demo'));
  await untilHeard(page, 1);
  await canvas(page).click({ position: { x: 300, y: 300 } });
  await untilHeard(page, 2);
  await canvas(page).click({ position: { x: 300, y: 300 } });
  await untilHeard(page, 3);
  assert.match(await page.textContent('#page-text'), /「こんにちは。案内役です」/);
  assert.equal(await page.textContent('#live'), '「こんにちは。案内役です」');
  await gameKey(page, 'F5');
  await untilKept(page, 'quick.sav');
  if (shots) await page.screenshot({ path: path.join(shots, 'player-saved.png') });

  const download = page.waitForEvent('download');
  await page.click('#export-current');
  const zipPath = path.join(tmp, 'page-saves.zip');
  await (await download).saveAs(zipPath);
  const out = path.join(tmp, 'page-saves');
  execFileSync('python3', ['-c', 'import sys,zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])', zipPath, out]);
  const [folder] = fs.readdirSync(out);
  assert.deepEqual(fs.readFileSync(path.join(out, folder, 'quick.sav')), fs.readFileSync(path.join(nativeGame, 'quick.sav')));

  // The chosen files are read-only by nature and the saves are in the page's store: the first
  // save tells nothing of where saves go.
  assert.deepEqual(said.filter((line) => line.startsWith('[box]')), []);

  // After a reload the recent list holds the game; with no handle kept, it asks for the folder
  // again, and the quick save is there to load.
  await page.reload();
  await page.waitForFunction(() => window.twd3Player?.ready === true);
  await page.evaluate(() => {
    window.heard = [];
    window.addEventListener('twd3-text', (e) => window.heard.push(e.detail));
  });
  assert.match(await page.textContent('#recent'), /TWD3 デモ/);
  // With a picture of where the quick save was made.
  assert.match(await page.getAttribute('#recent img', 'src'), /^data:image\/png;base64,/);
  if (shots) await page.screenshot({ path: path.join(shots, 'player-recent.png') });
  const chooser = page.waitForEvent('filechooser');
  await page.click('#recent .reopen');
  await (await chooser).setFiles(path.join(tmp, 'demo'));
  await untilHeard(page, 1);
  await gameKey(page, 'F9');
  await page.waitForFunction(() => window.heard.some((e) => e.event === 'text' && e.text === '「こんにちは。案内役です」'),
                             null, { timeout: 30000 });
  if (shots) await page.screenshot({ path: path.join(shots, 'player-loaded.png') });

  // A second tab of the same game is refused; the first plays on.
  const second = await openPlayer(context);
  await second.setInputFiles('#folder-input', path.join(tmp, 'demo'));
  await second.waitForSelector('#problem:not([hidden])');
  assert.match(await second.textContent('#problem-text'), /another tab/);
  assert.equal(await second.locator('iframe').count(), 0);
  await context.close();

  // Another browser takes the exported zip and loads the quick save from it.
  const other = await browser.newContext();
  const elsewhere = await openPlayer(other);
  await elsewhere.setInputFiles('#import-input', zipPath);
  await elsewhere.waitForFunction(() => document.getElementById('import-result').textContent.startsWith('読み込みました'));
  await elsewhere.setInputFiles('#folder-input', path.join(tmp, 'demo'));
  await untilHeard(elsewhere, 1);
  await assertPictureInWindow(elsewhere);
  await gameKey(elsewhere, 'F9');
  await elsewhere.waitForFunction(() => window.heard.some((e) => e.event === 'text' && e.text === '「こんにちは。案内役です」'),
                                  null, { timeout: 30000 });
  await other.close();
});

test('the player\'s page names a missing companion file, plays the disc image dropped onto it by touch and shows a damaged image and a script error in the program\'s words', { skip: !siteBuilt }, async () => {
  const context = await browser.newContext({ hasTouch: true });
  const page = await openPlayer(context);
  await page.setInputFiles('#files-input', [path.join(tmp, 'disc/demo.cue')]);
  await page.waitForSelector('#problem:not([hidden])');
  assert.equal(await page.textContent('#problem-text'), 'demo.bin is missing: choose it together with demo.cue');
  if (shots) await page.screenshot({ path: path.join(shots, 'player-missing.png') });

  // The demo's disc image, its two files dropped onto the page, plays as its folder does.
  await page.evaluate(() => {
    const input = document.createElement('input');
    input.type = 'file';
    input.multiple = true;
    input.id = 'to-drop';
    document.body.append(input);
  });
  await page.setInputFiles('#to-drop', [path.join(tmp, 'disc/demo.cue'), path.join(tmp, 'disc/demo.bin')]);
  await page.evaluate(() => {
    const dropped = new DataTransfer();
    for (const file of document.getElementById('to-drop').files) dropped.items.add(file);
    document.getElementById('drop').dispatchEvent(new DragEvent('drop', { dataTransfer: dropped, bubbles: true, cancelable: true }));
  });
  await untilHeard(page, 1);
  assert.equal((await page.evaluate(() => window.heard.find((e) => e.event === 'text'))).text, 'ようこそ、ｔｗｄ３のデモへ。');
  // A tap is a click: the next text.
  const picture = await canvas(page).boundingBox();
  await page.touchscreen.tap(picture.x + picture.width / 2, picture.y + picture.height / 2);
  await untilHeard(page, 2);
  assert.equal(await heardTexts(page), 2);
  // A long press holds the right button, which hides the text window until the finger lifts; a
  // swipe down opens the backlog.
  const cdp = await context.newCDPSession(page);
  const at = (fx, fy) => ({ x: picture.x + picture.width * fx, y: picture.y + picture.height * fy });
  const touch = (type, point) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: point ? [point] : [] });
  const firstGlyphs = async () => page.screenshot({ clip: { ...at(0.05, 0.76), width: picture.width * 0.2, height: picture.height * 0.07 } });
  const shown = await firstGlyphs();
  await touch('touchStart', at(0.5, 0.5));
  await page.waitForTimeout(1000);
  assert.notDeepEqual(await firstGlyphs(), shown, 'a long press hides the text window');
  if (shots) await page.screenshot({ path: path.join(shots, 'player-long-press.png') });
  await touch('touchEnd');
  await page.waitForTimeout(500);
  assert.deepEqual(await firstGlyphs(), shown, 'lifting the finger shows it again');
  assert.equal(await heardTexts(page), 2, 'and reads nothing on');
  await touch('touchStart', at(0.5, 0.3));
  for (const fy of [0.35, 0.45, 0.55, 0.65]) await touch('touchMove', at(0.5, fy));
  await touch('touchEnd');
  await page.waitForTimeout(500);
  if (shots) await page.screenshot({ path: path.join(shots, 'player-backlog.png') });
  assert.notDeepEqual(await firstGlyphs(), shown, 'a swipe down opens the backlog');
  // The right button closes it; then two fingers call up the menu, over the picture's top.
  await touch('touchStart', at(0.5, 0.5));
  await page.waitForTimeout(1000);
  await touch('touchEnd');
  await page.waitForTimeout(500);
  assert.deepEqual(await firstGlyphs(), shown, 'a long press closes the backlog');
  const underMenu = async () => page.screenshot({ clip: { ...at(0, 0.04), width: picture.width * 0.3, height: picture.height * 0.2 } });
  const noMenu = await underMenu();
  await touch('touchStart', at(0.4, 0.5));
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [at(0.4, 0.5), at(0.6, 0.5)] });
  await touch('touchEnd');
  await page.waitForTimeout(500);
  if (shots) await page.screenshot({ path: path.join(shots, 'player-menu.png') });
  assert.notDeepEqual(await underMenu(), noMenu, 'two fingers open the menu');
  await gameKey(page, 'Escape');
  assert.equal(await page.isVisible('#problem'), false);
  if (shots) await page.screenshot({ path: path.join(shots, 'player-disc.png') });
  await page.click('#close-game');
  await page.waitForSelector('#opener:not([hidden])');
  assert.equal(await page.locator('iframe').count(), 0);
  assert.equal(await page.isVisible('#game-bar'), false);

  // A cut-short image: the program's words, not its own list of games.
  const cut = path.join(tmp, 'page-cut');
  fs.mkdirSync(cut);
  fs.copyFileSync(path.join(tmp, 'disc/demo.cue'), path.join(cut, 'demo.cue'));
  fs.writeFileSync(path.join(cut, 'demo.bin'), fs.readFileSync(path.join(tmp, 'disc/demo.bin')).subarray(0, 300000));
  await page.setInputFiles('#files-input', [path.join(cut, 'demo.cue'), path.join(cut, 'demo.bin')]);
  await page.waitForSelector('#problem:not([hidden])', { timeout: 30000 });
  assert.match(await page.textContent('#problem-text'),
               /^cannot play the disc image demo\.cue line 5: .* lies past the end of demo\.bin \(300000 bytes\)/);
  assert.equal(await page.locator('iframe').count(), 0);
  if (shots) await page.screenshot({ path: path.join(shots, 'player-cut-image.png') });

  const broken = path.join(tmp, 'page-broken/game');
  fs.mkdirSync(broken, { recursive: true });
  fs.writeFileSync(path.join(broken, '0.txt'), '*START\nGOTO *MISSING\n');
  await page.setInputFiles('#folder-input', broken);
  await page.waitForFunction(() => window.heard.some((e) => e.event === 'box'), null, { timeout: 30000 });
  if (shots) await page.screenshot({ path: path.join(shots, 'player-script-error-box.png') });
  // The box's OK, in the middle of the picture; the window's dialogs take a button held for a
  // frame or two, as a hand holds it.
  const box = await canvas(page).boundingBox();
  await page.mouse.move(box.x + box.width / 2, box.y + box.height * 0.537);
  await page.waitForTimeout(200);
  await page.mouse.down();
  await page.waitForTimeout(200);
  await page.mouse.up();
  await page.waitForSelector('#problem:not([hidden])', { timeout: 30000 });
  assert.equal(await page.textContent('#problem-text'), 'ラベル*MISSINGが見つかりません。');
  assert.equal(await page.locator('iframe').count(), 0);
  if (shots) await page.screenshot({ path: path.join(shots, 'player-script-error.png') });
  await context.close();
});

test('after the first visit the player\'s page and the demo load without the network', { skip: !siteBuilt }, async () => {
  const context = await browser.newContext();
  const page = await openPlayer(context);
  await page.evaluate(async () => {
    await navigator.serviceWorker.ready;
    // The worker keeps the site as it installs; wait until the program is among it.
    for (;;) {
      const cache = await caches.open('twd3-site-v1');
      const kept = (await cache.keys()).map((r) => new URL(r.url).pathname);
      if (kept.some((p) => p.endsWith('/twd3.data')) && kept.some((p) => p.endsWith('/player/player.js'))) return;
      await new Promise((resolve) => setTimeout(resolve, 200));
    }
  });
  const manifest = await page.evaluate(async () => (await fetch(document.querySelector('link[rel=manifest]').href)).json());
  assert.equal(manifest.display, 'standalone');
  await context.setOffline(true);
  await page.reload();
  await page.waitForFunction(() => window.twd3Player?.ready === true);
  await page.evaluate(() => {
    window.heard = [];
    window.addEventListener('twd3-text', (e) => window.heard.push(e.detail));
  });
  await page.click('#play-demo');
  await untilHeard(page, 1);
  if (shots) await page.screenshot({ path: path.join(shots, 'player-offline.png') });
  await context.close();
});

test('the saves outlive the browser: a profile closed and opened again still holds them, and never a half-written file', async () => {
  const profile = fs.mkdtempSync(path.join(tmp, 'profile-'));
  const launch = () => chromium.launchPersistentContext(profile, { executablePath: '/usr/bin/chromium', args: ['--no-sandbox'] });
  // A profile's browser is its own: closed whatever happens, or node would wait for it.
  const inProfile = async (body) => {
    const context = await launch();
    try {
      return await body(await openHarness(context));
    } finally {
      await context.close();
    }
  };
  const before = await inProfile(async (page) => {
    await choose(page, 'folder', path.join(tmp, 'demo'));
    assert.equal((await run(page, firstRoute, ['--skip-read-only'])).status, 0);
    return page.evaluate(() => window.harness.kept());
  });
  const after = await inProfile((page) => page.evaluate(() => window.harness.kept()));
  assert.deepEqual(after, before);
  assert.deepEqual(after.map((f) => path.basename(f.path)).sort(), ['quick.sav', 'read.twd3']);
});

test('a folder chosen through the File System Access API opens again from the recent list in one click', { skip: !siteBuilt }, async () => {
  const context = await browser.newContext();
  let page = await openPlayer(context);
  // The demo in the page's private file system: its handles stand for the folder a player picks
  // in the browser's dialog, which a test cannot click.
  await page.evaluate(() => {
    const input = document.createElement('input');
    input.type = 'file';
    input.id = 'to-private';
    input.webkitdirectory = true;
    document.body.append(input);
  });
  await page.setInputFiles('#to-private', path.join(tmp, 'demo'));
  await page.evaluate(async () => {
    const root = await navigator.storage.getDirectory();
    const demo = await root.getDirectoryHandle('demo', { create: true });
    for (const file of document.getElementById('to-private').files) {
      const parts = file.webkitRelativePath.split('/').slice(1);
      let folder = demo;
      for (const part of parts.slice(0, -1)) folder = await folder.getDirectoryHandle(part, { create: true });
      const writable = await (await folder.getFileHandle(parts.at(-1), { create: true })).createWritable();
      await writable.write(file);
      await writable.close();
    }
    window.showDirectoryPicker = async () => demo;
  });
  await page.click('#pick-folder');
  await untilHeard(page, 1);
  await page.click('#close-game');
  await page.waitForSelector('#opener:not([hidden])');

  await page.reload();
  await page.waitForFunction(() => window.twd3Player?.ready === true);
  await page.evaluate(() => {
    window.heard = [];
    window.addEventListener('twd3-text', (e) => window.heard.push(e.detail));
  });
  let asked = false;
  page.on('filechooser', () => { asked = true; });
  await page.click('#recent .reopen');
  await untilHeard(page, 1);
  assert.equal(asked, false, 'no files asked for');
  assert.equal(await page.isVisible('#problem'), false);
  await context.close();
});
