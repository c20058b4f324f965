// The engine module's reading and writing of UCI lines: the cases a GUI
// meets that a plain split gets wrong.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { goCommand, parseBestmove, parseInfo, parseOption, positionCommand } from '../../js/uci_info.js';

test('bestmove lines, with and without a move', () => {
  const cases = [
    ['bestmove e2e4 ponder e7e5', { bestmove: 'e2e4', ponder: 'e7e5' }],
    ['bestmove e7e8q', { bestmove: 'e7e8q', ponder: null }],
    ['bestmove (none)', { bestmove: null, ponder: null }],
    ['bestmove none', { bestmove: null, ponder: null }],
    ['bestmove 0000', { bestmove: null, ponder: null }],
    ['info depth 1', null],
  ];
  for (const [text, expected] of cases) assert.deepEqual(parseBestmove(text), expected, text);
});

test('info lines: scores, mates, bounds, a root without moves, lines without a score', () => {
  const cases = [
    [
      'info depth 8 score cp -31 nodes 128127 nps 3285000 pv d2d4 d7d5',
      { depth: 8, score: -31, mate: false, nodes: 128127, pv: ['d2d4', 'd7d5'] },
    ],
    ['info depth 5 score cp 10004 nodes 900 nps 0 pv h5f7', { score: 10004, mate: true }],
    ['info depth 3 score cp -10002 nodes 60 nps 0', { score: -10002, mate: true, pv: [] }],
    ['info depth 1 score cp -10000 nodes 1 nps 0', { depth: 1, score: -10000, mate: true, nodes: 1, pv: [] }],
    ['info depth 9 score cp 25 lowerbound nodes 5 pv e2e4', { score: 25, bound: 'lower', nodes: 5 }],
    ['info depth 9 currmove g1f3 currmovenumber 2', { score: null, currmove: 'g1f3', currmovenumber: 2 }],
    ['info string book move e2e4', { string: 'book move e2e4', depth: null }],
  ];
  for (const [text, expected] of cases) {
    const info = parseInfo(text);
    for (const [key, value] of Object.entries(expected)) assert.deepEqual(info[key], value, `${text}: ${key}`);
  }
  assert.equal(parseInfo('bestmove e2e4'), null);
});

test('option lines: names with spaces, empty defaults, combos', () => {
  assert.deepEqual(parseOption('option name Move Overhead type spin default 10 min 0 max 5000'), {
    name: 'Move Overhead',
    type: 'spin',
    default: 10,
    min: 0,
    max: 5000,
    vars: [],
  });
  assert.deepEqual(parseOption('option name OwnBook type check default false').default, false);
  assert.equal(parseOption('option name Book File type string default <empty>').default, '');
  assert.deepEqual(parseOption('option name Style type combo default Normal var Solid var Normal var Wild Mix').vars, [
    'Solid',
    'Normal',
    'Wild Mix',
  ]);
  assert.equal(parseOption('id name Talvik'), null);
});

test('position and go lines from records', () => {
  assert.equal(positionCommand(), 'position startpos');
  assert.equal(positionCommand({ moves: ['e2e4', 'e7e5'] }), 'position startpos moves e2e4 e7e5');
  assert.equal(positionCommand({ fen: '8/8/8/8/8/8/k7/7K w - - 0 1' }), 'position fen 8/8/8/8/8/8/k7/7K w - - 0 1');
  assert.equal(goCommand({ depth: 8 }), 'go depth 8');
  // searchmoves last, as every word after it is a move; ponder first.
  assert.equal(
    goCommand({ searchmoves: ['a2a3', 'h2h3'], ponder: true, wtime: 1000, btime: 900, winc: 10, binc: 10 }),
    'go ponder wtime 1000 btime 900 winc 10 binc 10 searchmoves a2a3 h2h3',
  );
  assert.equal(goCommand({ infinite: true }), 'go infinite');
  assert.throws(() => goCommand({ dpeth: 8 }), /unknown limit "dpeth"/);
  assert.throws(() => goCommand({ depth: 'eight' }), /depth must be a number/);
});
