// The page's levels measured as a ladder: each level plays its neighbour
// above, alternating colours, from openings of a few random plies (the same
// opening for both colours), with the native engine, whose node counts are
// the WebAssembly build's. A game ends at mate, stalemate, threefold
// repetition, fifty moves, insufficient material (as chess.js judges them)
// or at the ply limit as a draw. Prints each game, then for each pair its
// games, score and Elo difference with a 95 % margin.
//
//   node bench/level_ladder.mjs [--engine build/talvik] [--games 100]
//        [--pairs 1-2,4-5] [--parallel 3] [--max-plies 300] [--opening-plies 4]
//        [--full-movetime 250] [--seed 1] [--pgn ladder.pgn]
//
// Full strength has no depth limit; here it searches --full-movetime
// milliseconds a move. Each game runs two engine processes: --parallel 3
// games at once is six engines.
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { startNativeEngine } from '../js/node.js';
import { LEVELS, levelOf, levelRandomMove, levelText } from '../web/model/levels.js';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const { Chess } = await import(path.join(root, 'web/node_modules/chess.js/dist/esm/chess.js'));

function options(argv) {
  const o = {
    engine: fs.existsSync(path.join(root, 'build/talvik')) ? 'build/talvik' : 'build-test/talvik',
    games: 100,
    pairs: null,
    parallel: 3,
    maxPlies: 300,
    openingPlies: 4,
    fullMovetime: 250,
    seed: 1,
    pgn: null,
    moveTimeout: 600000,
    summarise: null,
  };
  for (let i = 2; i < argv.length; i += 2) {
    const key = argv[i].replace(/^--/, '').replace(/-([a-z])/g, (_, c) => c.toUpperCase());
    if (!(key in o)) throw new Error(`unknown option ${argv[i]}`);
    o[key] = typeof o[key] === 'number' ? Number(argv[i + 1]) : argv[i + 1];
  }
  o.pairs = o.pairs
    ? o.pairs.split(',').map((p) => p.split('-').map(Number))
    : LEVELS.slice(0, -1).map((entry) => [entry.level, entry.level + 1]);
  return o;
}

// A small seeded generator (mulberry32), so that a ladder can be run again.
function generator(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const uci = (move) => move.from + move.to + (move.promotion || '');

function opening(random, plies) {
  for (;;) {
    const chess = new Chess();
    for (let i = 0; i < plies && !chess.isGameOver(); i++) {
      const moves = chess.moves({ verbose: true });
      chess.move(moves[Math.floor(random() * moves.length)]);
    }
    if (!chess.isGameOver()) return chess.history({ verbose: true }).map(uci);
  }
}

async function engineFor(command) {
  const engine = await startNativeEngine(command);
  await engine.uci();
  await engine.setoption('Hash', 16);
  return engine;
}

function ending(chess, maxPlies) {
  if (chess.isCheckmate()) return { result: chess.turn() === 'w' ? '0-1' : '1-0', reason: 'checkmate' };
  if (chess.isStalemate()) return { result: '1/2-1/2', reason: 'stalemate' };
  if (chess.isThreefoldRepetition()) return { result: '1/2-1/2', reason: 'repetition' };
  if (chess.isDrawByFiftyMoves()) return { result: '1/2-1/2', reason: 'fifty moves' };
  if (chess.isInsufficientMaterial()) return { result: '1/2-1/2', reason: 'insufficient material' };
  if (chess.history().length >= maxPlies) return { result: '1/2-1/2', reason: `${maxPlies} plies` };
  return null;
}

// One game; white and black: {engine, entry}. {result, reason, moves}.
async function playGame(white, black, openingMoves, random, o) {
  const chess = new Chess();
  for (const move of openingMoves) chess.move({ from: move.slice(0, 2), to: move.slice(2, 4), promotion: move[4] });
  for (const side of [white, black]) {
    side.engine.newGame();
    await side.engine.isready();
  }
  for (;;) {
    const end = ending(chess, o.maxPlies);
    if (end) return { ...end, moves: chess.history({ verbose: true }).map(uci), chess };
    const side = chess.turn() === 'w' ? white : black;
    const legal = chess.moves({ verbose: true });
    let move = levelRandomMove(side.entry, legal, random);
    if (!move) {
      side.engine.position({ moves: chess.history({ verbose: true }).map(uci) });
      const limits = side.entry.depth === null ? { movetime: o.fullMovetime } : { depth: side.entry.depth };
      const answer = await side.engine.go(limits, { timeout: o.moveTimeout });
      move = { from: answer.bestmove.slice(0, 2), to: answer.bestmove.slice(2, 4), promotion: answer.bestmove[4] };
    }
    chess.move(move);
  }
}

// Elo difference of a score share, and its 95 % interval from the games'
// spread (each game 1, 0.5 or 0).
function elo(share) {
  if (share <= 0) return -Infinity;
  if (share >= 1) return Infinity;
  return -400 * Math.log10(1 / share - 1);
}

function summary(points) {
  const n = points.length;
  const share = points.reduce((a, b) => a + b, 0) / n;
  const variance = points.reduce((a, b) => a + (b - share) ** 2, 0) / n;
  const margin = 1.96 * Math.sqrt(variance / n);
  const low = elo(Math.max(1e-6, share - margin));
  const high = elo(Math.min(1 - 1e-6, share + margin));
  // The margin on the Elo scale by the slope of elo() at the share; the
  // interval itself, skewed near 0 and 1 %, is printed beside it.
  const slope = 400 / (Math.LN10 * Math.max(1e-6, share * (1 - share)));
  return { n, share, elo: elo(share), margin: margin * slope, low, high };
}

function printTable(pairs, results) {
  console.log('\npair     games  score of the higher level   Elo step (95 %)');
  for (const [lo, hi] of pairs) {
    const points = results.get(`${lo}-${hi}`) || [];
    if (!points.length) continue;
    const s = summary(points);
    const score = points.reduce((a, b) => a + b, 0);
    const eloText = Number.isFinite(s.elo)
      ? `${s.elo >= 0 ? '+' : ''}${Math.round(s.elo)} ± ${Math.round(s.margin)} (${Math.round(s.low)} to ${Math.round(s.high)})`
      : `${s.elo > 0 ? '+' : '-'}∞`;
    console.log(
      `${lo} → ${hi}    ${String(s.n).padStart(5)}  ${score.toFixed(1).padStart(6)} (${(s.share * 100).toFixed(1)} %)`.padEnd(
        45,
      ) + eloText,
    );
  }
}

// The table again from the game lines of earlier runs' output.
function summariseLogs(files) {
  const results = new Map();
  for (const file of files.split(',')) {
    for (const line of fs.readFileSync(file, 'utf8').split('\n')) {
      const found = /^(\d+)-(\d+) game \d+: Level (\d+) - Level (\d+) (1-0|0-1|1\/2-1\/2) /.exec(line);
      if (!found) continue;
      const [, lo, hi, white, , result] = found;
      const hiWhite = white === hi;
      const points = result === '1/2-1/2' ? 0.5 : (result === '1-0') === hiWhite ? 1 : 0;
      const key = `${lo}-${hi}`;
      if (!results.has(key)) results.set(key, []);
      results.get(key).push(points);
    }
  }
  const pairs = [...results.keys()].map((key) => key.split('-').map(Number)).sort((a, b) => a[0] - b[0]);
  printTable(pairs, results);
}

async function main() {
  const o = options(process.argv);
  if (o.summarise) return summariseLogs(o.summarise);
  const command = path.resolve(root, o.engine);
  console.log(`engine ${command}; ${o.games} games a pair; openings of ${o.openingPlies} random plies; seed ${o.seed}`);
  for (const entry of LEVELS) console.log(`  ${levelText(entry)}`);
  const jobs = [];
  for (const [lo, hi] of o.pairs) {
    const random = generator(o.seed * 1000 + lo);
    for (let g = 0; g < o.games; g++) {
      const moves = g % 2 === 0 ? opening(random, o.openingPlies) : jobs[jobs.length - 1].opening;
      jobs.push({ lo, hi, g, opening: moves, seed: o.seed * 100000 + lo * 1000 + g });
    }
  }
  const results = new Map();
  const pgn = [];
  let next = 0;
  async function worker() {
    const engines = [await engineFor(command), await engineFor(command)];
    while (next < jobs.length) {
      const job = jobs[next++];
      const hiWhite = job.g % 2 === 1;
      const low = { engine: engines[0], entry: levelOf(job.lo) };
      const high = { engine: engines[1], entry: levelOf(job.hi) };
      const [white, black] = hiWhite ? [high, low] : [low, high];
      let game;
      try {
        game = await playGame(white, black, job.opening, generator(job.seed), o);
      } catch (error) {
        // Not counted; the two engines are started afresh.
        console.log(`${job.lo}-${job.hi} game ${job.g + 1}: not finished (${error.message})`);
        for (const engine of engines) engine.kill();
        engines[0] = await engineFor(command);
        engines[1] = await engineFor(command);
        continue;
      }
      const hiPoints = game.result === '1/2-1/2' ? 0.5 : (game.result === '1-0') === hiWhite ? 1 : 0;
      const key = `${job.lo}-${job.hi}`;
      if (!results.has(key)) results.set(key, []);
      results.get(key).push(hiPoints);
      const names = [`Level ${white.entry.level}`, `Level ${black.entry.level}`];
      console.log(
        `${key} game ${job.g + 1}: ${names[0]} - ${names[1]} ${game.result} (${game.reason}, ${game.moves.length} plies)`,
      );
      game.chess.setHeader('White', names[0]);
      game.chess.setHeader('Black', names[1]);
      game.chess.setHeader('Result', game.result);
      pgn.push(`${game.chess.pgn()}\n`);
    }
    for (const engine of engines) await engine.quit();
  }
  await Promise.all(Array.from({ length: o.parallel }, worker));
  if (o.pgn) fs.writeFileSync(o.pgn, pgn.join('\n'));
  printTable(o.pairs, results);
}

await main();
