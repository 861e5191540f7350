// Runs the site's WebAssembly program under node as the native program runs: the arguments after
// OUT_DIR are its command line, the data archive is the site's, and whatever the program wrote
// under /out is copied into OUT_DIR when it ends. The exit code is the program's.
// Usage: node --no-experimental-fetch run_wasm.js SITE_DIR OUT_DIR ARG...
'use strict';
const fs = require('fs');
const path = require('path');

const [site, outDir, ...args] = process.argv.slice(2);
const createZephyra = require(path.resolve(site, 'zephyra.js'));
let instance = null;

function copyOut(from, to) {
  fs.mkdirSync(to, {recursive: true});
  for (const name of instance.FS.readdir(from)) {
    if (name === '.' || name === '..') continue;
    const source = from + '/' + name;
    if (instance.FS.isDir(instance.FS.stat(source).mode)) copyOut(source, path.join(to, name));
    else fs.writeFileSync(path.join(to, name), instance.FS.readFile(source));
  }
}

createZephyra({
  print: (text) => process.stdout.write(text + '\n'),
  printErr: (text) => process.stderr.write(text + '\n'),
  onExit: () => copyOut('/out', outDir),
}).then((module) => {
  instance = module;
  module.FS.mkdir('/out');
  module.FS.writeFile('/zephyra.dat', fs.readFileSync(path.join(site, 'zephyra.dat')));
  module.callMain(args);
});
