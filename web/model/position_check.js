// Whether a position may go to the engine. chess.js accepts positions that
// the engine refuses (and a refused FEN ends the engine), so the engine's
// own refusals are applied here first, in its order and with its words.
import { Chess, validateFen } from 'chess.js';

const BASE = { q: 1, r: 2, b: 2, n: 2 };

function pieceCounts(placement) {
  const counts = { w: {}, b: {} };
  const backRankPawn = { w: false, b: false };
  placement.split('/').forEach((rank, i) => {
    for (const ch of rank) {
      if (/\d/.test(ch)) continue;
      const colour = ch === ch.toUpperCase() ? 'w' : 'b';
      const type = ch.toLowerCase();
      counts[colour][type] = (counts[colour][type] || 0) + 1;
      if (type === 'p' && (i === 0 || i === 7)) backRankPawn[colour] = true;
    }
  });
  return { counts, backRankPawn };
}

// The reason the engine gives for refusing a FEN that chess.js reads, as the
// engine words it after "FEN position not supported: ", or null.
export function engineRefusal(fen) {
  const [placement, turn] = fen.trim().split(/\s+/);
  const { counts, backRankPawn } = pieceCounts(placement);
  for (const c of ['w', 'b']) if ((counts[c].k || 0) !== 1) return 'each side needs exactly one king';
  for (const c of ['w', 'b']) {
    const n = counts[c];
    if (backRankPawn[c]) return 'pawn on the first or last rank';
    const total = Object.values(n).reduce((a, b) => a + b, 0);
    if (total > 16) return 'more than 16 pieces of one colour';
    const pawns = n.p || 0;
    if (pawns > 8) return 'more than 8 pawns of one colour';
    let promoted = 0;
    for (const [t, base] of Object.entries(BASE)) promoted += Math.max(0, (n[t] || 0) - base);
    if (promoted > 8 - pawns) return 'more promoted pieces than missing pawns';
  }
  const chess = new Chess(fen, { skipValidation: true });
  const notToMove = turn === 'w' ? 'b' : 'w';
  const king = chess
    .board()
    .flat()
    .find((p) => p && p.type === 'k' && p.color === notToMove);
  if (chess.isAttacked(king.square, turn)) return 'the side not to move is in check';
  return null;
}

// {ok: true, fen} with the FEN as chess.js writes it, or {ok: false, reason}.
// Four or five fields are completed as the engine reads them (clock 0, move 1).
export function checkPosition(text) {
  const fields = text.trim().split(/\s+/);
  if (fields.length === 4) fields.push('0');
  if (fields.length === 5) fields.push('1');
  const fen = fields.join(' ');
  const check = validateFen(fen);
  if (!check.ok) return { ok: false, reason: check.error };
  const refusal = engineRefusal(fen);
  if (refusal)
    return { ok: false, reason: `The engine does not play this position: ${refusal}.`, engineReason: refusal };
  return { ok: true, fen: new Chess(fen).fen() };
}
