// A plain static server, as nginx or Python's serve a folder by default:
// Last-Modified from the file's time and 304 for a request that has it
// already, no other cache headers; a file's .br or .gz when the browser
// takes that encoding. server.folder may change between requests (a new
// release deployed); every file sent goes to server.log.
'use strict';

const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');

const kTypes = {
  '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.json': 'application/json', '.webmanifest': 'application/manifest+json', '.png': 'image/png',
  '.txt': 'text/plain',
};

function serveFolder(folder, prefix) {
  const server = http.createServer((request, response) => {
    const root = server.folder;
    const url = new URL(request.url, 'http://localhost');
    let name = url.pathname.startsWith(prefix) ? url.pathname.slice(prefix.length) : null;
    if (name === '') name = 'index.html';
    const file = name && path.join(root, path.normalize(name));
    if (!file || !file.startsWith(root) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      response.writeHead(404).end();
      return;
    }
    const modified = new Date(Math.floor(fs.statSync(file).mtimeMs / 1000) * 1000);
    const headers = { 'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream',
      'Last-Modified': modified.toUTCString(), Vary: 'Accept-Encoding' };
    const since = Date.parse(request.headers['if-modified-since'] || '');
    if (since >= modified.getTime()) {
      response.writeHead(304, headers).end();
      return;
    }
    const accepted = request.headers['accept-encoding'] || '';
    let sent = file;
    for (const [encoding, suffix] of [['br', '.br'], ['gzip', '.gz']]) {
      if (accepted.includes(encoding) && fs.existsSync(file + suffix)) {
        headers['Content-Encoding'] = encoding;
        sent = file + suffix;
        break;
      }
    }
    server.log.push(name);
    response.writeHead(200, headers);
    fs.createReadStream(sent).pipe(response);
  });
  server.folder = folder;
  server.log = [];
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => {
    server.base = `http://127.0.0.1:${server.address().port}${prefix}`;
    resolve(server);
  }));
}

module.exports = { serveFolder };
