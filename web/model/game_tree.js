// A game as a tree of moves. Each node is the position after its move; the
// root is the start position. A node's first child continues its line, the
// others are variations beside it. Nodes carry what a reader or a review
// writes on a move: NAGs, a comment, a comment before it, and an engine
// evaluation.
//
// The game's own moves run from the root through first children to `tip`,
// the position the game stands at. Moves below the tip are analysis the game
// has not (yet) played; a game move made at the tip is put first, so what
// was analysed there becomes a variation of it. No function here removes a
// node except gameTakeBack.
import { Chess, DEFAULT_POSITION } from 'chess.js';

export { DEFAULT_POSITION };

function newNode(game, parent, move, fen) {
  return {
    id: game.nextId++,
    parent,
    children: [],
    move, // {san, uci, from, to, promotion, color} or null at the root
    fen,
    ply: parent ? parent.ply + 1 : 0,
    nags: [],
    comment: null,
    preComment: null,
    eval: null,
    review: null, // what a review found on this move (review.js)
  };
}

// headers: [[name, value], ...] in their order.
export function gameCreate(startFen = DEFAULT_POSITION, headers = []) {
  const game = { startFen, headers: headers.map(([k, v]) => [k, v]), result: null, nextId: 0, root: null, tip: null };
  game.root = newNode(game, null, null, startFen);
  game.tip = game.root;
  return game;
}

export function uciOf(move) {
  return move.from + move.to + (move.promotion || '');
}

// "e2e4", "e7e8q" as chess.js's move argument.
export function uciToMoveInput(uci) {
  return { from: uci.slice(0, 2), to: uci.slice(2, 4), promotion: uci.length > 4 ? uci[4] : undefined };
}

// The move `input` (SAN text, UCI text or {from, to, promotion}) as chess.js
// plays it in `fen`, or null when it is not legal there.
export function legalMove(fen, input) {
  const chess = new Chess(fen);
  const tries =
    typeof input === 'string' && /^[a-h][1-8][a-h][1-8][qrbn]?$/.test(input) ? [uciToMoveInput(input), input] : [input];
  for (const attempt of tries) {
    try {
      const move = chess.move(attempt);
      return {
        move: {
          san: move.san,
          uci: uciOf(move),
          from: move.from,
          to: move.to,
          promotion: move.promotion,
          color: move.color,
        },
        fen: chess.fen(),
      };
    } catch {
      // not this reading of it
    }
  }
  return null;
}

// Plays `input` at `node`: an existing child with the same move is reused,
// else a new child is added after the others (a variation when there are
// some). Returns the child, or null for a move that is not legal.
export function gameAddMove(game, node, input, { first = false } = {}) {
  const played = legalMove(node.fen, input);
  if (!played) return null;
  let child = node.children.find((c) => c.move.uci === played.move.uci);
  if (!child) {
    child = newNode(game, node, played.move, played.fen);
    node.children.push(child);
  }
  if (first) gamePutFirst(child);
  return child;
}

// Makes `node` the first child of its parent, keeping the others in order.
export function gamePutFirst(node) {
  const siblings = node.parent.children;
  siblings.splice(siblings.indexOf(node), 1);
  siblings.unshift(node);
}

// A move of the game itself at its tip: first at the tip, and the new tip.
export function gamePlay(game, input) {
  const child = gameAddMove(game, game.tip, input, { first: true });
  if (child) game.tip = child;
  return child;
}

// Takes back the game's last move: the tip's node goes with everything below
// it, and its parent is the new tip. Returns false at the start.
export function gameTakeBack(game) {
  const node = game.tip;
  if (!node.parent) return false;
  const siblings = node.parent.children;
  siblings.splice(siblings.indexOf(node), 1);
  game.tip = node.parent;
  return true;
}

// root, ..., node
export function nodePath(node) {
  const path = [];
  for (let n = node; n; n = n.parent) path.push(n);
  return path.reverse();
}

// The moves from the root to `node`, in UCI.
export function nodeUciMoves(node) {
  return nodePath(node)
    .slice(1)
    .map((n) => n.move.uci);
}

// True when `node` is on the line root - tip (the tip included).
export function nodeInGame(game, node) {
  for (let n = game.tip; n; n = n.parent) if (n === node) return true;
  return false;
}

// The nodes root, ..., tip.
export function gameLine(game) {
  return nodePath(game.tip);
}

// The main line: root and first children to its end.
export function gameMainLine(game) {
  const line = [game.root];
  while (line[line.length - 1].children.length) line.push(line[line.length - 1].children[0]);
  return line;
}

export function gameFindNode(game, id) {
  const stack = [game.root];
  while (stack.length) {
    const n = stack.pop();
    if (n.id === id) return n;
    stack.push(...n.children);
  }
  return null;
}

// chess.js with the moves from the root to `node` played, so that it knows
// the repetitions and the fifty-move count of that line.
export function nodeChess(game, node) {
  const chess = new Chess(game.startFen);
  for (const n of nodePath(node).slice(1)) chess.move(uciToMoveInput(n.move.uci));
  return chess;
}

export function gameHeader(game, name) {
  const entry = game.headers.find(([k]) => k === name);
  return entry ? entry[1] : null;
}

export function gameSetHeader(game, name, value) {
  const entry = game.headers.find(([k]) => k === name);
  if (value === null) game.headers = game.headers.filter(([k]) => k !== name);
  else if (entry) entry[1] = value;
  else game.headers.push([name, value]);
}

// The full-move number and side of `node`'s move, from the start position's FEN.
export function moveNumberOf(game, node) {
  const fields = game.startFen.split(' ');
  const first = Number(fields[5]) || 1;
  const offset = fields[1] === 'b' ? 1 : 0;
  return first + Math.floor((node.ply - 1 + offset) / 2);
}
