// The WebAssembly program in virtual time against the native one: for each resolution, the
// whole demo's screenshots at the golden times hash to tests/golden/shots.txt, and its trace is
// the native headless host's, line for line.
// Usage: node wasm_matches_native.js SITE_DIR NATIVE_ZEPHYRA SHOTS_TXT SCRATCH_DIR RESOLUTION...
'use strict';
const {execFile} = require('child_process');
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');

const [site, native, golden, scratch, ...resolutions] = process.argv.slice(2);
const sizes = {1: '320x200', 2: '640x480', 3: '800x600', 4: '1024x768', 5: '1280x1024'};

function run(program, args) {
  return new Promise((resolve, reject) => {
    // An empty environment on both sides: the program reads its environment as a DOS one.
    execFile(program, args, {env: {}, maxBuffer: 1 << 24}, (error, stdout, stderr) => {
      if (error) reject(new Error(program + ' ' + args.join(' ') + ': ' + (stderr || error.message)));
      else resolve();
    });
  });
}

// The RGB bytes of a PNG with 8-bit RGB rows (the writer's own form), rows from the top.
function pngRgb(file) {
  const bytes = fs.readFileSync(file);
  let at = 8, width = 0, height = 0;
  const data = [];
  while (at < bytes.length) {
    const length = bytes.readUInt32BE(at), type = bytes.toString('latin1', at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[9] !== 2 || body[12] !== 0) throw new Error(file + ': not 8-bit RGB without interlace');
    }
    if (type === 'IDAT') data.push(body);
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * 3, rgb = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    if (raw[y * (stride + 1)] !== 0) throw new Error(file + ': row ' + y + ' is filtered');
    raw.copy(rgb, y * stride, y * (stride + 1) + 1, (y + 1) * (stride + 1));
  }
  return rgb;
}

// FNV-1a, 64 bits, as the golden file's hashes.
function fnv1a(bytes) {
  let hash = 0xcbf29ce484222325n;
  const prime = 0x100000001b3n, mask = (1n << 64n) - 1n;
  for (const b of bytes) hash = ((hash ^ BigInt(b)) * prime) & mask;
  return '0x' + hash.toString(16).padStart(16, '0');
}

async function checkResolution(resolution) {
  const size = sizes[resolution];
  const shots = fs.readFileSync(golden, 'utf8').split('\n').filter((l) => l.startsWith(size + ' '))
      .map((l) => { const [, seconds, scene, hash] = l.split(' '); return {seconds, scene, hash}; });
  if (shots.length === 0) throw new Error('no golden shots at ' + size);
  const dir = path.join(scratch, 'r' + resolution);
  fs.rmSync(dir, {recursive: true, force: true});
  fs.mkdirSync(path.join(dir, 'native'), {recursive: true});
  const common = ['--headless', '--resolution', String(resolution), '--memory', '64M',
                  '--shots', shots.map((s) => s.seconds).join(',')];
  await Promise.all([
    run(native, [...common, '--trace', path.join(dir, 'native', 'trace.txt'), '--shot-dir', path.join(dir, 'native')]),
    run(process.execPath, ['--no-experimental-fetch', path.join(__dirname, 'run_wasm.js'), site, path.join(dir, 'wasm'),
                           ...common, '--trace', '/out/trace.txt', '--shot-dir', '/out']),
  ]);
  const problems = [];
  for (const s of shots) {
    const name = 'shot-' + Math.round(parseFloat(s.seconds) * 1000) + '.png';
    const hash = fnv1a(pngRgb(path.join(dir, 'wasm', name)));
    if (hash !== s.hash) problems.push(size + ' ' + s.seconds + ' ' + s.scene + ': ' + hash + ', golden ' + s.hash);
  }
  const nativeTrace = fs.readFileSync(path.join(dir, 'native', 'trace.txt'), 'utf8').split('\n');
  const wasmTrace = fs.readFileSync(path.join(dir, 'wasm', 'trace.txt'), 'utf8').split('\n');
  const differs = nativeTrace.findIndex((line, i) => line !== wasmTrace[i]);
  if (differs >= 0 || nativeTrace.length !== wasmTrace.length) {
    const i = differs >= 0 ? differs : Math.min(nativeTrace.length, wasmTrace.length);
    problems.push(size + ': the traces part at line ' + (i + 1) + ': native "' + nativeTrace[i] + '", wasm "' + wasmTrace[i] + '"');
  }
  if (!nativeTrace.some((l) => / exit code=0$/.test(l))) problems.push(size + ': the native run did not end normally');
  console.log('wasm_matches_native: ' + size + ': ' + shots.length + ' shots, ' + nativeTrace.length + ' trace lines compared');
  return problems;
}

Promise.all(resolutions.map(checkResolution)).then((lists) => {
  const problems = lists.flat();
  if (problems.length) {
    console.error('wasm_matches_native: the WebAssembly program differs:\n  ' + problems.join('\n  '));
    process.exit(1);
  }
}).catch((e) => {
  console.error('wasm_matches_native: ' + e.message);
  process.exit(1);
});
