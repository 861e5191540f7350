// The page around the demo: reads the options from the address (?resolution=2&no-sound ...),
// loads the data archive, starts the program on the canvas, lays the picture out at its shape,
// and shows what the program says when it stops. window.zephyra tells tests what the page shows.
'use strict';

(function () {
  const stage = document.getElementById('stage');
  const canvas = document.getElementById('screen');
  const message = document.getElementById('message');
  const consoleText = document.getElementById('console');
  const state = window.zephyra = {mode: '', modes: [], frames: 0, ended: false, exitCode: null, fault: '', firstFrameMs: null, runMs: null};
  let aspect = [4, 3];
  let module = null;

  function say(text, fault) {
    message.textContent = text;
    message.classList.toggle('fault', !!fault);
    message.hidden = !text;
    if (fault) state.fault = text;
  }

  // The page's options are the command line's, by the same names.
  const valueOptions = ['resolution', 'keys', 'until', 'memory'];
  const flagOptions = ['headless', 'no-sound', 'no-aspect'];
  function commandLine(params) {
    const args = [];
    for (const [name, value] of params) {
      if (valueOptions.includes(name)) args.push('--' + name, value);
      else if (flagOptions.includes(name)) args.push('--' + name);
      else throw new Error('the page has no option "' + name + '" (it takes ' +
                           valueOptions.concat(flagOptions).join(', ') + ')');
    }
    return args;
  }

  // The largest box of the picture's shape inside the stage, in whole CSS pixels.
  function layout() {
    const w = stage.clientWidth, h = stage.clientHeight;
    let boxW = w, boxH = Math.floor(w * aspect[1] / aspect[0]);
    if (boxH > h) { boxH = h; boxW = Math.floor(h * aspect[0] / aspect[1]); }
    canvas.style.width = boxW + 'px';
    canvas.style.height = boxH + 'px';
  }

  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else if (document.documentElement.requestFullscreen) document.documentElement.requestFullscreen().catch(() => {});
  }

  function print(text) {
    consoleText.textContent += text + '\n';
  }

  // The first line says what is wrong; what follows it (a hint) stays in the console.
  function printError(text) {
    print(text);
    if (!state.fault) say(text, true);
  }

  function ended(code) {
    state.ended = true;
    state.exitCode = code;
    state.runMs = performance.now() - state.startMs;
    if (params.has('headless')) console.log('zephyra: played in ' + (state.runMs / 1000).toFixed(2) + ' s of real time');
    if (state.fault) return;
    // A fatal error says why on the text screen, as its last line.
    const lines = consoleText.textContent.trim().split('\n');
    if (code === 0) say('The demo has ended. Reload the page to play it again.');
    else say(lines[lines.length - 1].trim() || 'The demo stopped (exit code ' + code + ').', true);
  }

  window.addEventListener('resize', layout);
  stage.addEventListener('dblclick', toggleFullscreen);
  document.getElementById('fullscreen').addEventListener('click', toggleFullscreen);
  window.addEventListener('keydown', (e) => {
    if (e.altKey && e.code === 'Enter') { e.preventDefault(); toggleFullscreen(); }
  });
  const mute = document.getElementById('mute');
  mute.addEventListener('click', () => {
    const muted = mute.getAttribute('aria-pressed') !== 'true';
    mute.setAttribute('aria-pressed', String(muted));
    mute.textContent = muted ? 'Unmute' : 'Mute';
    if (module && module.setMuted) module.setMuted(muted);
  });
  layout();

  const params = new URLSearchParams(location.search);
  let args;
  try {
    args = commandLine(params);
  } catch (e) {
    say('zephyra: ' + e.message, true);
    return;
  }
  if (typeof WebAssembly !== 'object') {
    say('This browser cannot run WebAssembly, which the demo needs.', true);
    return;
  }
  if (typeof createZephyra !== 'function') {
    say('zephyra: the demo cannot start: zephyra.js did not load', true);
    return;
  }

  const data = fetch('zephyra.dat').then((response) => {
    if (!response.ok) throw new Error('zephyra.dat: the server answered ' + response.status);
    return response.arrayBuffer();
  });
  data.catch(() => {});  // its failure is told where the data is awaited
  createZephyra({
    canvas: canvas,
    inputElement: stage,
    sound: !params.has('no-sound') && !params.has('headless'),
    print: print,
    printErr: printError,
    onExit: ended,
    onAbort: (what) => say('The demo stopped: ' + what + ' (out of memory or a fault in the program).', true),
    onScreen: (width, height, aspectWidth, aspectHeight) => {
      if (state.firstFrameMs === null) state.firstFrameMs = performance.now();
      ++state.frames;
      const mode = width + 'x' + height;
      if (mode !== state.mode) state.modes.push(mode);
      state.mode = mode;
      if (aspect[0] !== aspectWidth || aspect[1] !== aspectHeight) {
        aspect = [aspectWidth, aspectHeight];
        layout();
      }
    },
  }).then((instance) => {
    module = instance;
    if (module.soundState) state.soundState = module.soundState;
    return data;
  }).then((bytes) => {
    module.FS.writeFile('/zephyra.dat', new Uint8Array(bytes));
    say('');
    state.startMs = performance.now();
    module.callMain(args);
  }).catch((e) => {
    say('zephyra: the demo cannot start: ' + (e && e.message ? e.message : e), true);
  });
})();
