'use strict';
// The engine's runtime in a worker of its own, so that the page never waits
// for it: lines from the page go to the engine's input queue, every line
// the engine prints goes back to the page, and so does the end of the
// runtime, however it ends.
importScripts('talvik.js');

let engine = null;
let ended = false;
const queued = [];

function end(reason) {
  if (ended) return;
  ended = true;
  postMessage({ type: 'exit', reason });
}

self.onmessage = (event) => {
  if (event.data.type !== 'line' || ended) return;
  if (engine) engine.talvikSendLine(event.data.text);
  else queued.push(event.data.text);
};

// The engine's own threads load the same script; in a worker it cannot
// find its own address, so it is given it.
const scriptUrl = new URL('talvik.js', self.location.href).href;

self
  .Talvik({
    mainScriptUrlOrBlob: scriptUrl,
    print: (text) => postMessage({ type: 'line', text }),
    printErr: (text) => postMessage({ type: 'error-line', text }),
    onExit: (status) => end(`it exited with status ${status}`),
    quit: (status) => end(`it exited with status ${status}`),
    onAbort: (what) => end(`it aborted: ${what}`),
  })
  .then(
    (module) => {
      engine = module;
      for (const text of queued) engine.talvikSendLine(text);
      queued.length = 0;
    },
    (error) => end(`it could not start: ${error && error.message ? error.message : error}`),
  );
