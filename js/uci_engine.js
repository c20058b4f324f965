// One engine, whatever runs it: lines in and out, and promises for the
// common flow of a GUI (the handshake, isready, options, a position, one
// search at a time, stop and quit). A transport carries the lines: a
// browser worker, the WebAssembly runtime in node, or a native engine as a
// child process. It has send(text), end() (the end of the input, after
// which the engine quits) and kill(), and reports to the engine through
// the two functions it is given: line(text, stream) for each line printed
// (stream 'stdout' or 'stderr') and exit({status, signal, reason}) once.
import { goCommand, parseBestmove, parseId, parseInfo, parseOption, positionCommand } from './uci_info.js';

const HANDSHAKE_TIMEOUT_MS = 60000;
const QUIT_TIMEOUT_MS = 10000;

// Every failure of the engine: it ended, it was sent a line once gone, or
// it did not answer in time. lastLine is the engine's last line (its last
// words when it ended), status its exit status when it has ended.
export class EngineError extends Error {
  constructor(message, { lastLine = null, status = null, signal = null } = {}) {
    super(lastLine ? `${message}: ${lastLine}` : message);
    this.name = 'EngineError';
    this.lastLine = lastLine;
    this.status = status;
    this.signal = signal;
  }
}

export class UciEngine {
  // connect({line, exit}) starts the transport and returns it.
  constructor(connect) {
    this.lineListeners = new Set();
    this.sendListeners = new Set();
    this.exitListeners = new Set();
    this.waiters = new Set(); // {match(text), resolve, reject}
    this.search = null; // the search whose "bestmove" is awaited
    this.lastLine = null;
    this.exited = null; // {status, signal, reason} once the runtime has ended
    this.ended = new Promise((resolve) => {
      this.resolveEnded = resolve;
    });
    this.transport = connect({
      line: (text, stream = 'stdout') => this.receive(text, stream),
      exit: (how) => this.end(how),
    });
  }

  // ---- lines ----

  // listener(text, stream) for every line the engine prints; returns the
  // function that removes it.
  onLine(listener) {
    this.lineListeners.add(listener);
    return () => this.lineListeners.delete(listener);
  }

  // listener(text) for every line sent to the engine.
  onSend(listener) {
    this.sendListeners.add(listener);
    return () => this.sendListeners.delete(listener);
  }

  // listener({status, signal, reason, lastLine}) once, when the runtime ends.
  onExit(listener) {
    this.exitListeners.add(listener);
    return () => this.exitListeners.delete(listener);
  }

  // Sends one line; throws an EngineError once the engine has ended. A "go"
  // sent here counts as a search as one from go() does.
  send(text) {
    if (this.exited) throw this.goneError('line sent to an engine that has ended');
    if (/^\s*go(\s|$)/.test(text)) {
      if (this.search) throw new EngineError('a search is running: its "bestmove" must come before the next "go"');
      this.search = this.newSearch(() => {}, null);
    }
    for (const listener of this.sendListeners) listener(text);
    this.transport.send(text);
  }

  // ---- the common flow ----

  // "uci" until "uciok": resolves {id: {name, author}, options: [...]}
  // (parseOption's records, in the engine's order).
  async uci({ timeout = HANDSHAKE_TIMEOUT_MS } = {}) {
    const id = {};
    const options = [];
    const collect = this.onLine((text) => {
      const pair = parseId(text);
      if (pair) id[pair[0]] = pair[1];
      const option = parseOption(text);
      if (option) options.push(option);
    });
    try {
      await this.request('uci', (text) => text.trim() === 'uciok', timeout, '"uciok"');
    } finally {
      collect();
    }
    this.options = options;
    return { id, options };
  }

  // "isready"; resolves at "readyok".
  isready({ timeout = HANDSHAKE_TIMEOUT_MS } = {}) {
    return this.request('isready', (text) => text.trim() === 'readyok', timeout, '"readyok"');
  }

  // "setoption name NAME [value VALUE]", then "isready": a value the engine
  // cannot take and ends on rejects here with its message.
  setoption(name, value, options) {
    try {
      this.send(value === undefined ? `setoption name ${name}` : `setoption name ${name} value ${value}`);
    } catch (error) {
      return Promise.reject(error);
    }
    return this.isready(options);
  }

  // "ucinewgame".
  newGame() {
    this.send('ucinewgame');
  }

  // "position": {fen} ('startpos' or omitted for the start position) and
  // {moves} in UCI notation.
  position(where = {}) {
    this.send(positionCommand(where));
  }

  // "go" with limits (see goCommand). onInfo(info) for each info line as it
  // comes. Resolves {bestmove, ponder, infos} (a root without a move gives
  // bestmove null; infos every info line of the search, parsed) when the
  // engine answers; rejects when it ends first, or after timeout
  // milliseconds (the search is left running).
  go(limits = {}, { onInfo = () => {}, timeout = null } = {}) {
    let line;
    try {
      line = goCommand(limits);
      if (this.exited) throw this.goneError('"go" sent to an engine that has ended');
      if (this.search) throw new EngineError('a search is running: its "bestmove" must come before the next "go"');
    } catch (error) {
      return Promise.reject(error);
    }
    const search = this.newSearch(onInfo, timeout);
    this.search = search;
    for (const listener of this.sendListeners) listener(line);
    this.transport.send(line);
    return search.promise;
  }

  // The running search's promise, or null.
  get searching() {
    return this.search ? this.search.promise : null;
  }

  // "stop"; resolves as the running search does (at once when none runs).
  stop() {
    const running = this.searching;
    if (!this.exited) this.send('stop');
    return running || Promise.resolve(null);
  }

  // "ponderhit"; resolves as the running search does.
  ponderhit() {
    const running = this.searching;
    this.send('ponderhit');
    return running || Promise.resolve(null);
  }

  // "quit"; resolves the exit status once the runtime has ended. Past the
  // timeout the engine is killed and the promise rejects.
  async quit({ timeout = QUIT_TIMEOUT_MS } = {}) {
    if (!this.exited) this.send('quit');
    let timer;
    const late = new Promise((resolve, reject) => {
      timer = setTimeout(() => {
        this.kill();
        reject(new EngineError(`the engine was still running ${timeout} ms after "quit"`, { lastLine: this.lastLine }));
      }, timeout);
    });
    try {
      return (await Promise.race([this.ended, late])).status;
    } finally {
      clearTimeout(timer);
    }
  }

  // Ends the engine at once, without "quit".
  kill() {
    if (!this.exited) this.transport.kill();
  }

  // ---- inside ----

  goneError(what) {
    const { status, signal, reason } = this.exited;
    return new EngineError(`${what} (${reason})`, { lastLine: this.lastLine, status, signal });
  }

  newSearch(onInfo, timeout) {
    const search = { onInfo, infos: [], timer: null };
    search.promise = new Promise((resolve, reject) => {
      search.resolve = resolve;
      search.reject = reject;
    });
    if (timeout !== null) {
      search.timer = setTimeout(() => {
        if (this.search !== search) return;
        search.timedOut = true;
        search.reject(new EngineError(`no "bestmove" within ${timeout} ms`, { lastLine: this.lastLine }));
      }, timeout);
    }
    // A search nobody awaits (a "go" sent as a line) must not be an
    // unhandled rejection when the engine ends.
    search.promise.catch(() => {});
    return search;
  }

  // Sends text and resolves at the first line that matches.
  request(text, match, timeout, what) {
    return new Promise((resolve, reject) => {
      const waiter = { match, resolve, reject };
      waiter.timer = setTimeout(() => {
        this.waiters.delete(waiter);
        reject(new EngineError(`no ${what} within ${timeout} ms`, { lastLine: this.lastLine }));
      }, timeout);
      this.waiters.add(waiter);
      try {
        this.send(text);
      } catch (error) {
        clearTimeout(waiter.timer);
        this.waiters.delete(waiter);
        reject(error);
      }
    });
  }

  receive(text, stream) {
    if (this.exited) return;
    if (text.trim() !== '') this.lastLine = text;
    for (const listener of this.lineListeners) listener(text, stream);
    if (stream !== 'stdout') return;
    for (const waiter of this.waiters) {
      if (!waiter.match(text)) continue;
      this.waiters.delete(waiter);
      clearTimeout(waiter.timer);
      waiter.resolve();
      break;
    }
    const search = this.search;
    if (!search) return;
    const info = parseInfo(text);
    if (info) {
      search.infos.push(info);
      if (!search.timedOut) search.onInfo(info);
      return;
    }
    const answer = parseBestmove(text);
    if (answer) {
      this.search = null;
      clearTimeout(search.timer);
      search.resolve({ ...answer, infos: search.infos });
    }
  }

  end({ status = null, signal = null, reason = null } = {}) {
    if (this.exited) return;
    const why = reason || (signal ? `killed by ${signal}` : `it exited with status ${status}`);
    this.exited = { status, signal, reason: why };
    const error = this.goneError("the engine's runtime ended");
    for (const waiter of this.waiters) {
      clearTimeout(waiter.timer);
      waiter.reject(error);
    }
    this.waiters.clear();
    if (this.search) {
      clearTimeout(this.search.timer);
      this.search.reject(error);
      this.search = null;
    }
    const exit = { ...this.exited, lastLine: this.lastLine };
    this.resolveEnded(exit);
    for (const listener of this.exitListeners) listener(exit);
  }
}
