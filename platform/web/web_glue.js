// The page's side of the browser host (platform/web/page.cpp): the canvas the screen is drawn
// on, the sound output, and the keys and pointer events collected for the program, which takes
// them when it wakes from a wait. The page script hands over Module.canvas (and optionally
// Module.inputElement, the area whose pointer events count, and Module.sound); under node there
// is none of them and every call does nothing.
mergeInto(LibraryManager.library, {
  $zephyraPage__postset: 'zephyraPage.init();',
  $zephyraPage: {
    canvas: null,
    context: null,
    input: [],
    held: {},
    audio: null,

    init: function() {
      var canvas = Module['canvas'];
      if (!canvas || typeof document === 'undefined') return;
      zephyraPage.canvas = canvas;
      zephyraPage.context = canvas.getContext('2d', {alpha: false});
      zephyraPage.listen(Module['inputElement'] || canvas);
      if (Module['sound']) zephyraPage.openSound();
    },

    // The pointer in the shown mode's pixels: the canvas holds one pixel per mode pixel, and
    // its box on the page is the letterboxed picture.
    pointerEvent: function(kind, event) {
      var rect = zephyraPage.canvas.getBoundingClientRect();
      if (rect.width <= 0 || rect.height <= 0) return;
      var x = Math.floor((event.clientX - rect.left) * zephyraPage.canvas.width / rect.width);
      var y = Math.floor((event.clientY - rect.top) * zephyraPage.canvas.height / rect.height);
      var button = event.button === 0 ? 1 : event.button === 2 ? 2 : 0;
      if (kind !== 3 && button === 0) return;
      zephyraPage.input.push({kind: kind, code: '', x: x, y: y, button: button});
    },

    // Keys the browser keeps for itself: focus moves, its own fullscreen and its tools.
    browserKey: function(event) {
      return event.ctrlKey || event.metaKey || event.code === 'Tab' || event.code === 'F11' ||
             event.code === 'F12' || (event.altKey && event.code === 'Enter');
    },

    listen: function(area) {
      area.addEventListener('pointermove', function(e) { zephyraPage.pointerEvent(3, e); });
      area.addEventListener('pointerdown', function(e) {
        zephyraPage.resumeSound();
        // A touch keeps its pointer, so that the lift is a release even off the canvas.
        if (area.setPointerCapture) area.setPointerCapture(e.pointerId);
        zephyraPage.pointerEvent(4, e);
        e.preventDefault();
      });
      area.addEventListener('pointerup', function(e) { zephyraPage.pointerEvent(5, e); });
      area.addEventListener('pointercancel', function(e) { zephyraPage.pointerEvent(5, e); });
      area.addEventListener('contextmenu', function(e) { e.preventDefault(); });
      window.addEventListener('keydown', function(e) {
        zephyraPage.resumeSound();
        if (zephyraPage.browserKey(e)) return;
        e.preventDefault();
        if (e.repeat) return;
        zephyraPage.held[e.code] = true;
        zephyraPage.input.push({kind: 1, code: e.code, x: 0, y: 0, button: 0});
      });
      window.addEventListener('keyup', function(e) {
        if (!zephyraPage.held[e.code]) return;
        delete zephyraPage.held[e.code];
        zephyraPage.input.push({kind: 2, code: e.code, x: 0, y: 0, button: 0});
      });
      // A key let go while the page had no focus sends no keyup: let it go here.
      window.addEventListener('blur', function() {
        for (var code in zephyraPage.held) zephyraPage.input.push({kind: 2, code: code, x: 0, y: 0, button: 0});
        zephyraPage.held = {};
      });
    },

    // The card plays at 44100 Hz, through an AudioWorklet on the browser's audio thread, so that
    // a long frame on the page's thread does not break the sound. The worklet plays a fixed
    // latency behind the card; when its queue runs dry or grows long (the two clocks drift
    // apart), it starts again from the latency.
    worklet: "class ZephyraCard extends AudioWorkletProcessor {" +
      "constructor(options) { super(); const o = options.processorOptions;" +
      "  this.latency = o.latency; this.longest = o.longest; this.step = o.step;" +
      "  this.chunks = []; this.offset = 0; this.queued = 0; this.starved = true; this.peak = 0; this.told = 0;" +
      "  this.port.onmessage = (e) => this.queue(e.data); }" +
      "queue(samples) {" +
      "  if (this.starved) { this.chunks = [new Float32Array(this.latency * 2)]; this.offset = 0; this.queued = this.latency; this.starved = false; }" +
      "  this.chunks.push(samples); this.queued += samples.length / 2;" +
      "  if (this.queued > this.longest) this.starved = true; }" +
      "process(inputs, outputs) {" +
      "  const left = outputs[0][0], right = outputs[0][1] || outputs[0][0]; let position = this.offset;" +
      "  for (let i = 0; i < left.length; ++i) {" +
      "    let chunk = this.chunks[0];" +
      "    while (chunk && Math.floor(position) * 2 >= chunk.length) { position -= chunk.length / 2; this.queued -= chunk.length / 2; this.chunks.shift(); chunk = this.chunks[0]; }" +
      "    if (!chunk) { left[i] = right[i] = 0; this.starved = true; continue; }" +
      "    const at = Math.floor(position) * 2; left[i] = chunk[at]; right[i] = chunk[at + 1];" +
      "    const level = Math.abs(chunk[at]) + Math.abs(chunk[at + 1]); if (level > this.peak) this.peak = level;" +
      "    position += this.step; }" +
      "  this.offset = position;" +
      "  if (this.peak > this.told) { this.told = this.peak; this.port.postMessage(this.peak); }" +
      "  return true; } }" +
      "registerProcessor('zephyra-card', ZephyraCard);",

    openSound: function() {
      var Context = window.AudioContext || window.webkitAudioContext;
      if (!Context) return;
      var ctx;
      try { ctx = new Context({sampleRate: 44100, latencyHint: 'interactive'}); } catch (e) { ctx = new Context(); }
      if (!ctx.audioWorklet) return;
      var rate = 44100;
      var a = {ctx: ctx, node: null, peak: 0};  // the card's sound is dropped until the worklet runs
      a.gain = ctx.createGain();
      a.gain.connect(ctx.destination);
      zephyraPage.audio = a;
      Module['setMuted'] = function(muted) { a.gain.gain.value = muted ? 0 : 1; };
      Module['soundState'] = function() { return {state: ctx.state, peak: a.peak}; };
      var url = URL.createObjectURL(new Blob([zephyraPage.worklet], {type: 'text/javascript'}));
      ctx.audioWorklet.addModule(url).then(function() {
        a.node = new AudioWorkletNode(ctx, 'zephyra-card', {numberOfInputs: 0, outputChannelCount: [2], processorOptions:
            {latency: Math.round(rate * 0.1), longest: Math.round(rate * 0.3), step: rate / ctx.sampleRate}});
        a.node.port.onmessage = function(e) { a.peak = e.data; };
        a.node.connect(a.gain);
      });
    },

    resumeSound: function() {
      var a = zephyraPage.audio;
      if (a && a.ctx.state !== 'running') a.ctx.resume();
    }
  },

  zephyra_page_has_canvas__deps: ['$zephyraPage'],
  zephyra_page_has_canvas: function() { return zephyraPage.canvas ? 1 : 0; },

  zephyra_page_present__deps: ['$zephyraPage'],
  zephyra_page_present: function(rgba, width, height, aspectWidth, aspectHeight, pointerShown) {
    var canvas = zephyraPage.canvas;
    if (!canvas) return 0;
    canvas.style.cursor = pointerShown ? 'none' : '';
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
    }
    var pixels = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4);
    zephyraPage.context.putImageData(new ImageData(pixels, width, height), 0, 0);
    if (Module['onScreen']) Module['onScreen'](width, height, aspectWidth, aspectHeight);
    return 1;
  },

  zephyra_page_queue_sound__deps: ['$zephyraPage'],
  zephyra_page_queue_sound: function(interleaved, frames) {
    var a = zephyraPage.audio;
    if (!a || !a.node) return;
    var from = interleaved >> 1;
    var samples = new Float32Array(frames * 2);
    for (var i = 0; i < frames * 2; ++i) samples[i] = HEAP16[from + i] / 32768;
    a.node.port.postMessage(samples, [samples.buffer]);
  },

  zephyra_page_next_input__deps: ['$zephyraPage'],
  zephyra_page_next_input: function(fields, code, codeBytes) {
    var e = zephyraPage.input.shift();
    if (!e) return 0;
    HEAP32[fields >> 2] = e.x;
    HEAP32[(fields >> 2) + 1] = e.y;
    HEAP32[(fields >> 2) + 2] = e.button;
    stringToUTF8(e.code, code, codeBytes);
    return e.kind;
  }
});
