// One engine runtime in a worker of its own: UCI lines in, UCI lines out,
// and a word when the runtime has ended.  The worker (engine_worker.js)
// loads the WebAssembly engine; ending the worker ends the engine and its
// threads with it.

export class Engine {
  // onLine(text) for each line the engine prints, onExit(reason) once, when
  // the runtime ends by itself or cannot start.
  constructor({ onLine, onExit, workerUrl = 'engine_worker.js' }) {
    this.onLine = onLine;
    this.onExit = onExit;
    this.ended = false;
    this.worker = new Worker(workerUrl);
    this.worker.onmessage = (event) => this._onMessage(event.data);
    this.worker.onerror = (event) => {
      event.preventDefault();
      this._end(`the engine's worker failed: ${event.message || 'no message'}`);
    };
    this.worker.onmessageerror = () => this._end('the engine sent a message that could not be read');
  }

  send(text) {
    if (!this.ended) this.worker.postMessage({ type: 'line', text });
  }

  // Ends the runtime without reporting it (a new game of engines, page unload).
  terminate() {
    this.ended = true;
    this.worker.terminate();
  }

  _onMessage(message) {
    if (this.ended) return;
    if (message.type === 'line') this.onLine(message.text);
    else if (message.type === 'error-line') this.onLine(`(stderr) ${message.text}`);
    else if (message.type === 'exit') this._end(message.reason);
  }

  _end(reason) {
    if (this.ended) return;
    this.ended = true;
    this.worker.terminate();
    this.onExit(reason);
  }
}
