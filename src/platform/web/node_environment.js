// Under node the programs see the caller's environment (TMPDIR, HOME, TWD3_* …) as a native
// program does; emscripten otherwise gives them a fixed one of its own.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function() {
  if (typeof process === 'object' && process.env) {
    for (var name in ENV) delete ENV[name];
    Object.assign(ENV, process.env);
  }
});
