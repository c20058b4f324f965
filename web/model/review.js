// A game's review: every position of the main line scored by the engine,
// and each move judged by how much it lowers its mover's winning chance.
// Scores are kept from White's side, in centipawns; a mate is 10000 or more
// (−10000 or less when Black mates), with its distance in moves when the
// engine's line shows it.
import { Chess } from 'chess.js';
import { gameMainLine, uciToMoveInput } from './game_tree.js';
import { MATE_CP, isMateScore, lineMoves, lineText, mateMoves, whiteCp } from './score.js';

// Largest drop first: the first a move reaches is its mark.
export const MARKS = [
  { drop: 30, nag: 4, symbol: '??', name: 'blunder' },
  { drop: 20, nag: 2, symbol: '?', name: 'mistake' },
  { drop: 10, nag: 6, symbol: '?!', name: 'inaccuracy' },
];
const MARK_NAGS = new Set(MARKS.map((mark) => mark.nag));

export function markOfNag(nag) {
  return MARKS.find((mark) => mark.nag === nag) || null;
}

// The winning chance, 0 to 100, of the side whose score `cp` is.
export function winChance(cp) {
  if (cp >= MATE_CP) return 100;
  if (cp <= -MATE_CP) return 0;
  return 50 + 50 * (2 / (1 + Math.exp(-0.00368208 * cp)) - 1);
}

// The mark of a move that lowers its mover's chance by `drop` points, or
// null. A hair below a threshold through rounding still reaches it.
export function markForDrop(drop) {
  return MARKS.find((mark) => drop >= mark.drop - 1e-9) || null;
}

// before, after: the scores from White's side of the positions before and
// after a move of `mover` ('w' or 'b'). {drop, mark}.
export function judgeMove(beforeCp, afterCp, mover) {
  const sign = mover === 'w' ? 1 : -1;
  const drop = winChance(sign * beforeCp) - winChance(sign * afterCp);
  return { drop, mark: markForDrop(drop) };
}

// A position's record from the engine's answer there: the score `cp` from
// the side to move, its depth, its best move and line (UCI). The record is
// from White's side, with the mate's distance (moves, + when White mates)
// counted from the line when it ends in mate.
export function positionEval(fen, { cp, depth = null, pv = [] }) {
  const turn = fen.split(' ')[1];
  const white = whiteCp(cp, turn) + 0; // no -0
  const record = { cp: white, depth, mate: null, pv: (pv || []).slice() };
  if (isMateScore(cp)) {
    const n = mateMoves(fen, pv);
    if (n !== null) record.mate = white > 0 ? n : -n;
  }
  return record;
}

// A position where the game has ended scores without the engine: mated is
// a mate in 0, stalemate and the draws by rule are 0. Null when play goes on.
export function terminalEval(chess) {
  if (chess.isCheckmate()) {
    const whiteMated = chess.turn() === 'w';
    return { cp: whiteMated ? -MATE_CP : MATE_CP, depth: 0, mate: 0, pv: [] };
  }
  if (chess.isGameOver()) return { cp: 0, depth: 0, mate: null, pv: [] };
  return null;
}

// The positions a review scores: the main line, root first, each with
// chess.js standing there (for its repetitions and fifty-move count).
export function reviewPositions(game) {
  const line = gameMainLine(game);
  const chess = new Chess(game.startFen);
  return line.map((node, i) => {
    if (i > 0) chess.move(uciToMoveInput(node.move.uci));
    return { node, fen: node.fen, terminal: terminalEval(chess) };
  });
}

// Judges each move of the main line from the scores of the positions
// before and after it (node.eval) and writes what it finds on the nodes:
// node.review = {drop, nag, better, betterLine} (better: the engine's move
// in SAN, betterLine its line as text) and the mark's NAG in node.nags in
// place of any earlier mark. A move that is the engine's own choice, or
// whose position before or after has no score, is not marked. Returns the
// marked nodes.
export function reviewJudge(game) {
  const line = gameMainLine(game);
  const marked = [];
  for (let i = 1; i < line.length; i++) {
    const node = line[i];
    const before = line[i - 1].eval;
    const after = node.eval;
    node.nags = node.nags.filter((nag) => !MARK_NAGS.has(nag));
    node.review = null;
    if (!before || !after || before.cp === null || after.cp === null) continue;
    const { drop, mark } = judgeMove(before.cp, after.cp, node.move.color);
    const review = { drop: Math.round(drop * 10) / 10, nag: null, better: null, betterLine: null };
    const pv = before.pv || [];
    if (mark && pv.length && pv[0] !== node.move.uci) {
      const { moves } = lineMoves(line[i - 1].fen, pv);
      if (moves.length) {
        review.nag = mark.nag;
        review.better = moves[0].san;
        review.betterLine = lineText(line[i - 1].fen, pv);
        node.nags.push(mark.nag);
        marked.push(node);
      }
    }
    node.review = review;
  }
  return marked;
}

// How far a review of `game` has come: scored positions of the main line.
export function reviewProgress(game) {
  const line = gameMainLine(game);
  return { done: line.filter((node) => node.eval && node.eval.cp !== null).length, total: line.length };
}

// "12… Nxe4?? (blunder): better 12… Nf6, 12… Nf6 13. d4 exd4"
export function reviewSentence(game, node, moveNumber) {
  const mark = markOfNag(node.review && node.review.nag);
  if (!mark) return null;
  const number = node.move.color === 'w' ? `${moveNumber}.` : `${moveNumber}…`;
  return `${number} ${node.move.san}${mark.symbol} (${mark.name}): better ${node.review.better}; line ${node.review.betterLine}`;
}

// The score of an eval record as [%eval] writes it: pawns from White with
// two decimals, "#3" / "#-3" for a mate whose distance is known.
export function evalTag(record) {
  if (record.mate !== null && record.mate !== undefined && isMateScore(record.cp)) return `#${record.mate}`;
  return (record.cp / 100).toFixed(2);
}

// The inside of "[%eval 0.35]", "[%eval #-3]", "[%eval 0.35,18]" as {cp,
// mate, depth}, or null; "#0" is the mate on the board of `fen`.
export function evalFromTag(text, fen) {
  const found = /^\s*(#(-?\d+)|(-?\d+(?:\.\d+)?))(?:\s*,\s*(\d+))?\s*$/.exec(text);
  if (!found) return null;
  const depth = found[4] !== undefined ? Number(found[4]) : null;
  if (found[2] !== undefined) {
    const mate = Number(found[2]);
    const whiteMates = mate === 0 ? fen.split(' ')[1] === 'b' : mate > 0;
    return { cp: whiteMates ? MATE_CP : -MATE_CP, mate, depth, pv: [] };
  }
  return { cp: Math.round(Number(found[3]) * 100), mate: null, depth, pv: [] };
}
