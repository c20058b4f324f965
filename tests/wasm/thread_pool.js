'use strict';
// The WebAssembly engine's worker pool: a stretch of quick play (timed
// searches one after the other, pondering, infinite analysis) on the pool the
// build starts with must never need a worker beyond it; on a pool of one,
// which every thread beyond the command loop overflows, the runtime starts
// workers as the threads come, and the searches still end with the same
// moves and node counts. Neither may write anything on standard error.
//
//   node --no-experimental-fetch thread_pool.js BUILD_WEB_DIR
//
// Exit status 0 only when every check holds.
const path = require('node:path');
const workerThreads = require('node:worker_threads');

// The runtime makes its workers with worker_threads.Worker, looked up when
// talvik.js is loaded: a subclass counts them.
let workersMade = 0;
const NodeWorker = workerThreads.Worker;
workerThreads.Worker = class extends NodeWorker {
  constructor(...args) {
    super(...args);
    ++workersMade;
  }
};
const Talvik = require(path.resolve(process.argv[2] || 'build-web', 'talvik.js'));

const SEARCH_TIMEOUT_MS = 60000;
const OPENING = 'e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5a4 g8f6 e1g1 f8e7';

// One engine on a pool of the given size (undefined: the build's own).
// Resolves with its output lines, its standard-error lines, the workers the
// runtime made and the exit status.
function playSession(pool, steps) {
  return new Promise((resolve, reject) => {
    const out = [];
    const err = [];
    let waiting = null;
    const before = workersMade;
    const options = {
      print: (line) => {
        out.push(line);
        if (waiting && waiting.test(line)) {
          const done = waiting;
          waiting = null;
          done.resolve();
        }
      },
      printErr: (line) => err.push(line),
      onExit: (status) => resolve({ out, err, workers: workersMade - before, status }),
      quit: () => {},
    };
    if (pool !== undefined) options.talvikThreadPool = pool;
    Talvik(options).then(async (engine) => {
      const answer = (test) =>
        new Promise((done, fail) => {
          const timer = setTimeout(
            () => fail(new Error(`no answer after: ${out.slice(-5).join(' | ')}`)),
            SEARCH_TIMEOUT_MS,
          );
          waiting = {
            test,
            resolve: () => {
              clearTimeout(timer);
              done();
            },
          };
        });
      try {
        for (const [line, until] of steps) {
          const answered = until ? answer((l) => l.startsWith(until)) : null;
          engine.talvikSendLine(line);
          if (answered) await answered;
        }
        engine.talvikEndInput();
      } catch (e) {
        reject(e);
      }
    }, reject);
  });
}

// A game's worth of quick searches of every kind that starts threads.
function quickPlay() {
  const steps = [
    ['uci', 'uciok'],
    ['isready', 'readyok'],
  ];
  const moves = OPENING.split(' ');
  for (let i = 0; i <= moves.length; ++i) {
    steps.push([`position startpos moves ${moves.slice(0, i).join(' ')}`, null]);
    steps.push([i % 2 ? 'go movetime 15' : 'go wtime 2000 btime 2000 winc 20 binc 20', 'bestmove']);
  }
  steps.push(['setoption name Ponder value true', null]);
  steps.push(['position startpos moves e2e4', null]);
  steps.push(['go ponder wtime 2000 btime 2000 winc 20 binc 20', 'info depth 3']);
  steps.push(['ponderhit', 'bestmove']);
  steps.push(['go infinite', 'info depth 4']);
  steps.push(['stop', 'bestmove']);
  for (const depth of [1, 5, 7]) steps.push([`go depth ${depth}`, 'bestmove']);
  steps.push(['quit', null]);
  return steps;
}

// Depth-bounded searches, whose node counts do not depend on timing.
function depthSearches() {
  const steps = [
    ['isready', 'readyok'],
    ['position startpos moves e2e4', null],
  ];
  for (const depth of [1, 4, 6]) steps.push([`go depth ${depth}`, 'bestmove']);
  steps.push(['position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -', null]);
  steps.push(['go depth 5', 'bestmove']);
  steps.push(['quit', null]);
  return steps;
}

const searchLines = (out) =>
  out.filter((l) => l.startsWith('bestmove') || l.startsWith('info depth')).map((l) => l.replace(/ nps \d+/, ''));

let failures = 0;
function check(name, condition, detail) {
  if (condition) return;
  ++failures;
  console.log(`FAIL ${name}: ${detail}`);
}

const bestmoveCount = (steps) => steps.filter(([, until]) => until === 'bestmove').length;

async function main() {
  // Every worker of the pool is made at start-up, before main runs.
  const idle = await playSession(undefined, [
    ['uci', 'uciok'],
    ['quit', null],
  ]);
  const pool = idle.workers;
  check('a pool', pool > 1, `${pool} workers`);

  for (const [name, size] of [
    ["the build's pool", undefined],
    ['a pool of one', 1],
  ]) {
    const quick = await playSession(size, quickPlay());
    const bestmoves = quick.out.filter((l) => l.startsWith('bestmove')).length;
    check(`${name}: quick play answers`, bestmoves === bestmoveCount(quickPlay()), `${bestmoves} bestmove lines`);
    check(`${name}: exit status`, quick.status === 0, `status ${quick.status}`);
    check(`${name}: standard error`, quick.err.length === 0, quick.err.join('\n'));
    if (size === undefined)
      check(`${name} is not outgrown`, quick.workers === pool, `${quick.workers} vs ${pool} workers`);
    else check(`${name} grows`, quick.workers > size, `${quick.workers} workers`);
    console.log(`${name}: ${bestmoves} quick searches, ${quick.workers} workers made`);
  }

  const reference = await playSession(undefined, depthSearches());
  const overflow = await playSession(1, depthSearches());
  check(
    'same searches on a pool of one',
    JSON.stringify(searchLines(overflow.out)) === JSON.stringify(searchLines(reference.out)),
    `\n${searchLines(reference.out).join('\n')}\n---\n${searchLines(overflow.out).join('\n')}`,
  );
  check(
    'depth searches: standard error',
    overflow.err.length === 0 && reference.err.length === 0,
    overflow.err.concat(reference.err).join('\n'),
  );
  process.exit(failures ? 1 : 0);
}

main().catch((e) => {
  console.log(`FAIL ${e.message}`);
  process.exit(1);
});
