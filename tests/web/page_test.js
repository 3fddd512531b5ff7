'use strict';
// The page in headless Chromium against the native runner: the demo played through the same
// route of clicks, keys, the right button and wheel notches by both, and the page's canvas at each stop the same
// as the runner's screenshot of it, pixel for pixel, with the blinking cursor shown or not (the
// runner takes both); the text appears glyph by glyph, the menu bar opens and closes, full
// screen comes and goes; the MIDI tune, the chime and a disc image's CD track are heard in the
// page's audio output, and the movie's pictures seen.
//   node page_test.js SITE_DIR NATIVE_TWD3_HEADLESS GAME_DIR
// KEEP=DIR keeps the screenshots of both sides there.
const { chromium } = require('playwright-core');
const { PNG } = require('pngjs');
const childProcess = require('child_process');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');

const [site, headless, game] = process.argv.slice(2);
const source = path.resolve(__dirname, '../..');
const keep = process.env.KEEP;
const work = keep || fs.mkdtempSync(path.join(os.tmpdir(), 'twd3-page-'));
const CLIENT_W = 640, CLIENT_H = 480;
const STOP_MS = 20000;

// The route: what the player does, then the picture the game stops at. The runner advances its
// virtual clock past each page's text; the page is waited for until its canvas shows the stop.
const ROUTE = [
  { input: null, shot: 'start' },
  { input: 'click', shot: 'line2' },
  { input: 'space', shot: 'guide' },
  { input: 'click', shot: 'guide2' },
  { input: 'space', shot: 'red' },
  // The wheel opens the text read so far a page back, and down again past the newest closes it.
  { input: 'wheel up', shot: 'backlog' },
  { input: 'wheel down', shot: 'backlog-newest' },
  { input: 'wheel down', shot: 'red' },
  // The right button held hides the message window; let go, it is back.
  { input: 'right down', shot: 'hidden' },
  { input: 'right up', shot: 'red' },
  { input: 'click', shot: 'visits' },
  { input: 'click', shot: 'night' },
  { input: 'click', shot: 'night2' },
  // Through the chime and the quake to the movie's page.
  { input: 'click', shot: 'last' },
];

const failures = [];
function check(ok, what) {
  console.log((ok ? 'ok   ' : 'FAIL ') + what);
  if (!ok) failures.push(what);
}

// The runner's screenshots of every stop.
function nativeShots() {
  const events = [];
  for (const step of ROUTE) {
    if (step.input === 'click') events.push('click 10 10');
    if (step.input === 'space') events.push('key SPACE');
    if (step.input === 'right down') events.push('rdown');
    if (step.input === 'right up') events.push('rup');
    if (step.input && step.input.startsWith('wheel')) events.push(step.input);
    // The cursor blinks every half second: the stop once with it and once without.
    events.push('advance 3000', `screenshot ${step.shot}.png`, 'advance 500',
      `screenshot ${step.shot}-blink.png`);
  }
  const folder = path.join(work, 'native');
  fs.mkdirSync(folder, { recursive: true });
  fs.writeFileSync(path.join(work, 'events'), events.join('\n') + '\n');
  const home = fs.mkdtempSync(path.join(os.tmpdir(), 'twd3-page-home-'));
  const run = childProcess.spawnSync(headless, ['--limit', '120000', '--events',
    path.join(work, 'events'), '--shots', folder, game],
  { env: { ...process.env, HOME: home, XDG_DATA_HOME: path.join(home, 'data') }, encoding: 'utf8' });
  fs.rmSync(home, { recursive: true, force: true });
  if (run.status !== 0) throw new Error(`${headless} ended with ${run.status}: ${run.stderr}`);
  const shots = {};
  const read = (name) => PNG.sync.read(fs.readFileSync(path.join(folder, `${name}.png`)));
  for (const step of ROUTE) shots[step.shot] = [read(step.shot), read(`${step.shot}-blink`)];
  return shots;
}

// How two pictures differ: the pixels and the box around them.
function compare(a, b) {
  let count = 0, x0 = CLIENT_W, y0 = CLIENT_H, x1 = -1, y1 = -1;
  for (let y = 0; y < CLIENT_H; ++y) {
    for (let x = 0; x < CLIENT_W; ++x) {
      const i = (y * CLIENT_W + x) * 4;
      if (a.data[i] !== b.data[i] || a.data[i + 1] !== b.data[i + 1] || a.data[i + 2] !== b.data[i + 2]) {
        ++count;
        x0 = Math.min(x0, x); y0 = Math.min(y0, y); x1 = Math.max(x1, x); y1 = Math.max(y1, y);
      }
    }
  }
  return { count, w: x1 - x0 + 1, h: y1 - y0 + 1, x: x0, y: y0 };
}

// Run in the page before its own scripts: whatever the page connects to its speakers is heard
// by a tap as well, which keeps the first channel's samples (window.heard) and mutes its own
// output. heard.from(n) measures what came after the first n samples.
function listenToThePage() {
  const chunks = [];
  let total = 0;
  let rate = 44100;
  const connect = AudioNode.prototype.connect;
  AudioNode.prototype.connect = function (target, ...rest) {
    if (target instanceof AudioDestinationNode && !this.tapped) {
      this.tapped = true;
      rate = this.context.sampleRate;
      const tap = this.context.createScriptProcessor(4096, 1, 1);
      tap.onaudioprocess = (event) => {
        const samples = event.inputBuffer.getChannelData(0);
        chunks.push(Float32Array.from(samples));
        total += samples.length;
      };
      connect.call(this, tap);
      connect.call(tap, target);
    }
    return connect.call(this, target, ...rest);
  };
  // The power of one frequency in a stretch of samples (Goertzel's filter), per sample.
  const power = (samples, hz) => {
    const k = 2 * Math.cos(2 * Math.PI * hz / rate);
    let a = 0, b = 0;
    for (const x of samples) { const c = x + k * a - b; b = a; a = c; }
    return (a * a + b * b - k * a * b) / samples.length;
  };
  window.heard = {
    count: () => total,
    // The loudest tenth of a second between the samples `start` and `end` (the last one heard
    // when not given), its loudness and how it stands at `hz` against `against` Hz.
    from(start, hz, against, end = total) {
      const all = new Float32Array(Math.max(0, end - start));
      let at = 0, seen = 0;
      for (const chunk of chunks) {
        const from = Math.max(0, start - seen), to = Math.min(chunk.length, end - seen);
        if (from < to) { all.set(chunk.subarray(from, to), at); at += to - from; }
        seen += chunk.length;
      }
      const size = Math.round(rate / 10);
      let best = null, loudest = 0;
      for (let i = 0; i + size <= all.length; i += size) {
        const part = all.subarray(i, i + size);
        let sum = 0;
        for (const x of part) sum += x * x;
        const rms = Math.sqrt(sum / size);
        if (rms > loudest) { loudest = rms; best = part; }
      }
      if (!best) return { samples: all.length, rms: 0, ratio: 0 };
      return { samples: all.length, rms: loudest, ratio: power(best, hz) / (power(best, against) + 1e-12) };
    },
  };
}

// A disc image whose game plays its CD track 2, a 660 Hz tone, given to the page's program
// through twd3.start: the track is heard in the page's audio output.
async function cdTrack(browser, url) {
  const disc = path.join(work, 'disc');
  fs.mkdirSync(path.join(disc, 'game'), { recursive: true });
  fs.writeFileSync(path.join(disc, 'game', '0.txt'), '*START\r\nMEDIA CD\r\nCD 2\r\nCLICK\r\n');
  const made = childProcess.spawnSync(path.join(source, 'scripts/make-disc'),
    [path.join(disc, 'game'), path.join(disc, 'cd.cue'), 'tone:3:660:8000'], { encoding: 'utf8' });
  if (made.status !== 0) throw new Error(`make-disc: ${made.stderr}`);
  const page = await browser.newPage();
  const said = [];
  page.on('console', (message) => said.push(message.text()));
  await page.addInitScript(listenToThePage);
  await page.goto(url + '?wait');
  await page.evaluate(async () => {
    const files = {};
    for (const name of ['cd.cue', 'cd.bin']) {
      files[name] = new Uint8Array(await (await fetch(`/fixture/disc/${name}`)).arrayBuffer());
    }
    window.twd3.start(['/games/cd/cd.cue'], (FS) => {
      FS.mkdir('/games/cd');
      for (const [name, bytes] of Object.entries(files)) FS.writeFile(`/games/cd/${name}`, bytes);
    });
  });
  let tone = { rms: 0, ratio: 0, samples: 0 };
  for (let i = 0; i < 100 && !(tone.rms > 0.05 && tone.ratio > 20); ++i) {
    await page.waitForTimeout(100);
    tone = await page.evaluate(() => window.heard.from(0, 660, 440));
  }
  check(tone.rms > 0.05 && tone.ratio > 20, `a disc image's CD track is heard (loudest ${tone.rms.toFixed(3)}, ` +
    `660 Hz against 440 Hz ${tone.ratio.toFixed(1)} over ${tone.samples} samples)`);
  if (!(tone.rms > 0.05)) console.log(said.join('\n'));
  await page.close();
}

function serve(root) {
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
    '.css': 'text/css' };
  return new Promise((resolve) => {
    const server = http.createServer((request, response) => {
      const name = decodeURIComponent(new URL(request.url, 'http://page').pathname);
      // /fixture/ is what the test made for the page to fetch.
      const [base, rest] = name.startsWith('/fixture/') ? [work, name.slice(8)] : [root, name];
      const file = path.join(base, path.normalize(rest === '/' ? '/index.html' : rest));
      fs.readFile(file, (error, data) => {
        if (error || !file.startsWith(base)) { response.writeHead(404); response.end(); return; }
        response.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
        response.end(data);
      });
    });
    server.listen(0, '127.0.0.1', () => resolve(server));
  });
}

async function main() {
  const shots = nativeShots();
  const server = await serve(path.resolve(site));
  const browser = await chromium.launch({
    executablePath: process.env.TWD3_CHROMIUM || '/usr/bin/chromium',
    args: ['--no-sandbox', '--force-color-profile=srgb', '--autoplay-policy=no-user-gesture-required'],
  });
  try {
    const page = await browser.newPage({ viewport: { width: 800, height: 600 }, deviceScaleFactor: 1 });
    const said = [];
    page.on('console', (message) => said.push(message.text()));
    page.on('pageerror', (error) => said.push('page error: ' + error.message));
    await page.addInitScript(listenToThePage);
    await page.goto(`http://127.0.0.1:${server.address().port}/`);

    // The picture: the canvas below the menu bar, at the window's own size.
    const picture = async () => page.evaluate((h) => {
      const canvas = document.getElementById('canvas');
      const r = canvas.getBoundingClientRect();
      return { x: r.x, y: r.y + canvas.height - h };
    }, CLIENT_H);
    const capture = async () => {
      const at = await picture();
      const png = await page.screenshot({ clip: { x: at.x, y: at.y, width: CLIENT_W, height: CLIENT_H } });
      return PNG.sync.read(png);
    };
    // The nearer of the stop's two pictures.
    const against = (got, want) => want.map((picture) => compare(got, picture))
      .reduce((a, b) => (b.count < a.count ? b : a));
    // Waits for the canvas to show `want`; counts the pictures on the way that were neither it
    // nor `before` (the text coming glyph by glyph, a transition's steps).
    const waitFor = async (want, before) => {
      const deadline = Date.now() + STOP_MS;
      let between = 0, last = null, difference = null;
      while (Date.now() < deadline) {
        const got = await capture();
        difference = against(got, want);
        if (difference.count === 0) return { between, got };
        if (!before || against(got, before).count !== 0) {
          if (!last || compare(got, last).count !== 0) ++between;
        }
        last = got;
        await page.waitForTimeout(30);
      }
      return { between, got: last, difference };
    };
    const where = async (x, y) => { const at = await picture(); return { x: at.x + x, y: at.y + y }; };
    const act = async (input) => {
      const centre = await where(CLIENT_W / 2, CLIENT_H / 2);
      if (input === 'click') await page.mouse.click(centre.x, centre.y);
      if (input === 'space') await page.keyboard.press('Space');
      if (input === 'right down') {
        await page.mouse.move(centre.x, centre.y);
        await page.mouse.down({ button: 'right' });
      }
      if (input === 'right up') await page.mouse.up({ button: 'right' });
      if (input && input.startsWith('wheel')) {
        await page.mouse.move(centre.x, centre.y);
        await page.mouse.wheel(0, input === 'wheel up' ? -100 : 100);
      }
    };

    let before = null, withSteps = 0;
    const heardAt = {};
    for (const step of ROUTE) {
      heardAt[step.shot] = await page.evaluate(() => window.heard.count());
      await act(step.input);
      const seen = await waitFor(shots[step.shot], before);
      if (keep && seen.got) fs.writeFileSync(path.join(work, `page-${step.shot}.png`), PNG.sync.write(seen.got));
      const d = seen.difference;
      check(!d, `the page shows "${step.shot}" as the runner does` +
        (d ? ` (${d.count} pixels differ in ${d.w}x${d.h} at ${d.x},${d.y})` : ''));
      if (seen.between > 1) ++withSteps;
      before = shots[step.shot];
    }
    // The chime (880 Hz above all) rings between the last two stops.
    const chime = await page.evaluate((from) => window.heard.from(from, 880, 600), heardAt.last);
    check(chime.rms > 0.02 && chime.ratio > 20, `the wave sound is heard (loudest ${chime.rms.toFixed(3)}, ` +
      `880 Hz against 600 Hz ${chime.ratio.toFixed(1)} over ${chime.samples} samples)`);
    // The MIDI tune plays from the start, where the page has its players.
    const unplayed = (kind) => said.find((line) => new RegExp(`${kind}.*(does|do) not play`).test(line));
    const noMidi = unplayed('MIDI');
    if (noMidi) {
      console.log(`skip the MIDI tune: ${noMidi}`);
    } else {
      // Before the chime: the tune alone.
      const tune = await page.evaluate((end) => window.heard.from(0, 440, 440, end), heardAt.last);
      check(tune.rms > 0.01, `the MIDI tune is heard (loudest ${tune.rms.toFixed(3)} over ${tune.samples} samples)`);
    }
    // A page whose text came at once would show nothing between two stops.
    check(withSteps >= 4, `text and transitions come step by step (${withSteps} stops had pictures on the way)`);

    // The menu bar's first menu opens over the picture and Escape closes it.
    const last = shots[ROUTE[ROUTE.length - 1].shot];
    const bar = await page.evaluate(() => document.getElementById('canvas').getBoundingClientRect());
    await page.mouse.click(bar.x + 30, bar.y + 8);
    let opened = false;
    for (let i = 0; i < 100 && !opened; ++i) {
      opened = against(await capture(), last).count > 0;
      if (!opened) await page.waitForTimeout(50);
    }
    check(opened, 'the menu bar opens its first menu over the picture');
    if (keep) await page.screenshot({ path: path.join(work, 'menu.png') });
    await page.keyboard.press('Escape');
    check(!(await waitFor(last, null)).difference, 'Escape closes the menu and the picture is whole again');

    // F11 asks the browser for full screen and leaves it again; the picture comes back whole.
    const full = () => page.evaluate(() => document.fullscreenElement !== null);
    const until = async (want) => {
      for (let i = 0; i < 100; ++i) {
        if ((await full()) === want) return true;
        await page.waitForTimeout(50);
      }
      return false;
    };
    // Held as a hand holds it: the browser grants full screen only inside an input event, so the
    // request made on the key's press is carried out when it is let go.
    const f11 = async () => {
      await page.keyboard.down('F11');
      await page.waitForTimeout(150);
      await page.keyboard.up('F11');
    };
    await f11();
    check(await until(true), 'F11 takes the canvas to full screen');
    if (keep) await page.screenshot({ path: path.join(work, 'full.png') });
    await f11();
    check(await until(false), 'F11 again leaves full screen');
    check(!(await waitFor(last, null)).difference, 'after full screen the picture is as before');
    if (keep) await page.screenshot({ path: path.join(work, 'page.png') });

    // The movie: its pictures follow one another over the last page's.
    await act('click');
    const movieShots = [];
    for (let i = 0; i < 40; ++i) {
      const got = await capture();
      if (against(got, last).count > 0 && !movieShots.some((seen) => compare(got, seen).count === 0)) {
        movieShots.push(got);
      }
      await page.waitForTimeout(50);
    }
    if (keep) movieShots.slice(0, 3).forEach((shot, i) => fs.writeFileSync(path.join(work, `movie-${i}.png`), PNG.sync.write(shot)));
    const noMovie = unplayed('movie');
    if (noMovie) {
      console.log(`skip the movie: ${noMovie}`);
    } else {
      check(movieShots.length >= 5, `the movie's pictures are seen (${movieShots.length} different ones)`);
    }

    // 終了 on the menu bar asks, as natively, and the answer ends the program and the page says so.
    // The movie over, the demo begins again.
    check(!(await waitFor(shots.start, null)).difference, 'after the movie the demo starts again');
    await page.mouse.click(bar.x + 535, bar.y + 8);
    let asking = false;
    for (let i = 0; i < 100 && !asking; ++i) {
      asking = against(await capture(), shots.start).count > 0;
      if (!asking) await page.waitForTimeout(50);
    }
    if (keep) await page.screenshot({ path: path.join(work, 'quit.png') });
    await page.keyboard.press('Enter');
    let ended = '';
    for (let i = 0; i < 100 && !ended; ++i) {
      ended = await page.evaluate(() => document.getElementById('status').textContent);
      if (!ended) await page.waitForTimeout(50);
    }
    const answered = said.some((line) => line.includes('終了しますか -> yes'));
    check(asking && answered && ended === 'ゲームは終了しました。',
      `終了 asks and Enter ends the game (the page says "${ended}")`);

    await cdTrack(browser, `http://127.0.0.1:${server.address().port}/`);

    const errors = said.filter((line) => /page error|Aborted|exception/i.test(line));
    check(errors.length === 0, 'the page raised no error' + (errors.length ? `: ${errors.join(' | ')}` : ''));
    if (failures.length) console.log(said.join('\n'));
  } finally {
    await browser.close();
    server.close();
    if (!keep) fs.rmSync(work, { recursive: true, force: true });
  }
  if (failures.length) {
    console.log(`${failures.length} failed`);
    process.exit(1);
  }
}

main().catch((error) => { console.error(error); process.exit(1); });
