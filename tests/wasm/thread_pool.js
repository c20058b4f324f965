'use strict';
// The WebAssembly engine's worker pool: a stretch of quick play (timed
// searches one after the other, pondering, infinite analysis) on the pool the
// build starts with must never need a worker beyond it; on a pool of one,
// which every thread beyond the command loop overflows, the runtime starts
// workers as the threads come, and the searches still end with the same
// moves and node counts. Neither may write anything on standard error.
//
//   node thread_pool.js BUILD_WEB_DIR
//
// Exit status 0 only when every check holds.
const path = require('node:path');
const workerThreads = require('node:worker_threads');
const { KIWI_FEN } = require('../support/positions.js');

// The runtime makes its workers with worker_threads.Worker, looked up when
// an engine starts: a subclass counts them.
let workersMade = 0;
const NodeWorker = workerThreads.Worker;
workerThreads.Worker = class extends NodeWorker {
  constructor(...args) {
    super(...args);
    ++workersMade;
  }
};
const BUILD = path.resolve(process.argv[2] || 'build-web');

const SEARCH_TIMEOUT_MS = 60000;
const OPENING = 'e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5a4 g8f6 e1g1 f8e7'.split(' ');
const CLOCK = { wtime: 2000, btime: 2000, winc: 20, binc: 20 };

// One engine on a pool of the given size (undefined: the build's own),
// played by play(engine) and then sent "quit". Resolves with what play
// returned, the engine's standard-error lines, the workers the runtime made
// and the exit status.
async function onPool(uci, pool, play) {
  const before = workersMade;
  const engine = await uci.startEngine({ engineDir: BUILD, threadPool: pool });
  const err = [];
  engine.onLine((text, stream) => stream === 'stderr' && err.push(text));
  const result = await play(engine);
  const status = await engine.quit();
  return { result, err, workers: workersMade - before, status };
}

// A game's worth of quick searches of every kind that starts threads;
// resolves with the number of answers and the number of searches.
async function quickPlay(engine) {
  const limit = { timeout: SEARCH_TIMEOUT_MS };
  let searches = 0;
  let answers = 0;
  const answered = async (search) => {
    ++searches;
    if ((await search).bestmove) ++answers;
  };
  await engine.uci();
  await engine.isready();
  for (let i = 0; i <= OPENING.length; ++i) {
    engine.position({ moves: OPENING.slice(0, i) });
    await answered(engine.go(i % 2 ? { movetime: 15 } : CLOCK, limit));
  }
  await engine.setoption('Ponder', true);
  engine.position({ moves: ['e2e4'] });
  let hit = false;
  const onPonderInfo = (info) => {
    if (info.depth >= 3 && !hit) {
      hit = true;
      engine.ponderhit();
    }
  };
  await answered(engine.go({ ponder: true, ...CLOCK }, { ...limit, onInfo: onPonderInfo }));
  let stopped = false;
  const onInfiniteInfo = (info) => {
    if (info.depth >= 4 && !stopped) {
      stopped = true;
      engine.stop();
    }
  };
  await answered(engine.go({ infinite: true }, { ...limit, onInfo: onInfiniteInfo }));
  for (const depth of [1, 5, 7]) await answered(engine.go({ depth }, limit));
  return { searches, answers };
}

// Depth-bounded searches, whose figures do not depend on timing: every
// iteration's depth, score, nodes and line, and each answer.
async function depthSearches(engine) {
  const limit = { timeout: SEARCH_TIMEOUT_MS };
  const seen = [];
  const record = ({ bestmove, ponder, infos }) => {
    for (const { depth, score, nodes, pv } of infos) if (score !== null) seen.push({ depth, score, nodes, pv });
    seen.push({ bestmove, ponder });
  };
  await engine.isready();
  engine.position({ moves: ['e2e4'] });
  for (const depth of [1, 4, 6]) record(await engine.go({ depth }, limit));
  engine.position({ fen: KIWI_FEN });
  record(await engine.go({ depth: 5 }, limit));
  return seen;
}

let failures = 0;
function check(name, condition, detail) {
  if (condition) return;
  ++failures;
  console.log(`FAIL ${name}: ${detail}`);
}

async function main() {
  const uci = await import('../../js/node.js');
  // Every worker of the pool is made at start-up, before main runs.
  const idle = await onPool(uci, undefined, (engine) => engine.uci());
  const pool = idle.workers;
  check('a pool', pool > 1, `${pool} workers`);

  for (const [name, size] of [
    ["the build's pool", undefined],
    ['a pool of one', 1],
  ]) {
    const quick = await onPool(uci, size, quickPlay);
    const { searches, answers } = quick.result;
    check(`${name}: quick play answers`, answers === searches, `${answers} moves for ${searches} searches`);
    check(`${name}: exit status`, quick.status === 0, `status ${quick.status}`);
    check(`${name}: standard error`, quick.err.length === 0, quick.err.join('\n'));
    if (size === undefined)
      check(`${name} is not outgrown`, quick.workers === pool, `${quick.workers} vs ${pool} workers`);
    else check(`${name} grows`, quick.workers > size, `${quick.workers} workers`);
    console.log(`${name}: ${answers} quick searches, ${quick.workers} workers made`);
  }

  const reference = await onPool(uci, undefined, depthSearches);
  const overflow = await onPool(uci, 1, depthSearches);
  const text = (seen) => seen.map((entry) => JSON.stringify(entry)).join('\n');
  check(
    'same searches on a pool of one',
    text(overflow.result) === text(reference.result),
    `\n${text(reference.result)}\n---\n${text(overflow.result)}`,
  );
  console.log(`depth searches: ${reference.result.length} iterations and answers on each pool`);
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
