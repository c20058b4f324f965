// PGN read into game trees and written back from them: several games in one
// text, tag pairs, variations, comments (braces and rest-of-line), NAGs and
// the move suffixes "!", "?", "!!", "??", "!?", "?!" read as NAGs $1 to $6.
// Each move is written SAN, then its NAGs, then its comment. An engine's
// score in a comment, "[%eval 0.35]" or "[%eval #-3]", is read into the
// move's eval and written from it.
import { gameAddMove, gameCreate, gameMainLine, gameHeader, moveNumberOf, DEFAULT_POSITION } from './game_tree.js';
import { checkPosition } from './position_check.js';
import { evalFromTag, evalTag } from './review.js';

export class PgnError extends Error {
  constructor(message, line) {
    super(`line ${line}: ${message}`);
    this.reason = message;
    this.line = line;
  }
}

const SUFFIX_NAGS = { '!': 1, '?': 2, '!!': 3, '??': 4, '!?': 5, '?!': 6 };
const RESULTS = new Set(['1-0', '0-1', '1/2-1/2', '*']);
const ROSTER = ['Event', 'Site', 'Date', 'Round', 'White', 'Black', 'Result'];

// The text as tokens {type, value, line}: tag, comment, open, close, nag,
// result, number, san.
function tokens(text) {
  const out = [];
  let line = 1;
  let i = 0;
  const n = text.length;
  while (i < n) {
    const c = text[i];
    if (c === '\n') {
      line++;
      i++;
      // "%" in the first column escapes the whole line.
      if (text[i] === '%') while (i < n && text[i] !== '\n') i++;
      continue;
    }
    if (/\s/.test(c)) {
      i++;
      continue;
    }
    const start = line;
    if (c === '[') {
      let j = i + 1;
      let value = '';
      let inString = false;
      let raw = '';
      for (; j < n; j++) {
        const d = text[j];
        if (d === '\n') line++;
        if (inString) {
          if (d === '\\' && j + 1 < n) value += text[++j];
          else if (d === '"') inString = false;
          else value += d;
        } else if (d === '"') {
          inString = true;
        } else if (d === ']') {
          break;
        } else {
          raw += d;
        }
      }
      if (j >= n) throw new PgnError('a tag pair has no closing "]"', start);
      const name = raw.trim();
      if (!/^[A-Za-z0-9_]+$/.test(name)) throw new PgnError(`a tag pair is not of the form [Name "value"]`, start);
      out.push({ type: 'tag', value: [name, value], line: start });
      i = j + 1;
    } else if (c === '{') {
      const j = text.indexOf('}', i + 1);
      if (j < 0) throw new PgnError('a comment has no closing "}"', start);
      const body = text.slice(i + 1, j);
      line += body.split('\n').length - 1;
      out.push({ type: 'comment', value: body.replace(/\s+/g, ' ').trim(), line: start });
      i = j + 1;
    } else if (c === ';') {
      let j = i + 1;
      while (j < n && text[j] !== '\n') j++;
      out.push({ type: 'comment', value: text.slice(i + 1, j).trim(), line: start });
      i = j;
    } else if (c === '(' || c === ')') {
      out.push({ type: c === '(' ? 'open' : 'close', line: start });
      i++;
    } else if (c === '$') {
      let j = i + 1;
      while (j < n && /[0-9]/.test(text[j])) j++;
      if (j === i + 1) throw new PgnError('"$" without a number', start);
      out.push({ type: 'nag', value: Number(text.slice(i + 1, j)), line: start });
      i = j;
    } else {
      let j = i;
      while (j < n && !/[\s{}()[\];$]/.test(text[j])) j++;
      const word = text.slice(i, j);
      i = j;
      if (RESULTS.has(word)) {
        out.push({ type: 'result', value: word, line: start });
        continue;
      }
      // "12." "12..." "12...e5" "12.e4"
      const numbered = /^(\d+)(\.+)(.*)$/.exec(word);
      let rest = word;
      if (numbered) {
        out.push({ type: 'number', value: Number(numbered[1]), line: start });
        rest = numbered[3];
      } else if (/^\d+$/.test(word)) {
        out.push({ type: 'number', value: Number(word), line: start });
        continue;
      }
      if (!rest) continue;
      const suffix = /^(.*?)([!?]{1,2})$/.exec(rest);
      if (suffix && SUFFIX_NAGS[suffix[2]] && suffix[1]) {
        out.push({ type: 'san', value: suffix[1], line: start });
        out.push({ type: 'nag', value: SUFFIX_NAGS[suffix[2]], line: start });
      } else {
        out.push({ type: 'san', value: rest, line: start });
      }
    }
  }
  return out;
}

function appendComment(existing, text) {
  if (!text) return existing;
  return existing ? `${existing} ${text}` : text;
}

// Reads every game of `text`. Each game: {startFen, headers, result, root,
// tip (the main line's end)}. Throws PgnError naming the line of the fault.
export function pgnRead(text) {
  const all = tokens(text.replace(/\r\n?/g, '\n'));
  const games = [];
  let k = 0;
  while (k < all.length) {
    const headers = [];
    while (k < all.length && all[k].type === 'tag') headers.push(all[k++].value);
    const headerLine = all[k - 1]?.line ?? 1;
    const fenHeader = headers.find(([name]) => name === 'FEN');
    let startFen = DEFAULT_POSITION;
    if (fenHeader) {
      const check = checkPosition(fenHeader[1]);
      if (!check.ok) throw new PgnError(`its FEN tag is not a position: ${check.reason}`, headerLine);
      startFen = check.fen;
    }
    const game = gameCreate(startFen, headers);
    // The parent of the next move, and the last move read, at each depth.
    const stack = [];
    let parent = game.root;
    let last = null;
    let pendingPre = null;
    let sawMovetext = false;
    for (; k < all.length; k++) {
      const t = all[k];
      // A tag after the movetext starts the next game.
      if (t.type === 'tag') break;
      sawMovetext = true;
      if (t.type === 'result') {
        if (stack.length) throw new PgnError('the game ends inside a variation', t.line);
        game.result = t.value;
        k++;
        break;
      }
      if (t.type === 'number') continue;
      if (t.type === 'comment') {
        if (last) {
          const text = t.value.replace(/\[%eval\s+([^\]]*)\]/g, (whole, inside) => {
            const record = evalFromTag(inside, last.fen);
            if (!record) return whole;
            last.eval = record;
            return '';
          });
          last.comment = appendComment(last.comment, text.replace(/\s+/g, ' ').trim());
        } else if (parent === game.root && !stack.length) game.root.comment = appendComment(game.root.comment, t.value);
        else pendingPre = appendComment(pendingPre, t.value);
        continue;
      }
      if (t.type === 'nag') {
        if (!last) throw new PgnError(`$${t.value} stands before any move`, t.line);
        last.nags.push(t.value);
        continue;
      }
      if (t.type === 'open') {
        if (!last) throw new PgnError('a variation stands before any move', t.line);
        stack.push({ parent, last });
        parent = last.parent;
        last = null;
        continue;
      }
      if (t.type === 'close') {
        if (!stack.length) throw new PgnError('")" without its "("', t.line);
        ({ parent, last } = stack.pop());
        continue;
      }
      const child = gameAddMove(game, parent, t.value);
      if (!child) throw new PgnError(`${t.value} is not a legal move here`, t.line);
      if (pendingPre) {
        child.preComment = appendComment(child.preComment, pendingPre);
        pendingPre = null;
      }
      last = child;
      parent = child;
    }
    if (stack.length) throw new PgnError('a variation is not closed', all[all.length - 1].line);
    if (!sawMovetext && !headers.length) break;
    if (game.result === null) game.result = gameHeader(game, 'Result');
    const main = gameMainLine(game);
    game.tip = main[main.length - 1];
    games.push(game);
  }
  return games;
}

function tagLine([name, value]) {
  return `[${name} "${String(value).replace(/\\/g, '\\\\').replace(/"/g, '\\"')}"]`;
}

function commentToken(text) {
  return `{${text.replace(/}/g, ')')}}`;
}

// Tokens of the lines below `parent`: its first child's line with the other
// children as variations after that first move.
function lineTokens(game, parent, out, numberFirst, stopAt, evals = false) {
  let node = parent;
  let needNumber = numberFirst;
  while (node.children.length && node !== stopAt) {
    const [main, ...others] = node.children;
    moveTokens(game, main, out, needNumber, evals);
    needNumber = hasComment(main, evals);
    for (const other of others) {
      out.push('(');
      moveTokens(game, other, out, true, evals);
      lineTokens(game, other, out, hasComment(other, evals), null, evals);
      out.push(')');
      needNumber = true;
    }
    node = main;
  }
  return node;
}

function hasComment(node, evals) {
  return node.comment !== null || (evals && Boolean(node.eval));
}

function moveTokens(game, node, out, needNumber, evals) {
  if (node.preComment) out.push(commentToken(node.preComment));
  const number = moveNumberOf(game, node);
  if (node.move.color === 'w') out.push(`${number}.`);
  else if (needNumber || node.preComment) out.push(`${number}...`);
  out.push(node.move.san);
  for (const nag of node.nags) out.push(`$${nag}`);
  if (evals && node.eval) {
    const text = node.comment ? ` ${node.comment.replace(/}/g, ')')}` : '';
    out.push(`{ [%eval ${evalTag(node.eval)}]${text} }`);
  } else if (node.comment !== null) out.push(commentToken(node.comment));
}

function wrap(tokens, width) {
  // "(" and ")" stand against the move beside them.
  const words = [];
  let open = '';
  for (const token of tokens) {
    if (token === '(') open += '(';
    else if (token === ')') words[words.length - 1] += ')';
    else {
      words.push(open + token);
      open = '';
    }
  }
  const lines = [];
  let current = '';
  for (const word of words) {
    if (current && current.length + 1 + word.length > width) {
      lines.push(current);
      current = word;
    } else {
      current = current ? `${current} ${word}` : word;
    }
  }
  if (current) lines.push(current);
  return lines.join('\n');
}

// The game as PGN: the seven tags first, then the others; the movetext
// wrapped at `width`. With `stopAt` (a game's tip), the lines below it,
// which the game has not played, are written as a comment after it. With
// `evals`, each scored move's comment starts with its "[%eval ...]".
export function pgnWrite(game, { width = 80, stopAt = null, evals = false } = {}) {
  const result = game.result || '*';
  const headers = game.headers.filter(([name]) => name !== 'Result' && name !== 'SetUp' && name !== 'FEN');
  const ordered = [];
  for (const name of ROSTER) {
    if (name === 'Result') ordered.push(['Result', result]);
    else ordered.push(headers.find(([k]) => k === name) || [name, name === 'Date' ? '????.??.??' : '?']);
  }
  for (const entry of headers) if (!ROSTER.includes(entry[0])) ordered.push(entry);
  if (game.startFen !== DEFAULT_POSITION) ordered.push(['SetUp', '1'], ['FEN', game.startFen]);
  const words = [];
  if (game.root.comment !== null && game.root.comment !== undefined) words.push(commentToken(game.root.comment));
  const end = lineTokens(game, game.root, words, true, stopAt, evals);
  if (stopAt && end === stopAt && stopAt.children.length) {
    const analysis = [];
    const plain = stripAnnotations(stopAt);
    lineTokens(game, plain, analysis, true, null);
    words.push(commentToken(`not played: ${wrap(analysis, Infinity)}`));
  }
  words.push(result);
  return `${ordered.map(tagLine).join('\n')}\n\n${wrap(words, width)}\n`;
}

// A copy of the subtree below `node` without comments or NAGs (for a comment).
function stripAnnotations(node) {
  const copy = (n, parent) => {
    const c = { ...n, parent, nags: [], comment: null, preComment: null, children: [] };
    c.children = n.children.map((child) => copy(child, c));
    return c;
  };
  return copy(node, node.parent);
}

// One line for each game of a text with several: {index, white, black,
// result, date, event, plies} for a list to choose from.
export function pgnGameList(games) {
  return games.map((game, index) => ({
    index,
    white: gameHeader(game, 'White') || '?',
    black: gameHeader(game, 'Black') || '?',
    result: game.result || '*',
    date: gameHeader(game, 'Date') || '????.??.??',
    event: gameHeader(game, 'Event') || '?',
    plies: gameMainLine(game).length - 1,
  }));
}
