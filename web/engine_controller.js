// The page's one engine: started, restarted when its runtime ends, one search
// at a time, the settings sent while it is idle and again to a fresh engine,
// and what the engine said last, for when it ends. The page asks for a search
// and gets the engine's figures and its move; it never reads engine lines.
import { EngineError, EngineSession } from './engine_session.js';

const NOT_READY_MS = 20000;

export class EngineController {
  // hooks: onLine(text, direction), onReady({uciokMs, restarted, options})
  // with the engine's options as its handshake lists them,
  // onExit({reason, lastMessage, willRestart}), onSlowStart().
  constructor(hooks) {
    this.hooks = hooks;
    this.ready = false;
    this.restarts = 0;
    this.uciokMs = null;
    this.lastMessage = null;
    this.settings = new Map(); // name -> value, sent to every engine
    this.consolePending = new Map();
    this.session = new EngineSession({
      onLine: (text, direction) => this._line(text, direction),
      onExit: (reason) => this._exit(reason),
      onReady: (ms, options) => this._ready(ms, options),
    });
  }

  start() {
    clearTimeout(this.slowTimer);
    this.slowTimer = setTimeout(() => {
      if (!this.ready) this.hooks.onSlowStart();
    }, NOT_READY_MS);
    this.session.start();
  }

  // The page is going away: the engine and its threads end now, not when the
  // browser gets round to the old page's workers (a search left running
  // there slows the next page's engine, on few cores to a standstill).
  shutdown() {
    this.closing = true;
    clearTimeout(this.slowTimer);
    this.session.engine?.kill();
  }

  busy() {
    return this.session.busy();
  }

  // Sent now when idle, else before the next search; kept for a fresh engine.
  setOption(name, value) {
    this.settings.set(name, String(value));
    this.session.setOption(name, String(value));
  }

  newGame() {
    this.session.newGame();
  }

  // One search: `fen` with `moves` (UCI) played, `limits` those of go
  // ({movetime: 1000}, {infinite: true}, ...). onInfo({depth, cp, nodes, nps, pv}) for each
  // scored line, cp from the side to move (a mate 10000 or more). Resolves
  // {move, cp, pv, depth} with the engine's answer, or null when stopped or
  // superseded (or the engine ended); the caller decides whether it counts.
  async search({ fen, moves = [], limits }, onInfo = () => {}) {
    let answer;
    try {
      answer = await this.session.search({ fen, moves, limits }, (info) => onInfo(this._figures(info)));
    } catch (error) {
      if (error instanceof EngineError) return null;
      throw error;
    }
    if (answer.superseded) return null;
    const figures = answer.info ? this._figures(answer.info) : { cp: null, pv: [], depth: null };
    return {
      move: answer.bestmove,
      stopped: answer.stopped,
      ...figures,
    };
  }

  // Ends the running search; its answer resolves as stopped.
  stop() {
    this.session.stop();
  }

  // A line typed at the console; false when refused (a "go" while searching).
  // A setting typed there is kept for a fresh engine once the engine has
  // taken it (answered the "isready" after it).
  sendRaw(text) {
    if (!this.session.sendRaw(text)) return false;
    const setting = /^setoption\s+name\s+(.+?)\s+value\s+(.*)$/.exec(text);
    if (setting) {
      this.consolePending.set(setting[1], setting[2]);
      this.session.sendRaw('isready');
    }
    return true;
  }

  _figures(info) {
    return { depth: info.depth, cp: info.score, nodes: info.nodes, nps: info.nps, pv: info.pv };
  }

  _line(text, direction) {
    if (direction === 'in') {
      if (!text.startsWith('info ') && text.trim()) this.lastMessage = text;
      if (text === 'readyok' && this.consolePending.size) {
        for (const [name, value] of this.consolePending) {
          this.settings.set(name, value);
          this.session.options.set(name, value);
        }
        this.consolePending.clear();
      }
    }
    this.hooks.onLine(text, direction);
  }

  _ready(uciokMs, options) {
    clearTimeout(this.slowTimer);
    this.ready = true;
    this.uciokMs = uciokMs;
    this.options = options || [];
    this.hooks.onReady({ uciokMs, restarted: this.restarts > 0, options: this.options });
  }

  _exit(reason) {
    if (this.closing) return;
    const wasReady = this.ready;
    this.ready = false;
    this.consolePending.clear();
    const lastMessage = this.lastMessage;
    this.lastMessage = null;
    // An engine that ends before it has answered would only end again.
    this.hooks.onExit({ reason, lastMessage, willRestart: wasReady });
    if (!wasReady) {
      clearTimeout(this.slowTimer);
      return;
    }
    this.restarts += 1;
    for (const [name, value] of this.settings) this.session.options.set(name, value);
    this.session.start();
  }
}
