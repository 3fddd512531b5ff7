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

  // The files the page fetches only when the program first reads them (the MIDI sound set, the
  // second face), listed with their sizes by the build in on_demand.json. A read must be answered
  // at once, so the fetch is a synchronous request, binary through the x-user-defined charset.
  function addOnDemandFiles(FS, files) {
    const EIO = 29;
    for (const { path, url, size } of files) {
      const slash = path.lastIndexOf('/');
      const folder = path.slice(0, slash) || '/';
      FS.mkdirTree(folder);
      const node = FS.createFile(folder, path.slice(slash + 1), {}, true, false);
      node.contents = null;
      Object.defineProperty(node, 'usedBytes', { get: () => (node.contents ? node.contents.length : size) });
      const fetchWhole = () => {
        if (node.contents) return;
        let text = null;
        try {
          const xhr = new XMLHttpRequest();
          xhr.open('GET', url.split('/').map(encodeURIComponent).join('/'), false);
          xhr.overrideMimeType('text/plain; charset=x-user-defined');
          xhr.send(null);
          if (xhr.status === 200) text = xhr.responseText;
        } catch (e) {
          // Offline, and not fetched before: the program's own I/O error.
        }
        if (text === null || text.length !== size) throw new FS.ErrnoError(EIO);
        const bytes = new Uint8Array(size);
        for (let i = 0; i < size; i++) bytes[i] = text.charCodeAt(i) & 0xff;
        node.contents = bytes;
      };
      const ops = Object.assign({}, node.stream_ops);
      for (const name of ['read', 'mmap', 'msync']) {
        const op = node.stream_ops[name];
        if (op) ops[name] = (...args) => { fetchWhole(); return op(...args); };
      }
      node.stream_ops = ops;
    }
  }

  function onDemandList() {
    return fetch('on_demand.json').then((answer) => (answer.ok ? answer.json() : []), () => []);
  }

  function start(args, prepare) {
    if (started) throw new Error('twd3 runs once a page');
    started = true;
    const listed = onDemandList();
    let onDemand = [];
    window.Module = {
      canvas,
      arguments: args,
      preRun: [() => {
        // SDL would look for a desktop display otherwise.
        ENV.SDL_VIDEODRIVER = 'emscripten';
        // The page's General MIDI sound set, which it carries.
        ENV.SDL_SOUNDFONTS = '/sound-set/wildmidi.cfg';
        addRunDependency('on-demand');
        listed.then((files) => {
          onDemand = files;
          removeRunDependency('on-demand');
        });
      }],
      print: (text) => console.log(text),
      printErr: (text) => console.warn(text),
      setStatus: (text) => say(text),
      // After the page's own files are in place, before the program starts.
      onRuntimeInitialized: () => {
        addOnDemandFiles(FS, onDemand);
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
