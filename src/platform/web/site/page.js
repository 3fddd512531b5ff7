'use strict';
// Starts the window program on the page's canvas with a game of the page's own files
// (the demo unless told otherwise). twd3.start(args) is what a page that offers other games
// calls instead, once those games are in the program's file system.
(function () {
  const canvas = document.getElementById('canvas');
  const status = document.getElementById('status');

  function say(text) { status.textContent = text; }

  function start(args) {
    window.Module = {
      canvas,
      arguments: args,
      preRun: [() => {
        // SDL would look for a desktop display otherwise.
        ENV.SDL_VIDEODRIVER = 'emscripten';
      }],
      print: (text) => console.log(text),
      printErr: (text) => console.warn(text),
      setStatus: (text) => say(text),
      onRuntimeInitialized: () => { say(''); canvas.focus(); },
      onExit: (code) => say(code === 0 ? 'ゲームは終了しました。' : '終了しました (' + code + ')'),
    };
    const script = document.createElement('script');
    script.src = 'twd3.js';
    document.body.appendChild(script);
  }

  window.twd3 = { start };
  const params = new URLSearchParams(location.search);
  if (!params.has('wait')) start(['/games/demo']);
})();
