// The engine's figures as a person reads them. The engine scores from the
// side to move in centipawns, a mate as 10000 or more (-10000 or less when
// the side to move is mated), without its distance: that is counted here
// from the line when the line ends in mate.
import { Chess } from 'chess.js';
import { uciToMoveInput } from './game_tree.js';

export const MATE_CP = 10000;

export function isMateScore(cp) {
  return Math.abs(cp) >= MATE_CP;
}

// The score from White's side for a position where `turn` is to move.
export function whiteCp(cp, turn) {
  return turn === 'w' ? cp : -cp;
}

// The line in SAN as chess.js plays it from `fen`: [{san, color, number}],
// ending at the first move chess.js refuses (a line may run past a mate).
export function lineMoves(fen, pv) {
  const chess = new Chess(fen);
  const moves = [];
  for (const uci of pv || []) {
    const number = chess.moveNumber();
    let move;
    try {
      move = chess.move(uciToMoveInput(uci));
    } catch {
      break;
    }
    moves.push({ san: move.san, color: move.color, number, uci });
  }
  return { moves, mate: chess.isCheckmate() };
}

// "1… Qd5 2. Kf2 Qe5"
export function lineText(fen, pv) {
  const parts = [];
  for (const move of lineMoves(fen, pv).moves) {
    if (move.color === 'w') parts.push(`${move.number}.`);
    else if (parts.length === 0) parts.push(`${move.number}…`);
    parts.push(move.san);
  }
  return parts.join(' ');
}

// The moves to mate for the mating side when the line ends in mate, else null.
export function mateMoves(fen, pv) {
  const { moves, mate } = lineMoves(fen, pv);
  return mate ? Math.ceil(moves.length / 2) : null;
}

// The score from White's side as shown: "+0.35", "−1.20", "0.00", "#3"
// (White mates in 3), "#−2" (Black mates in 2), "M" / "−M" for a mate whose
// distance the line does not show.
export function scoreText(cp, fen, pv) {
  const turn = fen.split(' ')[1];
  const white = whiteCp(cp, turn);
  if (isMateScore(cp)) {
    const n = mateMoves(fen, pv);
    const sign = white > 0 ? '' : '\u2212';
    return n === null ? `${sign}M` : `#${sign}${n}`;
  }
  const text = (Math.abs(white) / 100).toFixed(2);
  if (white > 0) return `+${text}`;
  if (white < 0) return `\u2212${text}`;
  return text;
}

// White's winning chance in [0, 1] for the evaluation bar; a mate is 0 or 1.
export function whiteShare(cp, turn) {
  const white = whiteCp(cp, turn);
  if (isMateScore(white)) return white > 0 ? 1 : 0;
  return 1 / (1 + Math.exp(-0.00368208 * white));
}

export function countText(n) {
  if (n >= 1e9) return `${(n / 1e9).toFixed(2)} G`;
  if (n >= 1e6) return `${(n / 1e6).toFixed(2)} M`;
  if (n >= 1e4) return `${(n / 1e3).toFixed(1)} k`;
  return String(n);
}
