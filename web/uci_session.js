// The conversation with one engine as a GUI holds it: the "uci" handshake,
// the options, and one search at a time.  A search asked for while another
// runs stops that one first and starts once its "bestmove" has come, so
// every "go" is answered by exactly one "bestmove" and no answer is taken
// for another search's.  When the runtime ends, a fresh engine is started
// and given the options again.
import { Engine } from './engine.js';
import { parseInfo } from './uci_info.js';

export class EngineExited extends Error {}

export class UciSession {
  // hooks: onLine(text, direction) for the log ('in' from the engine, 'out'
  // to it), onExit(reason) when a runtime has ended, onReady(milliseconds)
  // when an engine has answered "uciok" and "readyok".
  constructor(hooks) {
    this.hooks = hooks;
    this.options = new Map();
    this.engine = null;
    this.current = null; // the search whose "bestmove" is awaited
    this.next = null; // the search that starts after it
    this.waiters = []; // {match(text), resolve} for the handshake
    this.ready = null;
  }

  // Starts an engine; resolves once it has answered "isready".
  start() {
    const startedAt = performance.now();
    this.engine = new Engine({
      onLine: (text) => this._onLine(text),
      onExit: (reason) => this._onExit(reason),
    });
    this.ready = (async () => {
      this._send('uci');
      await this._waitFor((text) => text === 'uciok');
      const uciok = performance.now() - startedAt;
      this._sendOptions();
      this._send('isready');
      await this._waitFor((text) => text === 'readyok');
      this.hooks.onReady(uciok);
    })();
    this.ready.catch(() => {}); // the exit is reported through onExit
    return this.ready;
  }

  // Sent now when no search runs, else before the next search.
  setOption(name, value) {
    this.options.set(name, value);
    this.pendingOptions = true;
    if (!this.engine || this.engine.ended) return;
    this.ready.then(
      () => {
        if (!this.current && this.pendingOptions) this._sendOptions();
      },
      () => {},
    );
  }

  // "ucinewgame" before the next search.
  newGame() {
    this.pendingNewGame = true;
  }

  busy() {
    return this.current !== null;
  }

  // Searches `fen` (with `moves` after it, in UCI notation) with `go`, the
  // rest of the "go" line; onInfo(info) for each scored "info" line.
  // Resolves {bestmove, ponder, info} when the engine answers, or
  // {superseded: true} when another search or stop() came first; rejects
  // with EngineExited when the runtime ends during it.
  search({ fen, moves = [], go }, onInfo = () => {}) {
    return new Promise((resolve, reject) => {
      const job = { fen, moves, go, onInfo, resolve, reject, lastInfo: null, stopped: false };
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
      this._send('stop');
    }
  }

  // A line typed by the person at the console; a "go" while a search runs
  // would break the one-answer rule and is refused.
  sendRaw(text) {
    if (/^go\b/.test(text)) {
      if (this.current) return false;
      this.current = { external: true, onInfo: () => {}, resolve: () => {}, reject: () => {}, stopped: false };
    }
    this._send(text);
    return true;
  }

  _sendOptions() {
    this.pendingOptions = false;
    for (const [name, value] of this.options) this._send(`setoption name ${name} value ${value}`);
  }

  _stopCurrent() {
    if (!this.current.stopped) {
      this.current.stopped = true;
      this._send('stop');
    }
    this.current.superseded = true;
  }

  async _startNext() {
    const job = this.next;
    this.next = null;
    this.current = job;
    try {
      await this.ready;
    } catch {
      return; // the job has been rejected with the exit
    }
    if (this.current !== job) return;
    if (this.pendingOptions) this._sendOptions();
    if (this.pendingNewGame) {
      this.pendingNewGame = false;
      this._send('ucinewgame');
    }
    const moves = job.moves.length ? ` moves ${job.moves.join(' ')}` : '';
    this._send(`position fen ${job.fen}${moves}`);
    this._send(`go ${job.go}`);
  }

  _onLine(text) {
    this.hooks.onLine(text, 'in');
    const waiter = this.waiters.find((w) => w.match(text));
    if (waiter) {
      this.waiters.splice(this.waiters.indexOf(waiter), 1);
      waiter.resolve();
    }
    const job = this.current;
    if (!job) return;
    if (text.startsWith('info ')) {
      const info = parseInfo(text);
      if (info) {
        job.lastInfo = info;
        if (!job.superseded) job.onInfo(info);
      }
    } else if (text.startsWith('bestmove')) {
      const words = text.split(/\s+/);
      this.current = null;
      if (job.superseded) job.resolve({ superseded: true });
      else job.resolve({ bestmove: words[1], ponder: words[3] || null, info: job.lastInfo, stopped: job.stopped });
      if (this.next) this._startNext();
    }
  }

  _onExit(reason) {
    const lost = [this.current, this.next].filter(Boolean);
    this.current = null;
    this.next = null;
    for (const w of this.waiters) w.reject(new EngineExited(reason));
    this.waiters = [];
    for (const job of lost) job.reject(new EngineExited(reason));
    this.hooks.onExit(reason);
  }

  _send(text) {
    this.hooks.onLine(text, 'out');
    this.engine.send(text);
  }

  _waitFor(match) {
    return new Promise((resolve, reject) => this.waiters.push({ match, resolve, reject }));
  }
}
