'use strict';
// The engine's runtime in a worker of its own, so that the page never waits
// for it: lines from the page go to the engine's input queue, every line
// the engine prints goes back to the page, and so does the end of the
// runtime, however it ends. The first message names the engine's folder.
let engine = null;
let ended = false;
const queued = [];

function end(status, reason) {
  if (ended) return;
  ended = true;
  postMessage({ type: 'exit', status, reason });
}

function start({ engineUrl, threadPool }) {
  const scriptUrl = new URL('talvik.js', engineUrl).href;
  try {
    importScripts(scriptUrl);
  } catch (error) {
    end(null, `it could not start: ${error && error.message ? error.message : error}`);
    return;
  }
  const options = {
    // The engine's own threads load the same script; in a worker it cannot
    // find its own address, so it is given it.
    mainScriptUrlOrBlob: scriptUrl,
    locateFile: (file) => new URL(file, engineUrl).href,
    print: (text) => postMessage({ type: 'line', text, stream: 'stdout' }),
    printErr: (text) => postMessage({ type: 'line', text, stream: 'stderr' }),
    onExit: (status) => end(status, `it exited with status ${status}`),
    // What the runtime throws here unwinds it; the worker ends with it.
    quit: (status, toThrow) => {
      end(status, `it exited with status ${status}`);
      throw toThrow;
    },
    onAbort: (what) => end(null, `it aborted: ${what}`),
  };
  if (threadPool !== undefined) options.talvikThreadPool = threadPool;
  self.Talvik(options).then(
    (module) => {
      engine = module;
      for (const line of queued) {
        if (line === null) engine.talvikEndInput();
        else engine.talvikSendLine(line);
      }
      queued.length = 0;
    },
    (error) => end(null, `it could not start: ${error && error.message ? error.message : error}`),
  );
}

self.onmessage = (event) => {
  const message = event.data;
  if (ended) return;
  if (message.type === 'start') start(message);
  else if (message.type === 'line' || message.type === 'end') {
    const line = message.type === 'line' ? message.text : null;
    if (!engine) queued.push(line);
    else if (line === null) engine.talvikEndInput();
    else engine.talvikSendLine(line);
  }
};
