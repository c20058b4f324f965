// The page's model without a browser: the move tree, its PGN reader and
// writer, the clocks, the positions the engine refuses, the figures shown
// and the stored state.   node --test tests/web/model_test.mjs
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { Chess } from '../../web/node_modules/chess.js/dist/esm/chess.js';
import { BARE_KINGS_FEN, BLACK_QUEEN_UP_FEN, MATE_IN_ONE_FEN } from '../support/positions.js';
import {
  gameAddMove,
  gameCreate,
  gameLine,
  gameMainLine,
  gamePlay,
  gameTakeBack,
  nodeChess,
  nodeUciMoves,
} from '../../web/model/game_tree.js';
import { pgnRead, pgnWrite, PgnError } from '../../web/model/pgn.js';
import {
  clockAfterMove,
  clockCreate,
  clockFallen,
  clockLeft,
  clockPause,
  clockResume,
  clockFormat,
  clockSnapshot,
} from '../../web/model/clock.js';
import { checkPosition, engineRefusal } from '../../web/model/position_check.js';
import { lineText, scoreText, whiteShare } from '../../web/model/score.js';
import { REFUSED_FENS } from './refused_fens.mjs';
import { SCHEMA_VERSION, gameRecord, stateRead, stateWrite } from '../../web/model/stored_state.js';

const sans = (nodes) => nodes.slice(1).map((n) => n.move.san);

test('a move at an earlier position starts a variation; the game line and take-back', () => {
  const game = gameCreate();
  for (const m of ['e4', 'e5', 'Nf3']) gamePlay(game, m);
  const afterE4 = game.root.children[0];
  const c5 = gameAddMove(game, afterE4.parent, 'c5');
  assert.equal(c5, null, 'c5 is no move for White');
  const d4 = gameAddMove(game, game.root, 'd2d4');
  assert.equal(d4.move.san, 'd4');
  assert.deepEqual(
    game.root.children.map((n) => n.move.san),
    ['e4', 'd4'],
  );
  assert.equal(gameAddMove(game, game.root, 'd4'), d4, 'the same move is the same node');
  assert.deepEqual(sans(gameLine(game)), ['e4', 'e5', 'Nf3']);
  // Analysis at the tip, then the game plays another move there: the analysis becomes its variation.
  const analysed = gameAddMove(game, game.tip, 'Nc6');
  assert.match(
    pgnWrite(game, { stopAt: game.tip }),
    /\n1\. e4 \(1\. d4\) 1\.\.\. e5 2\. Nf3 \{not played: 2\.\.\. Nc6\} \*\n$/,
  );
  assert.deepEqual(sans(gameMainLine(game)), ['e4', 'e5', 'Nf3', 'Nc6']);
  gamePlay(game, 'd6');
  assert.deepEqual(sans(gameMainLine(game)), ['e4', 'e5', 'Nf3', 'd6']);
  assert.equal(game.tip.parent.children[1], analysed);
  assert.deepEqual(nodeUciMoves(game.tip), ['e2e4', 'e7e5', 'g1f3', 'd7d6']);
  assert.ok(gameTakeBack(game));
  assert.deepEqual(sans(gameLine(game)), ['e4', 'e5', 'Nf3']);
  assert.deepEqual(
    game.tip.children.map((n) => n.move.san),
    ['Nc6'],
  );
  assert.equal(
    nodeChess(game, game.tip).fen(),
    new Chess('rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2').fen(),
  );
  while (gameTakeBack(game));
  assert.equal(game.tip, game.root);
  assert.equal(game.root.children.length, 1, 'd4 stays: only the game line is taken back');
});

const ANNOTATED = `[Event "Club, \\"open\\""]
[Site "?"]
[Date "2026.12.31"]
[Round "1"]
[White "A"]
[Black "B"]
[Result "1-0"]
[Annotator "C"]

{A game.} 1. e4 $1 {Best by test} 1... e5 (1... c5 $5 2. Nf3 (2. c3 d5) 2... d6)
(1... e6) 2. Nf3 Nc6 $2 $14 ({Instead} 2... d6 3. d4) 3. Bb5 {Spanish} 3... a6
1-0
`;

test('PGN round trip: variations nested and side by side, comments before and after, NAGs after the SAN', () => {
  const [game] = pgnRead(ANNOTATED);
  assert.equal(game.result, '1-0');
  assert.equal(game.headers[0][1], 'Club, "open"');
  assert.equal(game.root.comment, 'A game.');
  const e4 = game.root.children[0];
  assert.deepEqual(e4.nags, [1]);
  assert.deepEqual(
    e4.children.map((n) => n.move.san),
    ['e5', 'c5', 'e6'],
  );
  const c5 = e4.children[1];
  assert.deepEqual(c5.nags, [5]);
  assert.deepEqual(
    c5.children[0].children.map((n) => n.move.san),
    ['d6'],
  );
  assert.deepEqual(
    c5.children.map((n) => n.move.san),
    ['Nf3', 'c3'],
  );
  const d6 = gameMainLine(game)[3].children[1];
  assert.equal(d6.preComment, 'Instead');
  assert.deepEqual(gameMainLine(game)[4].nags, [2, 14]);
  const written = pgnWrite(game);
  assert.equal(written, ANNOTATED);
  assert.equal(pgnWrite(pgnRead(written)[0]), written);
  // chess.js reads the same order (SAN, NAG, comment) on a line without variations.
  const plain = pgnWrite(pgnRead('1. e4 $1 {good} e5 $2 {bad} 2. Nf3 *')[0]);
  const chess = new Chess();
  chess.loadPgn(plain);
  assert.deepEqual(chess.history(), ['e4', 'e5', 'Nf3']);
  assert.deepEqual(
    chess.getComments().map((c) => c.comment),
    ['good', 'bad'],
  );
});

test('PGN reading: several games, suffixes, a set-up position, rest-of-line comments, and its errors with their lines', () => {
  const games = pgnRead(`[White "X"]
[Result "0-1"]

1. f3 e5 2. g4?? Qh4# 0-1

[White "Y"]
[SetUp "1"]
[FEN "4k3/8/8/8/8/8/4P3/4K3 b - - 0 7"]

7... Kd7 ; a king move
8. e4!? *
`);
  assert.equal(games.length, 2);
  assert.deepEqual(sans(gameMainLine(games[0])), ['f3', 'e5', 'g4', 'Qh4#']);
  assert.deepEqual(gameMainLine(games[0])[3].nags, [4]);
  assert.equal(games[1].startFen, '4k3/8/8/8/8/8/4P3/4K3 b - - 0 7');
  assert.equal(gameMainLine(games[1])[1].comment, 'a king move');
  assert.deepEqual(gameMainLine(games[1])[2].nags, [5]);
  assert.equal(games[1].result, '*');
  assert.match(
    pgnWrite(games[1]),
    /\[FEN "4k3\/8\/8\/8\/8\/8\/4P3\/4K3 b - - 0 7"\]\n\n7\.\.\. Kd7 \{a king move\} 8\. e4 \$5 \*/,
  );
  const faults = [
    ['1. e4 e5\n2. Ke3', 2, /Ke3 is not a legal move/],
    ['1. e4 (1. d4', 1, /not closed/],
    ['1. e4 e5 )', 1, /without its/],
    ['\n\n( 1. e4 )', 3, /before any move/],
    ['1. e4 {open', 1, /no closing "}"/],
    ['[FEN "8/8/8 w - - 0 1"]\n1. e4', 1, /FEN tag is not a position/],
  ];
  for (const [text, line, reason] of faults) {
    assert.throws(
      () => pgnRead(text),
      (error) => error instanceof PgnError && error.line === line && reason.test(error.reason),
      text,
    );
  }
});

test('the clocks: running from the first move, increment, paused and resumed, and a fallen flag', () => {
  const clock = clockCreate(60000, 2000);
  clockAfterMove(clock, 'w', 1000); // White's first move: no time taken, Black's clock starts
  assert.equal(clockLeft(clock, 'w', 5000), 60000);
  assert.equal(clockLeft(clock, 'b', 5000), 56000);
  clockPause(clock, 5000);
  assert.equal(clockLeft(clock, 'b', 99000), 56000, 'a paused clock stands');
  clockResume(clock, 99000);
  clockAfterMove(clock, 'b', 100000);
  assert.equal(clockLeft(clock, 'b', 100000), 57000);
  assert.equal(clockLeft(clock, 'w', 110000), 50000);
  assert.equal(clockFallen(clock, 159999), null);
  assert.equal(clockFallen(clock, 160000), 'w');
  assert.equal(clock.w, 0);
  assert.deepEqual([0, 9349, 10000, 65000].map(clockFormat), ['0:00.0', '0:09.3', '0:10', '1:05']);
  // As stored for a reload: the running side's time taken off and paused, the clock itself untouched;
  // the next game move starts it again.
  const running = clockCreate(60000, 0);
  clockAfterMove(running, 'w', 0);
  const stored = JSON.parse(JSON.stringify(clockSnapshot(running, 5000)));
  assert.deepEqual([stored.b, stored.running, stored.paused], [55000, null, 'b']);
  assert.equal(clockLeft(running, 'b', 5000), 55000);
  assert.equal(clockLeft(stored, 'b', 99000), 55000, 'a restored clock stands');
  clockAfterMove(stored, 'b', 100000);
  assert.deepEqual([stored.b, stored.running, stored.paused], [55000, 'w', null]);
});

test("the engine's refusals of positions chess.js accepts, in the engine's words; playable positions pass", () => {
  for (const [fen, reason, refuser] of REFUSED_FENS) {
    assert.equal(engineRefusal(fen), reason, fen);
    const check = checkPosition(fen);
    assert.equal(check.ok, false);
    if (refuser !== 'chess.js') assert.equal(check.engineReason, reason);
  }
  for (const fen of [
    BARE_KINGS_FEN,
    '4k3/4R3/8/8/8/8/8/4K3 b - - 0 1',
    'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -',
  ]) {
    const check = checkPosition(fen);
    assert.equal(check.ok, true, fen);
  }
});

test('figures: pawns from White, mates with their distance from the line or M, the bar, the line in SAN', () => {
  const mateIn1 = MATE_IN_ONE_FEN;
  const blackMates = 'r5k1/8/8/8/8/8/4PPPP/6K1 w - - 0 1'; // Black mates after White's move
  const cases = [
    [35, mateIn1, [], '+0.35'],
    [-120, 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1', [], '+1.20'],
    [0, mateIn1, [], '0.00'],
    [10000, mateIn1, ['a1a8'], '#1'],
    [10000, mateIn1, ['a1a7'], 'M'],
    [-10000, blackMates, ['e2e3', 'a8a1'], '#\u22121'],
    [-10002, blackMates, [], '\u2212M'],
  ];
  for (const [cp, fen, pv, text] of cases) assert.equal(scoreText(cp, fen, pv), text, `${cp} ${pv}`);
  assert.equal(whiteShare(0, 'w'), 0.5);
  assert.equal(whiteShare(10000, 'b'), 0);
  assert.ok(whiteShare(300, 'w') > 0.7 && whiteShare(300, 'w') < 0.8);
  assert.equal(lineText(BLACK_QUEEN_UP_FEN, ['d7d5', 'e1f2', 'zz']), '1\u2026 Qd5 2. Kf2');
});

test('stored state: the tree, its tip and annotations read back; another version or broken text is an error', () => {
  const [game] = pgnRead(ANNOTATED);
  game.tip = gameMainLine(game)[2];
  game.tip.eval = { cp: 20, depth: 9 };
  const text = stateWrite({ games: [gameRecord(game, { engineSide: 'b' })], settings: { hash: 16 } });
  const read = stateRead(text);
  assert.equal(read.ok, true);
  const back = read.games[0].game;
  assert.equal(pgnWrite(back), pgnWrite(game));
  assert.deepEqual(sans(gameLine(back)), ['e4', 'e5']);
  assert.deepEqual(back.tip.eval, { cp: 20, depth: 9 });
  assert.equal(read.games[0].record.engineSide, 'b');
  assert.deepEqual(read.settings, { hash: 16 });
  const other = JSON.parse(text);
  other.version = SCHEMA_VERSION + 1;
  const broken = JSON.parse(text);
  broken.games[0].moves[0].san = 'e5';
  for (const [bad, reason] of [
    [JSON.stringify(other), /another version/],
    ['{"version": 1, "games": [', /cannot be read/],
    [JSON.stringify(broken), /e5 is not legal/],
  ]) {
    const result = stateRead(bad);
    assert.equal(result.ok, false);
    assert.match(result.error, reason);
  }
});
