// The engine's "info" lines read into records, and their figures as a
// person reads them: the score in pawns from White's side, the speed, the
// principal variation in SAN.
import { Chess } from './lib/chess.js/chess.js';

// The engine reports a mate as this many centipawns, from the side to move.
const MATE_CP = 10000;

// "info depth 8 score cp 10 nodes 128127 nps 3285000 pv d2d4 d7d5 ..."
// gives {depth, cp, nodes, nps, pv: ['d2d4', ...]}; a line without a score
// (currmove) gives null.
export function parseInfo(text) {
  const words = text.trim().split(/\s+/);
  if (words[0] !== 'info') return null;
  const info = { depth: null, cp: null, mate: null, nodes: null, nps: null, pv: [] };
  for (let i = 1; i < words.length; i++) {
    switch (words[i]) {
      case 'depth':
        info.depth = Number(words[++i]);
        break;
      case 'nodes':
        info.nodes = Number(words[++i]);
        break;
      case 'nps':
        info.nps = Number(words[++i]);
        break;
      case 'score':
        if (words[i + 1] === 'cp') info.cp = Number(words[i + 2]);
        else if (words[i + 1] === 'mate') info.mate = Number(words[i + 2]);
        i += 2;
        break;
      case 'pv':
        info.pv = words.slice(i + 1);
        i = words.length;
        break;
      default:
        break;
    }
  }
  if (info.cp === null && info.mate === null) return null;
  return info;
}

// The score from White's side, in pawns (a mate as +-100), for a position
// where `turn` ('w' or 'b') is to move.
export function whitePawns(info, turn) {
  const sign = turn === 'w' ? 1 : -1;
  if (info.mate !== null) return sign * (info.mate > 0 ? 100 : -100);
  if (Math.abs(info.cp) >= MATE_CP - 500) return sign * Math.sign(info.cp) * 100;
  return (sign * info.cp) / 100;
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
