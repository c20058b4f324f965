'use strict';
// Complete games of the engine against itself through UCI, one engine
// process per side, as a GUI plays them: the harness keeps both clocks from
// the wall time it measures between "go" (or "ponderhit") and "bestmove",
// chess.js judges every move and ends the game.
//
//   node run_games.js [--quick | --cross] [--only TEXT] [--verbose] ENGINE
//   node run_games.js [--quick | --cross] [--only TEXT] [--verbose] -- COMMAND [ARGUMENT...]
//
// Without options the full set runs; --quick plays a few short games with
// generous clocks (for slow sanitizer builds); --cross plays two short games
// (for an engine run through an emulator such as Wine); --only keeps the
// games whose label contains TEXT; --verbose prints every line exchanged.
// After "--" the rest is the engine's command line, run as it is.
// Exit status 0 only when no game had a fault.

const fs = require('node:fs');
const { performance } = require('node:perf_hooks');
const { Chess } = require('chess.js');

const PLY_CAP = 160;
const TAIL_LINES = 40;
const MOVE_RE = '[a-h][1-8][a-h][1-8][qrbn]?';
const BESTMOVE_RE = new RegExp(`^bestmove ${MOVE_RE}(?: ponder ${MOVE_RE})?$`);

let uci; // the engine module (js/node.js), an ES module

class EngineFault extends Error {}

// Lines an engine may print once it has been sent "uci".  The empty line is
// part of the engine's own answer to "uci" (between its id lines and its
// options) and is accepted only before "uciok".
function lineIsUci(text, beforeUciok) {
  if (text === 'uciok' || text === 'readyok') return true;
  if (/^(id|option|info|bestmove) \S/.test(text)) return true;
  return beforeUciok && text === '';
}

// One side's engine, driven through the engine module as a GUI drives it,
// with every line it prints checked: after the answer to "uci" has begun,
// each must be UCI; a "bestmove" must answer a "go", and nothing but "info"
// may come during a search. A bad line, an exit that was not asked for, or a
// line on standard error is a fault, and a fault ends the wait for an
// answer at once.
class Player {
  constructor(command, name, { verbose = false } = {}) {
    this.command = command;
    this.name = name;
    this.verbose = verbose;
    this.engine = null;
    this.faults = [];
    this.tail = []; // last lines both ways, for fault reports
    this.phase = 'startup'; // 'startup' -> 'uci' (answer begun) -> 'ready' (uciok seen)
    this.options = new Set();
    this.stderr = [];
    this.quitting = false;
    this.bestmoveAt = null; // when the last "bestmove" line came
    this.faulted = new Promise((resolve, reject) => {
      this.rejectFault = reject;
    });
    this.faulted.catch(() => {});
  }

  async start() {
    try {
      this.engine = await uci.startNativeEngine(this.command[0], this.command.slice(1));
    } catch (err) {
      this.fault(`cannot run engine: ${err.message}`);
      throw new EngineFault(this.faults[0]);
    }
    this.engine.onSend((text) => {
      this.remember(`> ${text}`);
      if (this.verbose) console.log(`  ${this.name} < ${text}`);
    });
    this.engine.onLine((text, stream) => this.onLine(text, stream));
    this.engine.onExit(({ status, signal }) => {
      if (!this.quitting)
        this.fault(`engine exited unexpectedly (${signal ? 'signal ' + signal : 'exit status ' + status})`);
    });
  }

  remember(s) {
    this.tail.push(s.length > 300 ? s.slice(0, 300) + '...' : s);
    if (this.tail.length > TAIL_LINES) this.tail.shift();
  }

  onLine(text, stream) {
    if (stream === 'stderr') {
      this.stderr.push(text);
      return;
    }
    this.remember(`< ${text}`);
    if (this.verbose) console.log(`  ${this.name} > ${text}`);
    if (this.phase === 'startup') {
      // The engine prints its start-up lines before it reads "uci"; its
      // answer begins with the first id, option or uciok line.
      if (!/^(id|option) /.test(text) && text !== 'uciok') return;
      this.phase = 'uci';
    }
    if (!lineIsUci(text, this.phase === 'uci')) return this.fault(`output that is not UCI: ${JSON.stringify(text)}`);
    if (text === 'uciok') this.phase = 'ready';
    const searching = this.engine.searching !== null;
    if (text.startsWith('bestmove')) {
      if (!searching) return this.fault(`unsolicited ${JSON.stringify(text)}`);
      if (!BESTMOVE_RE.test(text)) return this.fault(`no move in ${JSON.stringify(text)}`);
      this.bestmoveAt = performance.now();
    } else if (searching && !text.startsWith('info ')) {
      this.fault(`unexpected ${JSON.stringify(text)} during a search`);
    }
    return undefined;
  }

  fault(msg) {
    this.faults.push(`${this.name}: ${msg}`);
    this.rejectFault(new EngineFault(this.faults[0]));
  }

  // The promise of an engine module call, failing with the first fault
  // instead, and with the module's errors as faults.
  async guard(promise) {
    try {
      return await Promise.race([promise, this.faulted]);
    } catch (err) {
      if (err instanceof EngineFault) throw err;
      throw new EngineFault(`${this.name}: ${err.message}`);
    }
  }

  position(moves) {
    this.engine.position({ moves });
  }

  // A line; returns the time it was sent.
  send(line) {
    const t = performance.now();
    if (!this.engine.exited) this.engine.send(line);
    return t;
  }

  async handshake(timeout) {
    const { options } = await this.guard(this.engine.uci({ timeout }));
    for (const option of options) this.options.add(option.name);
  }

  isready(timeout) {
    return this.guard(this.engine.isready({ timeout }));
  }

  setoption(name, value) {
    if (!this.options.has(name)) {
      throw new EngineFault(`${this.name}: option "${name}" was not announced after "uci"`);
    }
    this.send(`setoption name ${name} value ${value}`);
  }

  // Starts a search; returns the time "go" was sent.
  go(limits) {
    const t = performance.now();
    this.search = this.engine.go(limits);
    this.search.catch(() => {});
    return t;
  }

  // The answer of the running search: {move, ponder, t, infoLines}.
  async bestmove(timeout) {
    let timer;
    const late = new Promise((resolve, reject) => {
      timer = setTimeout(
        () => reject(new EngineFault(`${this.name}: no "bestmove" within ${Math.round(timeout)} ms`)),
        timeout,
      );
    });
    try {
      const answer = await this.guard(Promise.race([this.search, late]));
      return { move: answer.bestmove, ponder: answer.ponder, t: this.bestmoveAt, infoLines: answer.infos.length };
    } finally {
      clearTimeout(timer);
    }
  }

  checkFaults() {
    if (this.faults.length) throw new EngineFault(this.faults[0]);
  }

  // "quit", then the process must end by itself with status 0 and must
  // have written nothing on standard error.
  async quit(timeout) {
    if (!this.engine) return;
    if (!this.engine.exited) {
      this.quitting = true;
      try {
        const status = await this.engine.quit({ timeout });
        if (status !== 0) this.fault(`engine ended with exit status ${status} after "quit"`);
      } catch (err) {
        this.fault(err.message);
      }
    }
    if (this.stderr.length) this.fault(`engine wrote on standard error:\n${this.stderr.slice(0, 30).join('\n')}`);
  }
}

const OPENINGS = {
  start: [],
  open: ['e2e4', 'e7e5'],
  qgd: ['d2d4', 'd7d5', 'c2c4', 'e7e6'],
  sicilian: ['e2e4', 'c7c5', 'g1f3', 'd7d6'],
  english: ['c2c4', 'e7e5'],
  indian: ['d2d4', 'g8f6', 'c2c4', 'g7g6'],
  french: ['e2e4', 'e7e6', 'd2d4', 'd7d5'],
  reti: ['g1f3', 'd7d5', 'g2g3'],
};

// A clock: base and increment in ms, or {moves, base} for a repeating
// control of that many moves (no increment, the base added again to a
// side's clock each time it completes the control).
function fischer(base, inc) {
  return { base, inc, moves: 0, label: `${fmtTime(base)}+${fmtTime(inc)}` };
}
function control(moves, base) {
  return { base, inc: 0, moves, label: `${moves} moves in ${fmtTime(base)}` };
}
function fmtTime(ms) {
  return ms >= 1000 && ms % 1000 === 0 ? `${ms / 1000}s` : `${ms}ms`;
}

function fullSet() {
  const games = [];
  const blitz = fischer(2000, 50);
  const bullet = fischer(200, 20);
  for (const o of ['start', 'open', 'qgd', 'sicilian', 'english', 'reti']) {
    games.push({ group: blitz.label, clock: blitz, opening: o });
  }
  for (const o of ['start', 'english', 'indian', 'french', 'open', 'sicilian']) {
    games.push({ group: bullet.label, clock: bullet, opening: o, options: [['Hash', 32]] });
  }
  games.push({
    group: `OwnBook ${blitz.label}`,
    clock: blitz,
    opening: 'start',
    options: [['OwnBook', 'true']],
    book: true,
  });
  for (const o of ['start', 'reti']) {
    games.push({
      group: `Ponder ${blitz.label}`,
      clock: blitz,
      opening: o,
      options: [['Ponder', 'true']],
      ponder: true,
    });
  }
  // With movestogo 1 the budget is the whole clock less 20 ms plus the
  // overhead: like a GUI on a busy machine, this game sets an overhead.
  const mtg = control(40, 10000);
  games.push({ group: mtg.label, clock: mtg, opening: 'open', options: [['Move Overhead', 100]] });
  return games.map((g) => ({ cap: PLY_CAP, options: [], ...g }));
}

// Sanitizer builds run about ten times slower: longer clocks, shorter games.
function quickSet() {
  const clock = fischer(10000, 100);
  const common = { clock, options: [['Hash', 16]] };
  const mtg = control(40, 20000);
  return [
    { ...common, group: `quick ${clock.label}`, opening: 'open', cap: 40 },
    {
      ...common,
      group: `quick Ponder ${clock.label}`,
      opening: 'qgd',
      cap: 30,
      ponder: true,
      options: [
        ['Hash', 16],
        ['Ponder', 'true'],
      ],
    },
    {
      ...common,
      group: `quick OwnBook ${clock.label}`,
      opening: 'start',
      cap: 24,
      book: true,
      options: [
        ['Hash', 16],
        ['OwnBook', 'true'],
      ],
    },
    { ...common, group: `quick ${mtg.label}`, clock: mtg, opening: 'french', cap: 30 },
  ];
}

// Two short games for a cross-built engine under its emulator: one plain,
// one pondering (stop and ponderhit timing through the emulator).
function crossSet() {
  const clock = fischer(4000, 50);
  const common = { clock, cap: 40 };
  return [
    { ...common, group: `cross ${clock.label}`, opening: 'sicilian', options: [['Hash', 16]] },
    {
      ...common,
      group: `cross Ponder ${clock.label}`,
      opening: 'qgd',
      ponder: true,
      options: [
        ['Hash', 16],
        ['Ponder', 'true'],
      ],
    },
  ];
}

function parseArgs(argv) {
  const args = { engine: null, command: false, quick: false, cross: false, only: null, verbose: false };
  for (let i = 0; i < argv.length; i++) {
    const a = argv[i];
    if (a === '--') {
      if (args.engine !== null || i + 1 === argv.length) throw new Error('"--" takes the engine command alone');
      args.engine = argv.slice(i + 1);
      args.command = true;
      break;
    }
    if (a === '--quick') args.quick = true;
    else if (a === '--cross') args.cross = true;
    else if (a === '--verbose') args.verbose = true;
    else if (a === '--only' && i + 1 < argv.length) args.only = argv[++i];
    else if (!a.startsWith('--') && args.engine === null) args.engine = [a];
    else throw new Error(`unknown argument ${a}`);
  }
  if (args.engine === null) throw new Error('no engine given');
  if (args.quick && args.cross) throw new Error('--quick and --cross are different sets');
  return args;
}

// Plays a move given in UCI text; returns the chess.js move or null when
// it is not legal here.
function tryMove(chess, text) {
  try {
    return chess.move({ from: text.slice(0, 2), to: text.slice(2, 4), promotion: text[4] }) || null;
  } catch (e) {
    return null;
  }
}

function gameOver(chess) {
  if (chess.isCheckmate()) return `${chess.turn() === 'w' ? '0-1' : '1-0'} checkmate`;
  if (chess.isStalemate()) return '1/2-1/2 stalemate';
  if (chess.isInsufficientMaterial()) return '1/2-1/2 insufficient material';
  if (chess.isThreefoldRepetition()) return '1/2-1/2 threefold repetition';
  if (chess.isDrawByFiftyMoves()) return '1/2-1/2 fifty-move rule';
  return null;
}

class Game {
  constructor(def, args) {
    this.def = def;
    this.args = args;
    // Emulated engines start and exit more slowly: wider deadlines, same clocks.
    this.slow = args.quick ? 10 : args.cross ? 3 : 1;
    this.chess = new Chess();
    this.moves = [];
    this.clock = { w: def.clock.base, b: def.clock.base };
    this.done = { w: 0, b: 0 }; // moves each side has made
    this.pondering = { w: null, b: null }; // {predicted} while a side ponders
    this.engines = {
      w: new Player(args.engine, 'white', { verbose: args.verbose }),
      b: new Player(args.engine, 'black', { verbose: args.verbose }),
    };
    this.stats = {
      result: null,
      plies: 0,
      longestMove: 0,
      leastClock: Infinity,
      longestStop: null,
      instant: 0,
      ponderhits: 0,
      pondermisses: 0,
      faults: [],
    };
  }

  async run() {
    try {
      for (const m of OPENINGS[this.def.opening]) {
        if (!tryMove(this.chess, m)) throw new Error(`opening move ${m} is illegal`);
        this.moves.push(m);
      }
      await this.setUp();
      this.stats.result = await this.play();
      await this.stopPondering();
    } catch (err) {
      if (!(err instanceof EngineFault)) throw err;
      this.stats.faults.push(err.message);
    }
    for (const e of Object.values(this.engines)) {
      await e.quit(5000 * this.slow);
      for (const f of e.faults) if (!this.stats.faults.includes(f)) this.stats.faults.push(f);
    }
    this.stats.plies = this.moves.length;
    return this.stats;
  }

  async setUp() {
    const t = 10000 * this.slow;
    const list = [['Move Overhead', 0], ...this.def.options];
    await Promise.all(
      Object.values(this.engines).map(async (e) => {
        await e.start();
        await e.handshake(t);
        for (const [name, value] of list) e.setoption(name, value);
        await e.isready(t);
        e.send('ucinewgame');
        await e.isready(t);
      }),
    );
  }

  // The clocks of "go": both times, the increments when there are, and the
  // moves to the next control for a repeating control.
  goClocks(side) {
    const { inc, moves } = this.def.clock;
    const limits = { wtime: Math.max(0, Math.floor(this.clock.w)), btime: Math.max(0, Math.floor(this.clock.b)) };
    if (inc) Object.assign(limits, { winc: inc, binc: inc });
    if (moves) limits.movestogo = moves - (this.done[side] % moves);
    return limits;
  }

  graceMs() {
    return 5000 * this.slow;
  }

  async play() {
    const cap = this.def.cap;
    for (;;) {
      const over = gameOver(this.chess);
      if (over) return over;
      if (this.moves.length >= cap) return `* adjourned at ply cap ${cap}`;
      const side = this.chess.turn();
      const e = this.engines[side];
      const last = this.moves[this.moves.length - 1];
      const startedAt = performance.now();
      let bm;
      let t0;
      const p = this.pondering[side];
      this.pondering[side] = null;
      if (p && p.predicted === last) {
        this.stats.ponderhits++;
        t0 = e.send('ponderhit');
        bm = await e.bestmove(Math.max(0, this.clock[side]) + this.graceMs());
        if (bm.t < t0) throw new EngineFault(`${e.name}: "bestmove" while pondering, before "ponderhit"`);
      } else {
        if (p) {
          // The move pondered on was not played: "stop", throw the answer
          // away (it must still be legal where the engine pondered), then
          // search the real position.  The clock runs from the "stop".
          this.stats.pondermisses++;
          t0 = await this.stopPonderSearch(side, p);
        }
        e.checkFaults();
        e.position(this.moves);
        const tGo = e.go(this.goClocks(side));
        if (!p) t0 = tGo;
        bm = await e.bestmove(Math.max(0, this.clock[side] - (performance.now() - startedAt)) + this.graceMs());
      }
      const used = bm.t - t0;
      this.stats.longestMove = Math.max(this.stats.longestMove, used);
      if (bm.infoLines === 0) this.stats.instant++;
      if (this.def.book && this.moves.length === 0 && bm.infoLines !== 0) {
        throw new EngineFault(
          `${e.name}: with OwnBook on, the first move from the start position was searched, not taken from the book`,
        );
      }
      this.clock[side] -= used;
      this.stats.leastClock = Math.min(this.stats.leastClock, this.clock[side]);
      if (this.clock[side] < 0) {
        throw new EngineFault(
          `${e.name}: lost on time at ply ${this.moves.length + 1} (${Math.round(used)} ms used, ${Math.round(this.clock[side])} ms left)`,
        );
      }
      this.clock[side] += this.def.clock.inc;
      this.done[side]++;
      if (this.def.clock.moves && this.done[side] % this.def.clock.moves === 0) this.clock[side] += this.def.clock.base;

      const fenBefore = this.chess.fen();
      if (!tryMove(this.chess, bm.move)) {
        throw new EngineFault(`${e.name}: illegal move ${bm.move} at ply ${this.moves.length + 1} in ${fenBefore}`);
      }
      this.moves.push(bm.move);
      const predicted = bm.ponder ? new Chess(this.chess.fen()) : null;
      if (predicted && !tryMove(predicted, bm.ponder)) {
        throw new EngineFault(`${e.name}: illegal ponder move ${bm.ponder} after ${bm.move} in ${fenBefore}`);
      }
      // No pondering on a position without a move to find (the predicted
      // reply mates or stalemates), nor past the end of the game.
      if (
        this.def.ponder &&
        predicted &&
        predicted.moves().length &&
        !gameOver(this.chess) &&
        this.moves.length < cap
      ) {
        e.checkFaults();
        e.position([...this.moves, bm.ponder]);
        e.go({ ponder: true, ...this.goClocks(side) });
        this.pondering[side] = { predicted: bm.ponder, moves: [...this.moves, bm.ponder] };
      }
    }
  }

  // Sends "stop" to a pondering engine and waits for the answer it owes;
  // returns the time the "stop" was sent.
  async stopPonderSearch(side, p) {
    const e = this.engines[side];
    const t0 = e.send('stop');
    const bm = await e.bestmove(this.graceMs());
    if (bm.t < t0) throw new EngineFault(`${e.name}: "bestmove" while pondering, before "stop"`);
    const delay = bm.t - t0;
    this.stats.longestStop = Math.max(this.stats.longestStop ?? 0, delay);
    const where = new Chess();
    for (const m of p.moves) tryMove(where, m);
    if (!tryMove(where, bm.move)) {
      throw new EngineFault(`${e.name}: illegal move ${bm.move} after "stop" in the pondered position ${where.fen()}`);
    }
    return t0;
  }

  async stopPondering() {
    for (const side of ['w', 'b']) {
      const p = this.pondering[side];
      this.pondering[side] = null;
      if (p) await this.stopPonderSearch(side, p);
    }
  }
}

function ms(v) {
  if (v === null || v === undefined || v === Infinity) return '-';
  return Math.abs(v) < 10 ? `${v.toFixed(1)} ms` : `${Math.round(v)} ms`;
}

function describe(s) {
  const parts = [
    `${s.plies} plies`,
    `longest move ${ms(s.longestMove)}`,
    `least clock left ${ms(s.leastClock)}`,
    `longest stop->bestmove ${ms(s.longestStop)}`,
  ];
  if (s.instant) parts.push(`answers without search ${s.instant}`);
  if (s.ponderhits || s.pondermisses) parts.push(`ponderhits ${s.ponderhits}, ponder misses ${s.pondermisses}`);
  return parts.join(', ');
}

function worst(list) {
  const w = { longestMove: 0, leastClock: Infinity, longestStop: null };
  for (const s of list) {
    w.longestMove = Math.max(w.longestMove, s.longestMove);
    w.leastClock = Math.min(w.leastClock, s.leastClock);
    if (s.longestStop !== null) w.longestStop = Math.max(w.longestStop ?? 0, s.longestStop);
  }
  return w;
}

function figures(w) {
  return `longest move ${ms(w.longestMove)}, least clock left ${ms(w.leastClock)}, longest stop->bestmove ${ms(w.longestStop)}`;
}

async function main() {
  uci = await import('../../js/node.js');
  let args;
  try {
    args = parseArgs(process.argv.slice(2));
  } catch (err) {
    console.error(
      `${err.message}\nusage: node run_games.js [--quick | --cross] [--only TEXT] [--verbose] ENGINE` +
        ` | -- COMMAND [ARGUMENT...]`,
    );
    process.exit(2);
  }
  // A command line is run as given; a lone path must name an existing file.
  if (!args.command && !fs.existsSync(args.engine[0])) {
    console.error(`engine not found: ${args.engine[0]}`);
    process.exit(2);
  }
  let games = args.quick ? quickSet() : args.cross ? crossSet() : fullSet();
  if (args.only) games = games.filter((g) => g.group.includes(args.only));
  const set = args.quick ? ' (quick set)' : args.cross ? ' (cross set)' : '';
  console.log(`end-to-end games: ${games.length} against ${args.engine.join(' ')}${set}`);

  const began = performance.now();
  const results = [];
  for (let i = 0; i < games.length; i++) {
    const def = games[i];
    const game = new Game(def, args);
    const s = await game.run();
    s.group = def.group;
    results.push(s);
    const head = `game ${i + 1}/${games.length} [${def.group}, opening ${def.opening}]`;
    if (s.faults.length) {
      console.log(`${head} FAILED after ${describe(s)}`);
      for (const f of s.faults) console.log(`  fault: ${f}`);
      console.log(`  moves: ${game.moves.join(' ')}`);
      for (const e of Object.values(game.engines)) {
        console.log(`  last lines of ${e.name}:`);
        for (const l of e.tail) console.log(`    ${l}`);
      }
    } else {
      console.log(`${head} ${s.result}, ${describe(s)}`);
    }
  }

  const failures = results.filter((s) => s.faults.length).length;
  console.log(`\nby clock (${((performance.now() - began) / 1000).toFixed(1)} s in all):`);
  for (const group of [...new Set(results.map((s) => s.group))]) {
    const list = results.filter((s) => s.group === group);
    const f = list.filter((s) => s.faults.length).length;
    console.log(`  ${group}: ${list.length} games, ${f} failures, ${figures(worst(list))}`);
  }
  console.log(`games played: ${results.length}, failures: ${failures}; worst: ${figures(worst(results))}`);
  console.log(`games: ${results.length - failures} passed, ${failures} failed`);
  process.exit(failures ? 1 : 0);
}

main().catch((err) => {
  console.error(err && err.stack ? err.stack : err);
  process.exit(3);
});
