// The engine's lines read into records, and the commands built from
// records: the one place where UCI text is taken apart.

// The engine prints a mate as a centipawn score of this size or more, from
// the side to move: 10000 plus the depth left where the mate was seen.
export const MATE_SCORE = 10000;

const words = (text) => text.trim().split(/\s+/);

// "info depth 8 score cp 10 nodes 128127 nps 3285000 pv d2d4 d7d5 ..." as
// {depth, score, mate, nodes, nps, time, pv, ...}; a figure the line does
// not carry is null, and pv is [] without one. null for a line that is not
// an info line.
export function parseInfo(text) {
  const w = words(text);
  if (w[0] !== 'info') return null;
  const info = {
    depth: null,
    seldepth: null,
    score: null,
    mate: false,
    bound: null,
    nodes: null,
    nps: null,
    time: null,
    hashfull: null,
    currmove: null,
    currmovenumber: null,
    pv: [],
    string: null,
  };
  const numbers = ['depth', 'seldepth', 'nodes', 'nps', 'time', 'hashfull', 'currmovenumber'];
  for (let i = 1; i < w.length; i++) {
    const key = w[i];
    if (numbers.includes(key)) {
      info[key] = Number(w[++i]);
    } else if (key === 'currmove') {
      info.currmove = w[++i];
    } else if (key === 'score') {
      // "score cp N [lowerbound|upperbound]", and "score mate N" from
      // engines that count moves to the mate.
      const kind = w[++i];
      const value = Number(w[++i]);
      if (kind === 'mate') {
        info.score = Math.sign(value) * MATE_SCORE;
        info.mate = true;
      } else {
        info.score = value;
        info.mate = Math.abs(value) >= MATE_SCORE;
      }
      if (w[i + 1] === 'lowerbound' || w[i + 1] === 'upperbound') info.bound = w[++i].slice(0, -5);
    } else if (key === 'pv') {
      info.pv = w.slice(i + 1);
      break;
    } else if (key === 'string') {
      info.string = text.slice(text.indexOf('string') + 'string'.length).trim();
      break;
    }
  }
  return info;
}

// "bestmove e2e4 ponder e7e5" as {bestmove: 'e2e4', ponder: 'e7e5'}; a
// root without a move ("(none)", "0000" or the older "none") gives
// bestmove null. null for a line that is not a bestmove line.
export function parseBestmove(text) {
  const w = words(text);
  if (w[0] !== 'bestmove') return null;
  const move = (word) => (word && !['(none)', 'none', '0000'].includes(word) ? word : null);
  const ponder = w[2] === 'ponder' ? move(w[3]) : null;
  return { bestmove: move(w[1]), ponder };
}

// "id name Talvik 4.0" as ['name', 'Talvik 4.0']; null for another line.
export function parseId(text) {
  const m = /^id\s+(name|author)\s+(.*)$/.exec(text.trim());
  return m ? [m[1], m[2]] : null;
}

// "option name Move Overhead type spin default 10 min 0 max 5000" as
// {name, type, default, min, max, vars}: min and max are numbers or null,
// default a number for a spin, true or false for a check, else the text
// ('' when empty). null for a line that is not an option line.
export function parseOption(text) {
  const w = words(text);
  if (w[0] !== 'option' || w[1] !== 'name') return null;
  const keys = new Set(['type', 'default', 'min', 'max', 'var']);
  const fields = { name: [], type: [], default: [], min: [], max: [] };
  const vars = [];
  let key = 'name';
  for (const word of w.slice(2)) {
    // A name may hold any word; after it, each key starts a new field.
    if (keys.has(word) && !(key === 'name' && word !== 'type')) {
      key = word;
      if (key === 'var') vars.push([]);
      continue;
    }
    if (key === 'var') vars[vars.length - 1].push(word);
    else fields[key].push(word);
  }
  const option = {
    name: fields.name.join(' '),
    type: fields.type.join(' '),
    default: fields.default.join(' '),
    min: fields.min.length ? Number(fields.min[0]) : null,
    max: fields.max.length ? Number(fields.max[0]) : null,
    vars: vars.map((v) => v.join(' ')),
  };
  if (option.default === '<empty>') option.default = '';
  if (option.type === 'spin') option.default = Number(option.default);
  else if (option.type === 'check') option.default = option.default === 'true';
  return option;
}

// "position startpos moves e2e4" or "position fen ... moves ...": fen is
// 'startpos' or omitted for the start position.
export function positionCommand({ fen = 'startpos', moves = [] } = {}) {
  const where = fen === 'startpos' ? 'startpos' : `fen ${fen}`;
  return `position ${where}${moves.length ? ` moves ${moves.join(' ')}` : ''}`;
}

const GO_NUMBERS = ['depth', 'movetime', 'wtime', 'btime', 'winc', 'binc', 'movestogo', 'nodes', 'mate'];

// The "go" line of a record of limits: {depth, movetime, wtime, btime,
// winc, binc, movestogo, nodes, mate, infinite, ponder, searchmoves};
// searchmoves comes last, as every word after it is a move.
export function goCommand(limits = {}) {
  const known = new Set([...GO_NUMBERS, 'infinite', 'ponder', 'searchmoves']);
  for (const key of Object.keys(limits)) {
    if (!known.has(key)) throw new TypeError(`go: unknown limit "${key}"`);
  }
  const parts = ['go'];
  if (limits.ponder) parts.push('ponder');
  for (const key of GO_NUMBERS) {
    if (limits[key] === undefined || limits[key] === null) continue;
    const value = Number(limits[key]);
    if (!Number.isFinite(value)) throw new TypeError(`go: ${key} must be a number`);
    parts.push(key, String(Math.round(value)));
  }
  if (limits.infinite) parts.push('infinite');
  if (limits.searchmoves && limits.searchmoves.length) parts.push('searchmoves', ...limits.searchmoves);
  return parts.join(' ');
}
