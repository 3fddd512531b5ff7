// The player's page modules in headless Chromium (Debian's), over the runner built for a page:
// games opened from the file input (a folder, a disc image, a zip), their errors shown in the page,
// saves kept across a reload and exported byte for byte as the native runner writes them.
//   node tests/web/player/run.mjs   (TWD3_WEB_BUILD, TWD3_NATIVE_BUILD: the two build folders)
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
const webBuild = process.env.TWD3_WEB_BUILD || path.join(root, 'build-web');
const nativeBuild = process.env.TWD3_NATIVE_BUILD || path.join(root, 'build');
const shots = process.env.TWD3_SHOTS || null;

const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'twd3-player-'));
let server, browser, base;

// The routes: three pages, a quick save, a page on; then, in a later run, the quick save loaded.
const firstRoute = ['state', ...Array(3).fill(['click 10 10', 'advance 3000']).flat(),
                    'key F5', 'advance 500', 'state', 'click 10 10', 'advance 3000', 'state', 'close']
  .join('\n') + '\n';
const secondRoute = ['state', 'key F9', 'advance 3000', 'state', 'close'].join('\n') + '\n';

const serve = {
  '/build-web/': webBuild,
  '/player/': path.join(root, 'src/platform/web/site/player'),
  '/harness/': here,
  '/fs/usr/share/fonts/': '/usr/share/fonts',
};
const types = { '.js': 'text/javascript', '.mjs': 'text/javascript', '.html': 'text/html',
                '.wasm': 'application/wasm' };

function native(args, home) {
  const run = spawnSync(path.join(nativeBuild, 'twd3-headless'), args, {
    env: { ...process.env, HOME: home, XDG_DATA_HOME: path.join(home, 'data') }, encoding: 'utf8' });
  return { status: run.status, out: run.stdout.split('\n').filter(Boolean) };
}

before(async () => {
  fs.cpSync(path.join(root, 'games/demo'), path.join(tmp, 'demo'), { recursive: true });
  execFileSync(path.join(root, 'scripts/make-demo-disc'), [path.join(tmp, 'disc')]);
  fs.writeFileSync(path.join(tmp, 'firstRoute'), firstRoute);
  fs.writeFileSync(path.join(tmp, 'secondRoute'), secondRoute);
  server = http.createServer((req, res) => {
    const url = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    const prefix = Object.keys(serve).find((p) => url.startsWith(p));
    const file = prefix && path.join(serve[prefix], url.slice(prefix.length));
    if (!file || !file.startsWith(serve[prefix]) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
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
  fs.cpSync(path.join(tmp, 'demo'), nativeGame, { recursive: true });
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
  assert.equal((await page.evaluate(() => window.harness.games())).length, 2);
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
    for name in sorted(os.listdir(sys.argv[2])):
        if name.endswith('.sav') or name == 'read.twd3': continue
        z.write(os.path.join(sys.argv[2], name), 'demo/' + name, zipfile.ZIP_STORED if name.endswith('.avi') else zipfile.ZIP_DEFLATED)
`, zip, path.join(root, 'games/demo')]);
  const reference = path.join(tmp, 'reference.jsonl');
  const nativeGame = path.join(tmp, 'text-demo');
  fs.cpSync(path.join(root, 'games/demo'), nativeGame, { recursive: true });
  const native = spawnSync(path.join(nativeBuild, 'twd3-headless'),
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
