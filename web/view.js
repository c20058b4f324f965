// What the page shows, drawn from the model: the board with the last move,
// the engine's best move as an arrow and the evaluation bar beside it, the
// move list with its variations, the engine's figures, the clocks, the
// result, the engine's status, faults and what is announced to a screen
// reader. Nothing here changes the game.
import { Chessboard, COLOR } from './lib/cm-chessboard/src/Chessboard.js';
import { Markers, MARKER_TYPE } from './lib/cm-chessboard/src/extensions/markers/Markers.js';
import { Arrows, ARROW_TYPE } from './lib/cm-chessboard/src/extensions/arrows/Arrows.js';
import { PromotionDialog } from './lib/cm-chessboard/src/extensions/promotion-dialog/PromotionDialog.js';
import { clockFormat, clockLeft } from './model/clock.js';
import { gameMainLine, moveNumberOf, nodeInGame, uciToMoveInput } from './model/game_tree.js';
import { countText, lineText, scoreText, whiteShare } from './model/score.js';
import { drawEvalGraph } from './eval_graph.js';

export const $ = (id) => document.getElementById(id);

export function colourName(turn) {
  return turn === 'w' ? 'White' : 'Black';
}

export function createBoard(element, fen, onMoveInput) {
  const board = new Chessboard(element, {
    position: fen,
    assetsUrl: 'lib/cm-chessboard/assets/',
    style: { pieces: { file: 'pieces/standard.svg' }, animationDuration: 150 },
    extensions: [
      { class: Markers, props: { autoMarkers: MARKER_TYPE.frame } },
      { class: Arrows },
      { class: PromotionDialog },
    ],
  });
  board.enableMoveInput(onMoveInput);
  return board;
}

export { COLOR };

let shownFen = null;
let animating = false;

// The position of `node` on the board, its move marked. A move is animated
// unless another animation still runs or the tab is hidden; nothing waits
// for it. "talvik-board-shown" says when a position stands on the board.
export function drawBoard(board, node, animated) {
  if (node.fen !== shownFen) {
    shownFen = node.fen;
    const fen = node.fen;
    const animate = animated && !animating && document.visibilityState === 'visible';
    if (animate) animating = true;
    board.setPosition(fen, animate).then(() => {
      if (animate) animating = false;
      if (fen === shownFen) document.dispatchEvent(new CustomEvent('talvik-board-shown', { detail: { fen } }));
    });
  }
  board.removeMarkers(MARKER_TYPE.square);
  if (node.move) {
    board.addMarker(MARKER_TYPE.square, node.move.from);
    board.addMarker(MARKER_TYPE.square, node.move.to);
  }
}

export function boardShows(fen) {
  shownFen = fen;
}

// The engine's best move as an arrow, or none.
export function drawArrow(board, uci) {
  board.removeArrows();
  if (uci) {
    const { from, to } = uciToMoveInput(uci);
    board.addArrow(ARROW_TYPE.info, from, to);
  }
}

// The engine's figures for `fen`, or dashes when there are none yet.
export function drawThinking(figures, fen) {
  const none = !figures;
  $('info-depth').textContent = none || figures.depth === null ? '–' : String(figures.depth);
  const score = none || figures.cp === null ? '–' : scoreText(figures.cp, fen, figures.pv);
  $('info-score').textContent = score;
  $('info-nodes').textContent = none || figures.nodes === null ? '–' : countText(figures.nodes);
  $('info-speed').textContent = none || figures.nps === null ? '–' : `${countText(figures.nps)}/s`;
  $('info-pv').textContent = none ? '' : lineText(fen, figures.pv);
  drawEvalBar(none || figures.cp === null ? null : whiteShare(figures.cp, fen.split(' ')[1]), score);
}

export function drawEvalBar(share, text) {
  const bar = $('eval-bar');
  const white = share === null ? 0.5 : share;
  bar.style.setProperty('--white-share', `${(white * 100).toFixed(1)}%`);
  bar.dataset.known = share === null ? 'no' : 'yes';
  bar.setAttribute('aria-label', share === null ? 'Evaluation: none yet' : `Evaluation from White's side: ${text}`);
}

export function drawEvalBarOrientation(board) {
  $('eval-bar').classList.toggle('flipped', board.getOrientation() === COLOR.black);
}

function moveButton(game, node, view, label) {
  const button = document.createElement('button');
  button.type = 'button';
  button.className = 'move';
  if (node === view) {
    button.classList.add('current');
    button.setAttribute('aria-current', 'true');
  }
  if (!nodeInGame(game, node)) button.classList.add('variation-move');
  button.dataset.node = String(node.id);
  button.textContent = node.move.san + (node.nags.length ? nagText(node.nags) : '');
  const number = moveNumberOf(game, node);
  button.setAttribute('aria-label', `${label}${number}${node.move.color === 'w' ? '.' : '…'} ${node.move.san}`);
  return button;
}

const NAG_TEXT = { 1: '!', 2: '?', 3: '!!', 4: '??', 5: '!?', 6: '?!' };
function nagText(nags) {
  return nags.map((n) => NAG_TEXT[n] || '').join('');
}

function numberSpan(text) {
  return Object.assign(document.createElement('span'), { className: 'move-number', textContent: text });
}

// The moves below `parent` as the PGN has them: the first child's line, the
// other children as variations after its first move.
function drawLine(container, game, parent, view, { label, needNumber }) {
  let node = parent;
  let number = needNumber;
  while (node.children.length) {
    const [main, ...others] = node.children;
    const moveNumber = moveNumberOf(game, main);
    if (main.move.color === 'w') container.append(numberSpan(`${moveNumber}.`));
    else if (number) container.append(numberSpan(`${moveNumber}…`));
    container.append(moveButton(game, main, view, label));
    number = false;
    for (const other of others) {
      const variation = document.createElement('span');
      variation.className = 'variation';
      const otherNumber = moveNumberOf(game, other);
      variation.append(numberSpan(`${otherNumber}${other.move.color === 'w' ? '.' : '…'}`));
      variation.append(moveButton(game, other, view, 'variation: '));
      drawLine(variation, game, other, view, { label: 'variation: ', needNumber: false });
      container.append(variation);
      number = true;
    }
    // Past the game's position: what has been analysed there, as a line of its own.
    if (main === game.tip && main.children.length && label === '') {
      const rest = document.createElement('span');
      rest.className = 'variation analysis';
      drawLine(rest, game, main, view, { label: 'not played: ', needNumber: true });
      container.append(rest);
      return;
    }
    node = main;
  }
}

export function drawMoveList(game, view) {
  const list = $('move-list');
  list.replaceChildren();
  if (game.tip === game.root && game.root.children.length) {
    const rest = document.createElement('span');
    rest.className = 'variation analysis';
    drawLine(rest, game, game.root, view, { label: 'not played: ', needNumber: true });
    list.append(rest);
  } else {
    drawLine(list, game, game.root, view, { label: '', needNumber: true });
  }
  // Only the list scrolls to its current move, never the page.
  const current = list.querySelector('.current');
  if (current) {
    const top = current.offsetTop - list.offsetTop;
    if (top < list.scrollTop) list.scrollTop = top;
    else if (top + current.offsetHeight > list.scrollTop + list.clientHeight)
      list.scrollTop = top + current.offsetHeight - list.clientHeight;
  } else {
    list.scrollTop = 0;
  }
}

// Every ply of the main line that has a score: a review's, the engine's for
// its own moves, and the analysed positions. onPick(node) on a click.
export function drawEvaluations(game, view, onPick) {
  const line = gameMainLine(game);
  const points = line.map((n) => (n.eval && n.eval.cp !== null ? n.eval : null));
  const current = line.includes(view) ? view.ply - game.root.ply : null;
  drawEvalGraph($('eval-graph'), points, line.length - 1, current, (ply) => onPick && onPick(line[ply]));
}

export function drawClocks(clock, board, result, now) {
  const top = $('clock-top');
  const bottom = $('clock-bottom');
  if (!clock) {
    top.hidden = bottom.hidden = true;
    return;
  }
  const bottomSide = board.getOrientation() === COLOR.white ? 'w' : 'b';
  const topSide = bottomSide === 'w' ? 'b' : 'w';
  for (const [node, side] of [
    [top, topSide],
    [bottom, bottomSide],
  ]) {
    node.hidden = false;
    node.textContent = `${colourName(side)} ${clockFormat(clockLeft(clock, side, now))}`;
    node.classList.toggle('running', clock.running === side && !result);
    node.classList.toggle('paused', clock.paused === side && !result);
  }
}

export function drawResult(result) {
  const node = $('game-result');
  node.hidden = !result;
  node.textContent = result ? `${result.text} (${result.pgn})` : '';
}

export function setStatus(state, text) {
  const node = $('engine-status');
  node.dataset.state = state;
  node.textContent = text;
}

export function showFault(text, kind) {
  const node = $('fault');
  node.hidden = false;
  node.dataset.kind = kind;
  node.textContent = text;
}

export function hideFault(kind) {
  const node = $('fault');
  if (!kind || node.dataset.kind === kind) node.hidden = true;
}

// Said by a screen reader: a move, the engine's reply, the result.
export function announce(text) {
  const node = $('announce');
  node.textContent = '';
  // A new text node, so that the same words twice are read twice.
  setTimeout(() => (node.textContent = text), 20);
}

const LOG_LINES_SHOWN = 400;
export function logLine(text, direction) {
  const log = $('engine-log');
  const line = document.createElement('div');
  line.className = direction === 'out' ? 'log-out' : 'log-in';
  line.textContent = (direction === 'out' ? '> ' : '') + text;
  log.append(line);
  while (log.childElementCount > LOG_LINES_SHOWN) log.firstElementChild.remove();
  if (log.parentElement.open) log.scrollTop = log.scrollHeight;
}
