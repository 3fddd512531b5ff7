// How soon the page shows the demo's first text: the page served from a local server, loaded in
// headless Chromium (Debian's), timed from the request to the first frame whose first glyph
// cell holds the glyph; and what the page downloaded before it, as sent and as gzip would send
// it. Run by hand, not a test:
//   node bench/web_first_text.mjs [SITE_DIR] [--runs N] [--gzip]
// SITE_DIR is build-web/site unless given; --gzip serves every file gzip-compressed, as a real
// server would. playwright-core comes from tests/web (npm ci there, as scripts/test-web does).
import { createRequire } from 'node:module';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import zlib from 'node:zlib';

const require = createRequire(new URL('../tests/web/package.json', import.meta.url));
const { chromium } = require('playwright-core');
const { PNG } = require('pngjs');

const args = process.argv.slice(2);
const option = (name) => args.includes(name);
const valueOf = (name, fallback) => {
  const at = args.indexOf(name);
  return at >= 0 ? args[at + 1] : fallback;
};
const site = path.resolve(args.find((a, i) => !a.startsWith('--') && args[i - 1] !== '--runs') ||
  new URL('../build-web/site', import.meta.url).pathname);
const runs = Number(valueOf('--runs', 5));
const gzip = option('--gzip');

// The demo's first glyph: the text starts at 24,326 in cells of 32 by 32, white on the dimmed
// window (the runner's screenshots have no pixel above 200 there before it, about 200 after).
const CELL = { x: 24, y: 326, size: 32 };
const CLIENT_H = 480;
const BRIGHT = 200, GLYPH_PIXELS = 100;
const DEADLINE_MS = 30000;

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.css': 'text/css' };
const compressed = new Map();
function serve(root) {
  return new Promise((resolve) => {
    const server = http.createServer((request, response) => {
      const name = decodeURIComponent(new URL(request.url, 'http://page').pathname);
      const file = path.join(root, path.normalize(name === '/' ? '/index.html' : name));
      if (!file.startsWith(root) || !fs.existsSync(file)) { response.writeHead(404); response.end(); return; }
      let data = fs.readFileSync(file);
      const headers = { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' };
      if (gzip) {
        // Compressed once, as a server's cache of them would be.
        if (!compressed.has(file)) compressed.set(file, zlib.gzipSync(data, { level: 9 }));
        data = compressed.get(file);
        headers['Content-Encoding'] = 'gzip';
      }
      headers['Content-Length'] = data.length;
      response.writeHead(200, headers);
      response.end(data);
    });
    server.listen(0, '127.0.0.1', () => resolve(server));
  });
}

async function firstText(browser, url) {
  const page = await browser.newPage({ viewport: { width: 800, height: 600 }, deviceScaleFactor: 1 });
  const sent = new Map();
  page.on('response', async (response) => {
    const size = Number(response.headers()['content-length'] || 0);
    sent.set(new URL(response.url()).pathname, size);
  });
  const start = Date.now();
  await page.goto(url);
  let shown = null;
  while (Date.now() - start < DEADLINE_MS) {
    const at = await page.evaluate((h) => {
      const canvas = document.getElementById('canvas');
      const r = canvas.getBoundingClientRect();
      return { x: r.x, y: r.y + canvas.height - h };
    }, CLIENT_H);
    const png = PNG.sync.read(await page.screenshot({
      clip: { x: at.x + CELL.x, y: at.y + CELL.y, width: CELL.size, height: CELL.size } }));
    let bright = 0;
    for (let i = 0; i < png.data.length; i += 4) {
      if (Math.max(png.data[i], png.data[i + 1], png.data[i + 2]) > BRIGHT) ++bright;
    }
    if (bright >= GLYPH_PIXELS) { shown = Date.now() - start; break; }
  }
  await page.close();
  return { shown, sent };
}

const server = await serve(site);
const browser = await chromium.launch({
  executablePath: process.env.TWD3_CHROMIUM || '/usr/bin/chromium',
  args: ['--no-sandbox', '--autoplay-policy=no-user-gesture-required'],
});
try {
  const url = `http://127.0.0.1:${server.address().port}/`;
  const times = [];
  let sent = null;
  for (let i = 0; i < runs; ++i) {
    const run = await firstText(browser, url);
    if (run.shown === null) throw new Error(`no first text within ${DEADLINE_MS} ms`);
    times.push(run.shown);
    sent = run.sent;
  }
  times.sort((a, b) => a - b);
  console.log(`first text: ${times.join(', ')} ms (median ${times[Math.floor(times.length / 2)]} ms)` +
    `${gzip ? ', served gzip-compressed' : ''}`);
  let total = 0, totalGzip = 0;
  for (const [name, size] of [...sent].sort()) {
    const file = path.join(site, name === '/' ? 'index.html' : name);
    const gz = fs.existsSync(file) ? zlib.gzipSync(fs.readFileSync(file), { level: 9 }).length : size;
    total += size;
    totalGzip += gz;
    console.log(`  ${name}: ${size} bytes sent, ${gz} gzipped`);
  }
  console.log(`  in all: ${total} bytes sent, ${totalGzip} gzipped`);
} finally {
  await browser.close();
  server.close();
}
