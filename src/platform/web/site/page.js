'use strict';
// Starts the window program on the page's canvas with the demo, which the page carries in its
// file system at /games/demo. A page that offers other games calls twd3.start itself (index.html?wait
// starts nothing): `args` are the program's arguments, and `prepare(FS)`, when given, runs before
// the program does, to put a game into the file system. The program runs once per page.
(function () {
  const canvas = document.getElementById('canvas');
  const status = document.getElementById('status');
  let started = false;

  function say(text) { status.textContent = text; }

  function start(args, prepare) {
    if (started) throw new Error('twd3 runs once a page');
    started = true;
    window.Module = {
      canvas,
      arguments: args,
      preRun: [() => {
        // SDL would look for a desktop display otherwise.
        ENV.SDL_VIDEODRIVER = 'emscripten';
        // The page's General MIDI sound set, which it carries.
        ENV.SDL_SOUNDFONTS = '/sound-set/wildmidi.cfg';
      }],
      print: (text) => console.log(text),
      printErr: (text) => console.warn(text),
      setStatus: (text) => say(text),
      // After the page's own files are in place, before the program starts.
      onRuntimeInitialized: () => {
        if (prepare) prepare(FS);
        say('');
        canvas.focus();
      },
      onExit: (code) => say(code === 0 ? 'ゲームは終了しました。' : `終了しました (${code})`),
    };
    const script = document.createElement('script');
    script.src = 'twd3.js';
    document.body.appendChild(script);
  }

  window.twd3 = { start };
  if (!new URLSearchParams(location.search).has('wait')) start(['/games/demo']);
})();
