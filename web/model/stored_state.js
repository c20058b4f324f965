// What the page keeps across a reload, as JSON text: the games (today one),
// each a move tree with its start position, headers, result, the game's tip,
// who plays what and its clock, and the settings. Moves are kept as SAN and
// replayed on reading, so a stored tree is checked as any PGN is.
//
// A text of another schema version, or one that cannot be read, gives an
// error and no state: the page then starts afresh and says so.
import { gameAddMove, gameCreate, nodePath } from './game_tree.js';
import { checkPosition } from './position_check.js';

// Version 2 adds a review's findings on the moves; a version 1 text reads as
// a game without them.
export const SCHEMA_VERSION = 2;
const READABLE_VERSIONS = new Set([1, SCHEMA_VERSION]);

function nodeRecord(node) {
  const record = { san: node.move.san };
  if (node.nags.length) record.nags = node.nags.slice();
  if (node.comment !== null) record.comment = node.comment;
  if (node.preComment !== null) record.preComment = node.preComment;
  if (node.eval !== null) record.eval = node.eval;
  if (node.review) record.review = node.review;
  if (node.children.length) record.children = node.children.map(nodeRecord);
  return record;
}

// game: a game tree; extra: what the page adds to it (who plays, the clock, ...).
export function gameRecord(game, extra = {}) {
  return {
    startFen: game.startFen,
    headers: game.headers,
    result: game.result,
    resultText: game.resultText ?? null,
    comment: game.root.comment ?? null,
    eval: game.root.eval,
    moves: game.root.children.map(nodeRecord),
    // The tip as the child index taken at each ply from the root.
    tip: nodePath(game.tip)
      .slice(1)
      .map((n) => n.parent.children.indexOf(n)),
    ...extra,
  };
}

export function stateWrite({ games, current = 0, settings = {} }) {
  return JSON.stringify({ version: SCHEMA_VERSION, current, settings, games });
}

function gameFromRecord(record) {
  if (typeof record.startFen !== 'string') throw new Error('a game without its start position');
  const check = checkPosition(record.startFen);
  if (!check.ok) throw new Error(`its start position is refused: ${check.reason}`);
  const game = gameCreate(check.fen, Array.isArray(record.headers) ? record.headers : []);
  game.result = record.result ?? null;
  game.resultText = record.resultText ?? null;
  game.root.comment = record.comment ?? null;
  game.root.eval = record.eval ?? null;
  const add = (parent, list) => {
    for (const item of list || []) {
      const node = gameAddMove(game, parent, item.san);
      if (!node) throw new Error(`the stored move ${item.san} is not legal`);
      node.nags = Array.isArray(item.nags) ? item.nags.slice() : [];
      node.comment = item.comment ?? null;
      node.preComment = item.preComment ?? null;
      node.eval = item.eval ?? null;
      node.review = item.review ?? null;
      add(node, item.children);
    }
  };
  add(game.root, record.moves);
  let tip = game.root;
  for (const index of record.tip || []) {
    tip = tip.children[index];
    if (!tip) throw new Error("the game's position is not in its moves");
  }
  game.tip = tip;
  return game;
}

// {ok: true, games: [{game, record}], current, settings} or {ok: false, error}.
// `record` is the stored game record, for what the page added to it.
export function stateRead(text) {
  let data;
  try {
    data = JSON.parse(text);
  } catch {
    return { ok: false, error: 'the stored game cannot be read' };
  }
  if (!data || typeof data !== 'object') return { ok: false, error: 'the stored game cannot be read' };
  if (!READABLE_VERSIONS.has(data.version)) {
    return { ok: false, error: `the stored game is of another version of this page (${JSON.stringify(data.version)})` };
  }
  try {
    const games = (data.games || []).map((record) => ({ game: gameFromRecord(record), record }));
    const current = Number.isInteger(data.current) && games[data.current] ? data.current : 0;
    return {
      ok: true,
      games,
      current,
      settings: data.settings && typeof data.settings === 'object' ? data.settings : {},
    };
  } catch (error) {
    return { ok: false, error: `the stored game cannot be read: ${error.message}` };
  }
}
