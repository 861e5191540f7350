// A plain static server for the built site on the loopback, as any static host would serve it.
'use strict';
const http = require('http');
const fs = require('fs');
const path = require('path');

const types = {'.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm',
               '.dat': 'application/octet-stream', '.svg': 'image/svg+xml'};

// Resolves with {server, url}; every request outside the site's folder is a 404. replaced maps a
// path ("/zephyra.dat") to the bytes served instead of the file's, or to null for a 404.
function serve(folder, replaced = {}) {
  const root = path.resolve(folder);
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    const file = path.join(root, name === '/' ? 'index.html' : name);
    if (!file.startsWith(root + path.sep)) {
      response.writeHead(404).end();
      return;
    }
    if (name in replaced) {
      if (replaced[name] === null) response.writeHead(404).end();
      else response.writeHead(200, {'Content-Type': 'application/octet-stream'}).end(replaced[name]);
      return;
    }
    fs.readFile(file, (error, bytes) => {
      if (error) {
        response.writeHead(404).end();
        return;
      }
      response.writeHead(200, {'Content-Type': types[path.extname(file)] || 'application/octet-stream'});
      response.end(bytes);
    });
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () =>
    resolve({server, url: 'http://127.0.0.1:' + server.address().port + '/'})));
}

module.exports = {serve};
