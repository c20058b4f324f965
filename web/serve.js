#!/usr/bin/env node
'use strict';
// Serves a folder on 127.0.0.1 with the two headers that make the page
// cross-origin isolated, without which the browser gives the engine no
// SharedArrayBuffer.   node serve.js [FOLDER] [PORT]   (PORT 0: any free one)
const http = require('node:http');
const fs = require('node:fs');
const path = require('node:path');

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.txt': 'text/plain; charset=utf-8',
  '': 'text/plain; charset=utf-8',
  '.json': 'application/json',
  '.pgn': 'application/x-chess-pgn',
  '.webmanifest': 'application/manifest+json',
};

// isolation: false serves without the two headers, as most static hosts do.
function serve(root, port, host = '127.0.0.1', { isolation = true } = {}) {
  const base = path.resolve(root);
  const server = http.createServer((request, response) => {
    const headers = {
      ...(isolation && {
        'Cross-Origin-Opener-Policy': 'same-origin',
        'Cross-Origin-Embedder-Policy': 'require-corp',
      }),
      'Cache-Control': 'no-cache',
    };
    let file;
    try {
      file = path.join(base, decodeURIComponent(new URL(request.url, 'http://x').pathname));
    } catch {
      file = null;
    }
    if (file && file.startsWith(base) && fs.existsSync(file) && fs.statSync(file).isDirectory())
      file = path.join(file, 'index.html');
    if (!file || !file.startsWith(base + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404, { ...headers, 'Content-Type': 'text/plain' });
      response.end('not found\n');
      return;
    }
    try {
      fs.accessSync(file, fs.constants.R_OK);
    } catch {
      response.writeHead(403, { ...headers, 'Content-Type': 'text/plain' });
      response.end('cannot be read\n');
      return;
    }
    response.writeHead(200, { ...headers, 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream' });
    // A file gone since the checks ends its answer, not the server.
    fs.createReadStream(file)
      .on('error', () => response.destroy())
      .pipe(response);
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => resolve(server));
  });
}

module.exports = { serve };

if (require.main === module) {
  const root = process.argv[2] || '.';
  const port = Number(process.argv[3] ?? process.env.PORT ?? 8080);
  serve(root, port).then(
    (server) => {
      console.log(`Talvik: http://127.0.0.1:${server.address().port}/ (serving ${path.resolve(root)}; Ctrl+C ends it)`);
    },
    (error) => {
      console.error(`cannot serve on 127.0.0.1:${port}: ${error.message}`);
      process.exit(1);
    },
  );
}
