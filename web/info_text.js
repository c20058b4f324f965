// The figures of the engine's info records (js/uci_info.js reads them) as
// a person reads them: the score in pawns from White's side, the speed,
// the principal variation in SAN.
import { Chess } from './lib/chess.js/chess.js';
import { MATE_SCORE } from './js/browser.js';

// The score from White's side, in pawns (a mate as +-100), for a position
// where `turn` ('w' or 'b') is to move.
export function whitePawns(info, turn) {
  const sign = turn === 'w' ? 1 : -1;
  if (Math.abs(info.score) >= MATE_SCORE - 500) return sign * Math.sign(info.score) * 100;
  return (sign * info.score) / 100;
}

export function formatPawns(pawns) {
  if (pawns >= 100) return '+M';
  if (pawns <= -100) return '−M';
  const text = Math.abs(pawns).toFixed(2);
  if (pawns > 0) return '+' + text;
  if (pawns < 0) return '−' + text;
  return text;
}

export function formatCount(n) {
  if (n >= 1e9) return (n / 1e9).toFixed(2) + ' G';
  if (n >= 1e6) return (n / 1e6).toFixed(2) + ' M';
  if (n >= 1e4) return (n / 1e3).toFixed(1) + ' k';
  return String(n);
}

export function uciToMove(uci) {
  return { from: uci.slice(0, 2), to: uci.slice(2, 4), promotion: uci.length > 4 ? uci[4] : undefined };
}

// The PV in SAN with move numbers, played from `fen`; it ends at the first
// move chess.js refuses (a PV taken from the table may run past a mate).
export function pvToSan(fen, pv) {
  const chess = new Chess(fen);
  const parts = [];
  for (const uci of pv) {
    let move;
    try {
      move = chess.move(uciToMove(uci));
    } catch {
      break;
    }
    const number = chess.moveNumber();
    if (move.color === 'w') parts.push(`${number}.`);
    else if (parts.length === 0) parts.push(`${number - 1}…`);
    parts.push(move.san);
  }
  return parts.join(' ');
}
