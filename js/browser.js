// The engine in a browser: the WebAssembly engine in a worker of its own,
// as a UciEngine. Its threads need a cross-origin isolated page (the
// headers Cross-Origin-Opener-Policy: same-origin and
// Cross-Origin-Embedder-Policy: require-corp, or a service worker that
// adds them). Ending the worker ends the engine and its threads with it.
import { UciEngine } from './uci_engine.js';

export { EngineError, UciEngine } from './uci_engine.js';
export { MATE_SCORE, goCommand, parseBestmove, parseId, parseInfo, parseOption, positionCommand } from './uci_info.js';

// engineUrl: the folder of talvik.js, talvik.wasm and talvik.worker.js
// (the package's engine/ by default); workerUrl: engine_worker.js;
// threadPool: the workers the runtime starts with. Resolves at once: lines
// sent before the runtime has loaded wait for it.
export async function startEngine({ engineUrl, workerUrl, threadPool } = {}) {
  const base = engineUrl ? globalThis.document?.baseURI || globalThis.location.href : import.meta.url;
  let engineFolder = new URL(engineUrl || './engine/', base).href;
  if (!engineFolder.endsWith('/')) engineFolder += '/';
  const worker = new Worker(workerUrl || new URL('./engine_worker.js', import.meta.url));
  return new UciEngine((to) => {
    const end = (reason) => {
      worker.terminate();
      to.exit(reason);
    };
    worker.onmessage = (event) => {
      const message = event.data;
      if (message.type === 'line') to.line(message.text, message.stream);
      else if (message.type === 'exit') end({ status: message.status, reason: message.reason });
    };
    worker.onerror = (event) => {
      event.preventDefault();
      end({ reason: `the engine's worker failed: ${event.message || 'no message'}` });
    };
    worker.onmessageerror = () => end({ reason: 'the engine sent a message that could not be read' });
    worker.postMessage({ type: 'start', engineUrl: engineFolder, threadPool });
    return {
      send: (text) => worker.postMessage({ type: 'line', text }),
      end: () => worker.postMessage({ type: 'end' }),
      kill: () => end({ reason: 'it was killed' }),
    };
  });
}
