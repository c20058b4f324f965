// Positions chess.js reads or refuses itself that the engine refuses, each
// with the engine's own reason (after "FEN position not supported: ").
export const REFUSED_FENS = [
  ['8/8/8/8/8/8/8/Kk6 w - - 0 1', 'the side not to move is in check'],
  ['4k3/4R3/8/8/8/8/8/4K3 w - - 0 1', 'the side not to move is in check'],
  ['QQQQQk2/QQQQQ3/8/8/8/8/8/K7 w - - 0 1', 'more promoted pieces than missing pawns'],
  ['4k3/8/8/8/8/P7/PPPPPPPP/4K3 w - - 0 1', 'more than 8 pawns of one colour'],
  ['4k3/8/8/8/8/Q1Q5/PPPPPPPP/4K3 w - - 0 1', 'more promoted pieces than missing pawns'],
  ['rnbqkbnr/pppppppp/8/8/8/N7/PPPPPPPP/RNBQKBNR w - - 0 1', 'more than 16 pieces of one colour'],
  // chess.js refuses these first, with its own words.
  ['8/8/8/8/8/8/8/K7 w - - 0 1', 'each side needs exactly one king', 'chess.js'],
  ['P3k3/8/8/8/8/8/8/4K3 w - - 0 1', 'pawn on the first or last rank', 'chess.js'],
];
