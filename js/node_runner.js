// The WebAssembly engine on standard input and output under node, so that a
// harness that drives the native engine drives this one the same way:
// every input line goes to the engine's command queue, every output line to
// standard output, and the process ends with the engine's exit status (0
// when the reader of standard output has gone).
//
//   node talvik-node.js [ARGUMENT...]
//
// (build-web/talvik-node runs it so.) TALVIK_THREAD_POOL, when set, is the
// number of workers the runtime starts with.
'use strict';
const fs = require('fs');
const path = require('path');
const Talvik = require(path.join(__dirname, 'talvik.js'));

const NEWLINE = 0x0a;

const options = {
  arguments: process.argv.slice(2),
  // The .wasm as bytes, so that the runtime never tries fetch(), which
  // node has but not for files.
  wasmBinary: fs.readFileSync(path.join(__dirname, 'talvik.wasm')),
  locateFile: (file) => path.join(__dirname, file),
  print: (line) => process.stdout.write(line + '\n'),
  printErr: (line) => process.stderr.write(line + '\n'),
};
if (process.env.TALVIK_THREAD_POOL) options.talvikThreadPool = Number(process.env.TALVIK_THREAD_POOL);

// A reader that has closed its end (head, a GUI that went away) ends the
// engine quietly, as SIGPIPE ends the native one; any other fault of standard
// output is still one.
process.stdout.on('error', (error) => {
  if (error.code !== 'EPIPE') throw error;
  process.exit(0);
});

Talvik(options).then((engine) => {
  // Bytes after the last line end wait for the rest of their line.
  let partial = Buffer.alloc(0);
  process.stdin.on('data', (chunk) => {
    const bytes = partial.length ? Buffer.concat([partial, chunk]) : chunk;
    let start = 0;
    for (let end = bytes.indexOf(NEWLINE); end >= 0; end = bytes.indexOf(NEWLINE, start)) {
      engine.talvikSendLine(bytes.subarray(start, end));
      start = end + 1;
    }
    partial = Buffer.from(bytes.subarray(start));
  });
  // A last line without its line end still counts, as it does for the
  // native engine.
  process.stdin.on('end', () => {
    if (partial.length) engine.talvikSendLine(partial);
    engine.talvikEndInput();
  });
});
