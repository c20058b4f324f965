// A game's review without a browser: the winning chance and its marks at
// their edges, mates, several games in one text, the annotated PGN read
// back, the review kept in the stored state, and the levels.
//   node --test tests/web/review_test.mjs
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { Chess } from '../../web/node_modules/chess.js/dist/esm/chess.js';
import { MATE_IN_ONE_FEN } from '../support/positions.js';
import { gameMainLine } from '../../web/model/game_tree.js';
import { pgnGameList, pgnRead, pgnWrite, PgnError } from '../../web/model/pgn.js';
import {
  evalTag,
  judgeMove,
  markForDrop,
  positionEval,
  reviewJudge,
  reviewPositions,
  reviewProgress,
  winChance,
} from '../../web/model/review.js';
import { gameRecord, stateRead, stateWrite } from '../../web/model/stored_state.js';
import { LEVELS, levelLimits, levelRandomMove } from '../../web/model/levels.js';

const sans = (nodes) => nodes.slice(1).map((n) => n.move.san);

test('winning chance: even at 0, symmetric, mates at 100 and 0; the marks at their thresholds', () => {
  assert.equal(winChance(0), 50);
  assert.ok(Math.abs(winChance(300) + winChance(-300) - 100) < 1e-12);
  assert.ok(winChance(300) > 75 && winChance(300) < 76, String(winChance(300)));
  assert.ok(winChance(2000) < 100 && winChance(2000) > 99.8);
  assert.equal(winChance(10000), 100);
  assert.equal(winChance(10020), 100);
  assert.equal(winChance(-10000), 0);
  assert.equal(winChance(-10007), 0);
  for (const [drop, symbol] of [
    [-40, null],
    [9.99, null],
    [10, '?!'],
    [19.99, '?!'],
    [20, '?'],
    [29.99, '?'],
    [30, '??'],
    [100, '??'],
  ]) {
    assert.equal(markForDrop(drop)?.symbol ?? null, symbol, `drop ${drop}`);
  }
  assert.deepEqual([markForDrop(10).nag, markForDrop(20).nag, markForDrop(30).nag], [6, 2, 4]);
  // A drop of exactly 10 points from an even position: W = 40 at this score.
  const edge = -Math.log(1.5) / 0.00368208;
  assert.equal(judgeMove(0, edge, 'w').mark.symbol, '?!');
  assert.equal(judgeMove(0, edge + 1, 'w').mark, null);
  // Scores are from White's side: the same rise for White is Black's drop.
  assert.equal(judgeMove(0, -edge, 'b').mark.symbol, '?!');
  assert.equal(judgeMove(0, -edge, 'w').mark, null);
  // Walking into a mate, and a mate let slip.
  assert.equal(judgeMove(0, -10005, 'w').mark.symbol, '??');
  assert.equal(judgeMove(10003, 200, 'w').mark.symbol, '??');
  assert.equal(judgeMove(10003, 10001, 'w').mark, null);
});

test('positions scored from White with the mate distance from the line; terminal positions without the engine', () => {
  const black = '4k3/8/8/8/8/8/8/r3K3 b - - 0 1';
  assert.deepEqual(positionEval(black, { cp: 35, depth: 9, pv: ['a1a2'] }), {
    cp: -35,
    depth: 9,
    mate: null,
    pv: ['a1a2'],
  });
  const mate = positionEval(MATE_IN_ONE_FEN, { cp: 10010, depth: 3, pv: ['a1a8'] });
  assert.equal(mate.mate, 1);
  assert.equal(evalTag(mate), '#1');
  // Black to move is mated in one: White's mate, from White's side.
  const mated = positionEval('k7/8/1K6/8/8/8/8/7R b - - 0 1', { cp: -10010, pv: ['a8b8', 'h1h8'] });
  assert.deepEqual([mated.cp, mated.mate, evalTag(mated)], [10010, 1, '#1']);
  const blackMates = positionEval('r5k1/8/8/8/8/8/5PPP/6K1 b - - 0 1', { cp: 10010, pv: ['a8a1'] });
  assert.equal(evalTag(blackMates), '#-1');
  // A mate whose line does not reach it is written as its pawn value.
  assert.equal(evalTag(positionEval(MATE_IN_ONE_FEN, { cp: 10010, pv: ['a1a2'] })), '100.10');
  const game = pgnRead('1. f3 e5 2. g4 Qh4# 0-1')[0];
  const positions = reviewPositions(game);
  assert.equal(positions.length, 5);
  assert.deepEqual(
    positions.map((p) => p.terminal && p.terminal.cp),
    [null, null, null, null, -10000],
  );
  assert.equal(evalTag(positions[4].terminal), '#0');
});

// 1. e4 e5 2. Qh5 Nc6 3. Bc4 Nf6?? 4. Qxf7#, scored as an engine would.
function reviewedScholarsMate() {
  const game = pgnRead('[White "W"]\n[Black "B"]\n\n1. e4 e5 2. Qh5 Nc6 3. Bc4 Nf6 4. Qxf7# 1-0')[0];
  const scores = [
    { cp: 30, pv: ['e2e4', 'e7e5'] },
    { cp: -25, pv: ['e7e5'] },
    { cp: 35, pv: ['g1f3'] },
    // White's queen out: an inaccuracy at most.
    { cp: -10, pv: ['b8c6'] },
    { cp: 20, pv: ['f1c4'] },
    // Black to move: g6 holds, Nf6 walks into mate.
    { cp: 0, pv: ['g7g6', 'h5f3', 'g8f6'] },
    { cp: 10001, pv: ['h5f7'] },
  ];
  reviewPositions(game).forEach(({ node, fen, terminal }, i) => {
    node.eval = terminal || positionEval(fen, { ...scores[i], depth: 6 });
  });
  return game;
}

test('a review marks the moves that lose winning chances, with the better move and its line', () => {
  const game = reviewedScholarsMate();
  const marked = reviewJudge(game);
  assert.deepEqual(
    marked.map((n) => `${n.move.san} $${n.nags.join(' $')}`),
    ['Nf6 $4'],
  );
  const nf6 = marked[0];
  assert.equal(nf6.review.better, 'g6');
  assert.equal(nf6.review.betterLine, '3\u2026 g6 4. Qf3 Nf6');
  assert.equal(nf6.review.drop, 50);
  assert.equal(gameMainLine(game)[3].review.nag, null, 'Qh5 loses a few points, less than 10');
  // Judged again, the mark is not doubled; an older mark of the reader's is replaced.
  nf6.nags = [2, 1];
  reviewJudge(game);
  assert.deepEqual(nf6.nags, [1, 4]);
  assert.deepEqual(reviewProgress(game), { done: 8, total: 8 });
  // A move that is the engine's choice is not marked whatever the scores say.
  gameMainLine(game)[4].eval = positionEval(gameMainLine(game)[4].fen, { cp: -900, pv: ['f1c4'] });
  assert.deepEqual(
    reviewJudge(game).map((n) => n.move.san),
    ['Nf6'],
  );
});

test('the annotated PGN reads back to the same moves, marks and scores; its main line through chess.js', () => {
  const game = reviewedScholarsMate();
  reviewJudge(game);
  gameMainLine(game)[2].comment = 'the king pawn';
  const text = pgnWrite(game, { evals: true });
  assert.match(text, /1\. e4 \{ \[%eval 0\.25\] \} 1\.\.\. e5 \{ \[%eval 0\.35\] the king pawn \} 2\. Qh5/);
  assert.match(text, /3\.\.\. Nf6 \$4\s\{ \[%eval #1\] \} 4\. Qxf7# \{ \[%eval #0\] \} 1-0/);
  const back = pgnRead(text)[0];
  const line = gameMainLine(game);
  const lineBack = gameMainLine(back);
  assert.deepEqual(sans(lineBack), sans(line));
  lineBack.slice(1).forEach((node, i) => {
    const original = line[i + 1];
    assert.deepEqual(node.nags, original.nags, node.move.san);
    assert.equal(node.eval.cp, Math.max(-10000, Math.min(10000, original.eval.cp)), node.move.san);
    assert.equal(node.eval.mate, original.eval.mate, node.move.san);
    assert.equal(node.comment, original.comment, node.move.san);
  });
  assert.equal(lineBack[2].comment, 'the king pawn');
  assert.equal(pgnWrite(back, { evals: true }), text);
  const chess = new Chess();
  chess.loadPgn(text);
  assert.deepEqual(chess.history(), sans(line));
  // A mate whose distance is not known, and depths as other programs write them.
  const other = pgnRead('1. e4 { [%eval 100.10] } 1... e5 { [%eval -0.3,18] [%clk 0:03:00] }')[0];
  const [e4, e5] = gameMainLine(other).slice(1);
  assert.deepEqual([e4.eval.cp, e4.eval.mate], [10010, null]);
  assert.deepEqual([e5.eval.cp, e5.eval.depth, e5.comment], [-30, 18, '[%clk 0:03:00]']);
});

const TWO_GAMES = `[Event "Club"]
[Date "2026.05.01"]
[White "Anna"]
[Black "Bert"]
[Result "1-0"]

1. e4 e5 2. Qh5 Nc6 3. Bc4 Nf6 4. Qxf7# 1-0

[Event "Club"]
[Date "2026.05.08"]
[White "Bert"]
[Black "Anna"]
[Result "1/2-1/2"]
[SetUp "1"]
[FEN "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1"]

1. e4 Kd7 1/2-1/2
`;

test('several games in one text: listed with players, result and date; the FEN tag checked as the engine would', () => {
  const games = pgnRead(TWO_GAMES);
  assert.deepEqual(
    pgnGameList(games).map(({ white, black, result, date, plies }) => [white, black, result, date, plies]),
    [
      ['Anna', 'Bert', '1-0', '2026.05.01', 7],
      ['Bert', 'Anna', '1/2-1/2', '2026.05.08', 2],
    ],
  );
  assert.equal(games[1].startFen, '4k3/8/8/8/8/8/4P3/4K3 w - - 0 1');
  assert.deepEqual(sans(gameMainLine(games[1])), ['e4', 'Kd7']);
  // The second game's FEN leaves the side not to move in check: refused, at its line.
  const refused = TWO_GAMES.replace('4k3/8/8/8/8/8/4P3/4K3 w', '4k3/4R3/8/8/8/8/8/4K3 w');
  assert.throws(
    () => pgnRead(refused),
    (error) => error instanceof PgnError && error.line === 15 && /side not to move is in check/.test(error.reason),
  );
  assert.throws(
    () => pgnRead(TWO_GAMES.replace('1. e4 Kd7', '1. e4 Kd7 2. Kd3')),
    (error) => error.line === 17 && /Kd3 is not a legal move/.test(error.reason),
  );
});

test("a review's findings kept in the stored state; a text of the version before reads without them", () => {
  const game = reviewedScholarsMate();
  reviewJudge(game);
  const text = stateWrite({ games: [gameRecord(game)] });
  const read = stateRead(text);
  assert.equal(read.ok, true);
  const back = gameMainLine(read.games[0].game);
  assert.deepEqual(back[6].review, gameMainLine(game)[6].review);
  assert.deepEqual(back[6].nags, [4]);
  assert.deepEqual(back[7].eval, gameMainLine(game)[7].eval);
  const older = JSON.parse(text);
  older.version = 1;
  for (const move of older.games[0].moves) delete move.review;
  assert.equal(stateRead(JSON.stringify(older)).ok, true);
});

test('levels: depths rising to full strength on the clock; random moves only at the stated share', () => {
  assert.equal(LEVELS.length, 8);
  const depths = LEVELS.slice(0, -1).map((entry) => entry.depth);
  assert.deepEqual(
    depths,
    [...depths].sort((a, b) => a - b),
  );
  assert.deepEqual(levelLimits(LEVELS[2], { wtime: 1000 }), { depth: LEVELS[2].depth });
  assert.deepEqual(levelLimits(LEVELS[7], { wtime: 1000 }), { wtime: 1000 });
  const moves = ['a', 'b', 'c', 'd'];
  const beginner = LEVELS[0];
  const sequence =
    (...values) =>
    () =>
      values.shift();
  assert.equal(levelRandomMove(beginner, moves, sequence(beginner.randomShare - 0.01, 0.99)), 'd');
  assert.equal(levelRandomMove(beginner, moves, sequence(beginner.randomShare, 0)), null);
  assert.equal(levelRandomMove(LEVELS[4], moves, sequence(0, 0)), null);
  assert.equal(levelRandomMove(beginner, [], sequence(0, 0)), null);
});
