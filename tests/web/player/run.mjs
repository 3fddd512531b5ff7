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
