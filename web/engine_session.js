// The conversation with one engine as a GUI holds it, over the engine
// module: one search at a time, and the options it was given. A search
// asked for while another runs stops that one first and starts once its
// "bestmove" has come, so every "go" is answered by exactly one "bestmove"
// and no answer is taken for another search's. The engine module reads and
// writes the UCI lines; nothing here takes one apart.
import { EngineError, startEngine } from './js/browser.js';

export { EngineError };

export class EngineSession {
  // hooks: onLine(text, direction) for the log ('in' from the engine, 'out'
  // to it), onExit(reason, lastLine) when a runtime has ended, onReady(ms, options)
  // when an engine has answered "uciok" and "readyok".
  constructor(hooks) {
    this.hooks = hooks;
    this.options = new Map();
    this.pendingOptions = false;
    this.pendingNewGame = false;
    this.engine = null;
    this.current = null; // the search whose "bestmove" is awaited
    this.next = null; // the search that starts after it
    this.ready = null;
  }

  // Starts an engine; resolves once it has answered "isready".
  start() {
    const startedAt = performance.now();
    this.uciAnswered = false;
    this.ready = (async () => {
      const engine = await startEngine({ engineUrl: new URL('./', import.meta.url).href });
      this.engine = engine;
      const own =
        (listener) =>
        (...args) => {
          if (this.engine === engine) listener(...args);
        };
      engine.onLine(own((text, stream) => this.hooks.onLine(stream === 'stderr' ? `(stderr) ${text}` : text, 'in')));
      engine.onSend(own((text) => this.hooks.onLine(text, 'out')));
      engine.onExit(own((exit) => this._onExit(exit)));
      const { options } = await engine.uci();
      if (this.engine !== engine) return;
      this.uciAnswered = true;
      const uciok = performance.now() - startedAt;
      this._sendOptions();
      await engine.isready();
      if (this.engine === engine) this.hooks.onReady(uciok, options);
    })();
    this.ready.catch(() => {}); // the exit is reported through onExit
    return this.ready;
  }

  // Whether the engine being started has answered "uci".
  answered() {
    return this.uciAnswered;
  }

  // Gives up an engine whose start hangs: it is ended, and nothing it says
  // or does from now on reaches the hooks. start() begins the next one.
  abandon() {
    const engine = this.engine;
    this.engine = null;
    engine?.kill();
  }

  // Sent now when no search runs, else before the next search.
  setOption(name, value) {
    this.options.set(name, value);
    this.pendingOptions = true;
    if (!this.engine || this.engine.exited) return;
    this.ready.then(
      () => {
        if (!this.busy() && this.pendingOptions) this._sendOptions();
      },
      () => {},
    );
  }

  // "ucinewgame" before the next search.
  newGame() {
    this.pendingNewGame = true;
  }

  busy() {
    return this.current !== null || Boolean(this.engine && this.engine.searching);
  }

  // Searches `fen` (with `moves` after it, in UCI notation) with the go
  // limits `limits`; onInfo(info) for each scored info line. Resolves
  // {bestmove, ponder, info, stopped} when the engine answers (info the
  // last scored line), or {superseded: true} when another search or stop()
  // came first; rejects with EngineError when the runtime ends during it.
  search({ fen, moves = [], limits }, onInfo = () => {}) {
    return new Promise((resolve, reject) => {
      const job = { fen, moves, limits, onInfo, resolve, reject, lastInfo: null, stopped: false, superseded: false };
      if (this.next) this.next.resolve({ superseded: true });
      this.next = job;
      if (this.current) this._stopCurrent();
      else this._startNext();
    });
  }

  // Ends the running search; its promise resolves with the engine's bestmove.
  stop() {
    if (this.next) {
      this.next.resolve({ superseded: true });
      this.next = null;
    }
    if (this.current && !this.current.stopped) {
      this.current.stopped = true;
      this.engine.stop();
    } else if (!this.current && this.engine && this.engine.searching) {
      this.engine.stop();
    }
  }

  // A line typed by the person at the console; a "go" while a search runs
  // would break the one-answer rule and is refused.
  sendRaw(text) {
    if (this.current) {
      if (/^go\b/.test(text)) return false;
    }
    try {
      this.engine.send(text);
    } catch (error) {
      if (error instanceof EngineError) return false;
      throw error;
    }
    return true;
  }

  _sendOptions() {
    this.pendingOptions = false;
    for (const [name, value] of this.options) this.engine.setoption(name, value).catch(() => {});
  }

  _stopCurrent() {
    if (!this.current.stopped) {
      this.current.stopped = true;
      this.engine.stop();
    }
    this.current.superseded = true;
  }

  async _startNext() {
    const job = this.next;
    this.next = null;
    this.current = job;
    try {
      await this.ready;
      // A search started from the console ends first.
      if (this.engine.searching) await this.engine.stop();
    } catch {
      return; // the job has been rejected with the exit
    }
    if (this.current !== job) return;
    if (this.pendingOptions) this._sendOptions();
    if (this.pendingNewGame) {
      this.pendingNewGame = false;
      this.engine.newGame();
    }
    let answer;
    try {
      this.engine.position({ fen: job.fen, moves: job.moves });
      answer = await this.engine.go(job.limits, {
        onInfo: (info) => {
          if (info.score === null) return;
          job.lastInfo = info;
          if (!job.superseded) job.onInfo(info);
        },
      });
    } catch (error) {
      if (this.current === job) this.current = null;
      job.reject(error);
      return;
    }
    this.current = null;
    if (job.superseded) job.resolve({ superseded: true });
    else job.resolve({ bestmove: answer.bestmove, ponder: answer.ponder, info: job.lastInfo, stopped: job.stopped });
    if (this.next) this._startNext();
  }

  _onExit({ reason, lastLine }) {
    const lost = [this.current, this.next].filter(Boolean);
    this.current = null;
    this.next = null;
    const error = new EngineError(`the engine's runtime ended (${reason})`, { lastLine });
    for (const job of lost) job.reject(error);
    this.hooks.onExit(reason, lastLine);
  }
}
