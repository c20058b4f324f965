// The page: a game against Talvik (or between two people, or Talvik against
// itself) on a board that takes moves by dragging, clicking or typing, the
// engine's thinking as it comes, analysis of any position that never costs
// the game, variations, an evaluation graph, the game's end, its PGN, a game
// that survives a reload, and every fault said on the page.
//
// The model (model/) holds the game; view.js draws it; engine_controller.js
// runs the engine. This file holds the page's state and wires them together.
import { INPUT_EVENT_TYPE } from './lib/cm-chessboard/src/Chessboard.js';
import { PROMOTION_DIALOG_RESULT_TYPE } from './lib/cm-chessboard/src/extensions/promotion-dialog/PromotionDialog.js';
import {
  DEFAULT_POSITION,
  gameAddMove,
  gameCreate,
  gameLine,
  gamePlay,
  gameSetHeader,
  gameTakeBack,
  gameFindNode,
  legalMove,
  nodeChess,
  nodeUciMoves,
} from './model/game_tree.js';
import {
  clockAfterMove,
  clockCreate,
  clockFallen,
  clockLeft,
  clockPause,
  clockResume,
  clockSnapshot,
  clockStop,
} from './model/clock.js';
import { checkPosition } from './model/position_check.js';
import { pgnWrite } from './model/pgn.js';
import { whiteCp } from './model/score.js';
import { gameRecord, stateRead, stateWrite } from './model/stored_state.js';
import { levelLimits, levelOf, levelRandomMove } from './model/levels.js';
import { EngineController } from './engine_controller.js';
import { isolatePage } from './isolation.js';
import { createSettingsPanel } from './settings_panel.js';
import { createReviewPanel } from './review_panel.js';
import * as view from './view.js';

const { $, colourName } = view;
const STORAGE_KEY = 'talvik-page';

const state = {
  game: gameCreate(),
  view: null, // the node shown
  result: null, // {text, pgn} once the game has ended
  analysing: false,
  search: 0, // an engine answer counts only while this is unchanged
  figures: null, // {node, ...} of the search shown
  clock: null,
};
state.view = state.game.root;
const engineLog = [];

// ---------- helpers on the game ----------

const turnOf = (node) => node.fen.split(' ')[1];
const engineSide = () => $('engine-side').value;
function engineMoves(turn) {
  const side = engineSide();
  return side === 'both' || side === turn;
}

function resultOf(chess) {
  const mover = colourName(chess.turn() === 'w' ? 'b' : 'w');
  if (chess.isCheckmate()) return { text: `Checkmate: ${mover} wins`, pgn: chess.turn() === 'w' ? '0-1' : '1-0' };
  if (chess.isStalemate()) return { text: 'Stalemate: a draw', pgn: '1/2-1/2' };
  if (chess.isInsufficientMaterial()) return { text: 'Draw: insufficient material', pgn: '1/2-1/2' };
  if (chess.isThreefoldRepetition()) return { text: 'Draw by threefold repetition', pgn: '1/2-1/2' };
  if (chess.isDrawByFiftyMoves()) return { text: 'Draw by the fifty-move rule', pgn: '1/2-1/2' };
  return null;
}

// A side whose flag falls loses, unless the other side has only its king.
function flagResult(loser) {
  const winner = loser === 'w' ? 'b' : 'w';
  const placement = state.game.tip.fen.split(' ')[0];
  const pieces = [...placement].filter(
    (c) => /[a-z]/i.test(c) && (winner === 'w' ? c === c.toUpperCase() : c === c.toLowerCase()),
  );
  if (pieces.length === 1) {
    return { text: `${colourName(loser)}'s flag fell: a draw (${colourName(winner)} has only a king)`, pgn: '1/2-1/2' };
  }
  return { text: `${colourName(loser)}'s flag fell: ${colourName(winner)} wins`, pgn: winner === 'w' ? '1-0' : '0-1' };
}

function newClock() {
  if ($('time-mode').value !== 'clock') return null;
  const base = Math.max(0.05, Number($('clock-minutes').value) || 5) * 60000;
  const increment = Math.max(0, Number($('clock-increment').value) || 0) * 1000;
  return clockCreate(base, increment);
}

// ---------- the engine ----------

const engine = new EngineController({
  onLine: (text, direction) => {
    engineLog.push({ text, direction });
    view.logLine(text, direction);
  },
  onReady: ({ uciokMs, restarted, options }) => {
    view.setStatus('ready', `Engine ready (uciok after ${Math.round(uciokMs)} ms)`);
    settingsPanel.show(options);
    if (restarted) view.showFault(`${engineEndText}; a fresh engine has started.`, 'notice');
    else view.hideFault('slow');
    render();
    resume();
  },
  onExit: ({ reason, lastMessage, willRestart }) => {
    state.search += 1;
    engineEndText = lastMessage
      ? `The engine stopped: "${lastMessage}" (${reason})`
      : `The engine's runtime ended (${reason})`;
    if (!willRestart) {
      view.setStatus('failed', 'No engine');
      view.showFault(
        `The engine could not start (${lastMessage ? `"${lastMessage}", ` : ''}${reason}). The board still works for two players.`,
        'error',
      );
    } else {
      view.showFault(`${engineEndText}. A fresh engine is starting…`, 'error');
      view.setStatus('loading', 'Engine restarting…');
    }
    render();
  },
  onSlowStart: () => {
    view.showFault(
      'The engine is not ready after 20 s. Check that the browser is a recent Chromium, Firefox or Safari with ' +
        'WebAssembly threads, that the page came over https or from localhost, and the browser console for a file ' +
        'that failed to load. The board works for two players meanwhile.',
      'slow',
    );
  },
});
let engineEndText = '';

function goLimits() {
  const clock = state.clock;
  if (clock) {
    const now = performance.now();
    const w = Math.max(1, Math.round(clockLeft(clock, 'w', now)));
    const b = Math.max(1, Math.round(clockLeft(clock, 'b', now)));
    return { wtime: w, btime: b, winc: clock.increment, binc: clock.increment };
  }
  const seconds = Math.max(0.05, Number($('movetime').value) || 1);
  return { movetime: Math.round(seconds * 1000) };
}

// A new search: the old figures go, the new ones are shown as they come.
function startSearch(node, limits, onAnswer) {
  const generation = ++state.search;
  state.figures = { node, depth: null, cp: null, nodes: null, nps: null, pv: [] };
  view.drawThinking(null, node.fen);
  view.drawArrow(board, null);
  engine
    .search({ fen: state.game.startFen, moves: nodeUciMoves(node), limits }, (figures) => {
      if (generation !== state.search) return;
      state.figures = { node, ...figures };
      view.drawThinking(figures, node.fen);
      view.drawArrow(board, state.view === node ? figures.pv[0] : null);
    })
    .then((answer) => {
      if (generation !== state.search || !answer) return;
      onAnswer(answer);
    });
}

// Asks the engine for its move when it is its turn at the game's position.
function maybeEngineMove() {
  if (!engine.ready || state.result || state.analysing || review.busy()) return;
  const tip = state.game.tip;
  if (!engineMoves(turnOf(tip))) return;
  const level = levelOf(Number($('level').value));
  // A level's random move in place of the engine's: played at once.
  const random = levelRandomMove(level, legalFromNode(tip));
  if (random) {
    const node = gamePlay(state.game, random.from + random.to + (random.promotion || ''));
    afterGameMove(node, 'Talvik plays', true);
    return;
  }
  view.setStatus('thinking', 'Engine thinking…');
  startSearch(tip, levelLimits(level, goLimits()), (answer) => {
    view.setStatus('ready', 'Engine ready');
    if (state.game.tip !== tip) return;
    if (!answer.move) {
      view.showFault('The engine gave no move in this position.', 'error');
      return;
    }
    const node = gamePlay(state.game, answer.move);
    if (!node) {
      view.showFault(`The engine answered ${answer.move}, which is not a legal move here.`, 'error');
      return;
    }
    if (answer.cp !== null) node.eval = { cp: whiteCp(answer.cp, turnOf(tip)), depth: answer.depth };
    afterGameMove(node, 'Talvik plays', true);
  });
}

function analyse() {
  if (!engine.ready || review.busy()) return;
  if (!state.analysing) {
    state.analysing = true;
    if (state.clock) clockPause(state.clock, performance.now());
  }
  view.setStatus('thinking', 'Analysing…');
  const node = state.view;
  startSearch(node, { infinite: true }, (answer) => {
    if (answer.cp !== null) node.eval = { cp: whiteCp(answer.cp, turnOf(node)), depth: answer.depth };
    view.setStatus('ready', 'Engine ready');
    save();
  });
  render();
}

// Back to the game where it stands: its clock runs again and the engine
// searches afresh when it is its move.
function stopAnalysis() {
  if (!state.analysing) return;
  state.analysing = false;
  state.search += 1;
  engine.stop();
  // The last figures stay, for the position they belong to.
  if (state.clock && !state.result) clockResume(state.clock, performance.now());
  state.view = state.game.tip;
  view.setStatus('ready', 'Engine ready');
  render();
  save();
  maybeEngineMove();
}

// Stops whatever the engine does for the game, e.g. before a take-back.
function stopEngine() {
  state.search += 1;
  if (engine.busy()) engine.stop();
  if (engine.ready) view.setStatus('ready', 'Engine ready');
}

function resume() {
  if (state.analysing) analyse();
  else maybeEngineMove();
}

// ---------- moves ----------

function canHumanMove() {
  if (state.analysing || state.view !== state.game.tip || state.result) return true;
  return !engineMoves(turnOf(state.game.tip));
}

// A move of the game itself, at its position: the clocks, the end, the reply.
function afterGameMove(node, who, animated) {
  const game = state.game;
  const wasShown = state.view === node.parent;
  if (state.clock) clockAfterMove(state.clock, node.move.color, performance.now());
  if (wasShown) state.view = node;
  const result = resultOf(nodeChess(game, node));
  view.announce(`${who} ${node.move.san}.${result ? ` ${result.text}.` : ''}`);
  if (result) endGame(result);
  render(animated);
  save();
  // The reply does not wait for the board's animation: a hidden tab plays on.
  resume();
}

// A move made on the board or typed: a game move at the game's position when
// it is the person's turn, else a line of its own from the position shown.
// A move made on the board stands there already: it is not animated again.
function humanMove(input, animated = false) {
  const game = state.game;
  if (!canHumanMove()) return false;
  if (!state.analysing && !state.result && state.view === game.tip) {
    const node = gamePlay(game, input);
    if (!node) return false;
    view.hideFault('notice');
    afterGameMove(node, engineSide() === 'none' ? `${colourName(node.move.color)} plays` : 'You play', animated);
    return true;
  }
  const node = gameAddMove(game, state.view, input);
  if (!node) return false;
  state.view = node;
  view.announce(`${node.move.san}, a variation.`);
  render(animated);
  save();
  if (state.analysing) analyse();
  return true;
}

function endGame(result) {
  state.result = result;
  state.game.result = result.pgn;
  state.game.resultText = result.text;
  if (state.clock) clockStop(state.clock, performance.now());
  stopEngine();
  render();
  save();
}

function legalFromNode(node) {
  return nodeChess(state.game, node).moves({ verbose: true });
}

function legalFrom(square) {
  return nodeChess(state.game, state.view).moves({ square, verbose: true }).filter(Boolean);
}

function onMoveInput(event) {
  switch (event.type) {
    case INPUT_EVENT_TYPE.moveInputStarted: {
      if (!canHumanMove()) return false;
      const moves = legalFrom(event.squareFrom);
      if (moves.length === 0) return false;
      board.addLegalMovesMarkers(moves);
      return true;
    }
    case INPUT_EVENT_TYPE.validateMoveInput: {
      board.removeLegalMovesMarkers();
      const moves = legalFrom(event.squareFrom).filter((m) => m.to === event.squareTo);
      if (moves.length === 0) return false;
      if (moves[0].promotion) {
        const color = moves[0].color === 'w' ? view.COLOR.white : view.COLOR.black;
        board.showPromotionDialog(event.squareTo, color, (choice) => {
          if (
            choice.type !== PROMOTION_DIALOG_RESULT_TYPE.pieceSelected ||
            !humanMove({ from: event.squareFrom, to: event.squareTo, promotion: choice.piece.charAt(1) })
          )
            render();
        });
        return true;
      }
      // The game takes the move and the board is set from it at once. Were the
      // board to make the move itself, it would wait behind any animation
      // still running and ignore the next drag or click until then.
      if (!humanMove({ from: event.squareFrom, to: event.squareTo })) render();
      return false;
    }
    case INPUT_EVENT_TYPE.moveInputCanceled:
      board.removeLegalMovesMarkers();
      return true;
    default:
      return true;
  }
}

// ---------- what is shown ----------

function pgnText() {
  const game = state.game;
  const now = new Date();
  const date = `${now.getFullYear()}.${String(now.getMonth() + 1).padStart(2, '0')}.${String(now.getDate()).padStart(2, '0')}`;
  // A game read from PGN keeps its own headers.
  for (const [name, value] of game.fromPgn
    ? []
    : [
        ['Event', 'Game in the browser'],
        ['Site', 'Talvik page'],
        ['White', engineMoves('w') ? 'Talvik' : 'Player'],
        ['Black', engineMoves('b') ? 'Talvik' : 'Player'],
      ]) {
    gameSetHeader(game, name, value);
  }
  if (!game.headers.some(([name]) => name === 'Date')) gameSetHeader(game, 'Date', date);
  game.result = state.result ? state.result.pgn : null;
  return pgnWrite(game, { stopAt: game.tip }).trimEnd();
}

function render(animated = false) {
  const game = state.game;
  view.drawBoard(board, state.view, animated);
  const figures = state.figures;
  view.drawArrow(
    board,
    figures && figures.node === state.view && (state.analysing || engine.busy()) ? figures.pv[0] : null,
  );
  view.drawMoveList(game, state.view);
  view.drawEvaluations(game, state.view, showNode);
  const note = review.describe(state.view);
  $('review-note').hidden = !note;
  $('review-note').textContent = note || '';
  $('pgn').value = pgnText();
  view.drawResult(state.result);
  $('analyse').disabled = !engine.ready || state.analysing;
  $('stop').disabled = !state.analysing;
  $('take-back').disabled = game.tip === game.root;
  $('nav-first').disabled = $('nav-back').disabled = state.view.parent === null;
  $('nav-forward').disabled = $('nav-last').disabled = state.view.children.length === 0;
  view.drawClocks(state.clock, board, state.result, performance.now());
}

// ---------- the engine's settings ----------

const settingsPanel = createSettingsPanel({
  engine,
  box: $('engine-options'),
  note: $('hash-note'),
  onChange: () => save(),
});

// ---------- kept across a reload ----------

const SETTINGS = ['engine-side', 'time-mode', 'movetime', 'clock-minutes', 'clock-increment', 'level'];

function settingsRecord() {
  const settings = {};
  for (const id of SETTINGS) settings[id] = $(id).value;
  settings.book = $('book').checked;
  settings.engine = settingsPanel.record();
  settings.orientation = board.getOrientation();
  return settings;
}

function save() {
  try {
    const record = gameRecord(state.game, {
      engineSide: engineSide(),
      clock: state.clock ? clockSnapshot(state.clock, performance.now()) : null,
      outcome: state.result,
      fromPgn: state.game.fromPgn === true,
    });
    localStorage.setItem(STORAGE_KEY, stateWrite({ games: [record], settings: settingsRecord() }));
  } catch {
    // Storage full or refused (a private window): the page plays on without it.
  }
}

// The stored game and settings, or a word on why they were dropped.
function restore() {
  let text = null;
  try {
    text = localStorage.getItem(STORAGE_KEY);
  } catch {
    return;
  }
  if (text === null) return;
  const read = stateRead(text);
  if (!read.ok) {
    localStorage.removeItem(STORAGE_KEY);
    view.showFault(`A new game has started: ${read.error}.`, 'notice');
    return;
  }
  const settings = read.settings;
  for (const id of SETTINGS) if (typeof settings[id] === 'string') $(id).value = settings[id];
  $('book').checked = settings.book === true;
  settingsPanel.restore(settings.engine);
  showTimeSettings();
  if (settings.orientation === 'b' || settings.orientation === 'w') board.setOrientation(settings.orientation);
  const stored = read.games[read.current];
  if (!stored) return;
  state.game = stored.game;
  state.game.fromPgn = stored.record.fromPgn === true;
  state.view = stored.game.tip;
  const clock = stored.record.clock;
  if (clock && typeof clock.w === 'number' && typeof clock.b === 'number') {
    state.clock = {
      ...clockCreate(clock.w, clock.increment || 0),
      w: clock.w,
      b: clock.b,
      paused: clock.paused || null,
    };
  } else {
    state.clock = null;
  }
  const outcome = stored.record.outcome;
  state.result = outcome && typeof outcome.text === 'string' ? { text: outcome.text, pgn: outcome.pgn } : null;
}

// ---------- controls ----------

function newGame(startFen = DEFAULT_POSITION) {
  review.cancel();
  stopEngine();
  state.analysing = false;
  state.game = gameCreate(startFen);
  state.view = state.game.root;
  state.result = resultOf(nodeChess(state.game, state.game.root));
  state.clock = newClock();
  state.figures = null;
  engine.newGame();
  view.drawThinking(null, startFen);
  view.hideFault('notice');
  const humanColour = engineSide() === 'w' ? view.COLOR.black : view.COLOR.white;
  if (board.getOrientation() !== humanColour) board.setOrientation(humanColour);
  view.drawEvalBarOrientation(board);
  render();
  save();
  resume();
}

function takeBack() {
  const game = state.game;
  if (game.tip === game.root) return;
  stopEngine();
  state.analysing = false;
  gameTakeBack(game);
  // Against the engine, back to the person's own turn.
  if (engineSide() === 'w' || engineSide() === 'b') {
    while (game.tip !== game.root && engineMoves(turnOf(game.tip))) gameTakeBack(game);
  }
  state.view = game.tip;
  state.result = null;
  game.result = null;
  if (state.clock) clockStop(state.clock, performance.now());
  render();
  save();
  if (engineSide() === 'both') resume();
}

function showNode(node) {
  if (!node || node === state.view) return;
  state.view = node;
  render();
  const note = review.describe(node);
  if (note) view.announce(note);
  if (state.analysing) analyse();
}

function setUpFen() {
  const check = checkPosition($('fen').value);
  const error = $('fen-error');
  if (!check.ok) {
    error.hidden = false;
    error.textContent = check.reason;
    view.announce(check.reason);
    return;
  }
  error.hidden = true;
  newGame(check.fen);
}

function typedMove(event) {
  event.preventDefault();
  const input = $('move-input');
  const text = input.value.trim();
  const error = $('move-error');
  if (!text) return;
  const legal = legalMove(state.view.fen, text);
  let reason = null;
  if (!legal) reason = `${text} is not a legal move here.`;
  else if (!humanMove(legal.move.uci, true)) reason = "It is Talvik's move.";
  error.hidden = reason === null;
  error.textContent = reason || '';
  if (reason) view.announce(reason);
  else input.value = '';
}

function downloadPgn() {
  const blob = new Blob([pgnText() + '\n'], { type: 'application/x-chess-pgn' });
  const url = URL.createObjectURL(blob);
  const link = Object.assign(document.createElement('a'), { href: url, download: 'talvik-game.pgn' });
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 1000);
}

async function copyPgn() {
  const text = pgnText();
  const button = $('pgn-copy');
  try {
    await navigator.clipboard.writeText(text);
    button.textContent = 'Copied';
  } catch {
    const area = $('pgn');
    area.focus();
    area.select();
    button.textContent = document.execCommand('copy') ? 'Copied' : 'Selected: press Ctrl+C';
  }
  setTimeout(() => (button.textContent = 'Copy PGN'), 2000);
}

function showTimeSettings() {
  const clock = $('time-mode').value === 'clock';
  $('clock-settings').hidden = !clock;
  $('movetime-settings').hidden = clock;
}

function wireControls() {
  $('new-game').onclick = () => newGame();
  $('take-back').onclick = takeBack;
  $('flip').onclick = () => {
    Promise.resolve(
      board.setOrientation(board.getOrientation() === view.COLOR.white ? view.COLOR.black : view.COLOR.white),
    ).then(() => {
      view.drawEvalBarOrientation(board);
      render();
      save();
    });
  };
  $('set-fen').onclick = setUpFen;
  $('analyse').onclick = analyse;
  $('stop').onclick = stopAnalysis;
  $('nav-first').onclick = () => showNode(state.game.root);
  $('nav-back').onclick = () => showNode(state.view.parent);
  $('nav-forward').onclick = () => showNode(state.view.children[0]);
  $('nav-last').onclick = () => {
    let node = state.view;
    while (node.children.length) node = node.children[0];
    showNode(node);
  };
  $('move-list').onclick = (event) => {
    const id = event.target.closest('[data-node]')?.dataset.node;
    if (id !== undefined) showNode(gameFindNode(state.game, Number(id)));
  };
  $('move-form').onsubmit = typedMove;
  $('pgn-copy').onclick = copyPgn;
  $('pgn-download').onclick = downloadPgn;
  $('engine-side').onchange = () => {
    render();
    save();
    if (!state.analysing) {
      stopEngine();
      maybeEngineMove();
    }
  };
  $('time-mode').onchange = () => {
    showTimeSettings();
    save();
  };
  for (const id of ['movetime', 'clock-minutes', 'clock-increment', 'level']) $(id).onchange = save;
  $('book').onchange = () => {
    engine.setOption('OwnBook', $('book').checked ? 'true' : 'false');
    save();
  };
  $('console-form').onsubmit = (event) => {
    event.preventDefault();
    const input = $('console-input');
    const text = input.value.trim();
    if (!text || !engine.ready) return;
    if (!engine.sendRaw(text)) view.logLine('(refused: a search is running; stop it first)', 'in');
    input.value = '';
  };
  document.addEventListener('keydown', (event) => {
    const target = event.target;
    if (
      target instanceof HTMLInputElement ||
      target instanceof HTMLTextAreaElement ||
      target instanceof HTMLSelectElement
    )
      return;
    if (event.key === 'ArrowLeft') showNode(state.view.parent);
    else if (event.key === 'ArrowRight') showNode(state.view.children[0]);
  });
}

// ---------- start ----------

// A game read from PGN, to be gone through and reviewed: no side is the
// engine's, and no clock runs.
function loadGame(game) {
  review.cancel();
  stopEngine();
  state.analysing = false;
  game.fromPgn = true;
  state.game = game;
  state.view = game.root;
  state.clock = null;
  state.figures = null;
  const ended = resultOf(nodeChess(game, game.tip));
  state.result =
    ended || (game.result && game.result !== '*' ? { text: `Result ${game.result}`, pgn: game.result } : null);
  $('engine-side').value = 'none';
  engine.newGame();
  view.drawThinking(null, game.root.fen);
  view.hideFault('notice');
  render();
  save();
}

const review = createReviewPanel({
  engine,
  game: () => state.game,
  loadGame,
  showNode,
  stopEngine: () => {
    stopAnalysis();
    stopEngine();
  },
  render: () => render(),
  save: () => save(),
  announce: (text) => view.announce(text),
});

const board = view.createBoard($('board'), DEFAULT_POSITION, onMoveInput);
view.boardShows(DEFAULT_POSITION);
wireControls();
state.clock = newClock();
restore();
review.drawMarks();
if ($('book').checked) engine.setOption('OwnBook', 'true');
view.drawEvalBarOrientation(board);
view.drawThinking(null, state.view.fen);
render();
setInterval(() => {
  const clock = state.clock;
  if (clock && !state.result) {
    const loser = clockFallen(clock, performance.now());
    if (loser) endGame(flagResult(loser));
  }
  view.drawClocks(state.clock, board, state.result, performance.now());
}, 100);

// The one hook for the browser tests, read-only: what the page holds, the
// engine's lines so far, and whether it is ready or searching. Everything
// else a test does, it does through the page's own controls.
window.talvikTest = Object.freeze({
  state() {
    const line = gameLine(state.game);
    const now = performance.now();
    return {
      startFen: state.game.startFen,
      uci: line.slice(1).map((n) => n.move.uci),
      san: line.slice(1).map((n) => n.move.san),
      fens: line.map((n) => n.fen),
      viewFen: state.view.fen,
      viewPly: state.view.ply,
      result: state.result,
      analysing: state.analysing,
      clock: state.clock && {
        w: clockLeft(state.clock, 'w', now),
        b: clockLeft(state.clock, 'b', now),
        running: state.clock.running,
        paused: state.clock.paused,
      },
    };
  },
  log: (from = 0) => engineLog.slice(from),
  engine: () => ({ ready: engine.ready, busy: engine.busy(), restarts: engine.restarts, uciokMs: engine.uciokMs }),
});
document.documentElement.dataset.started = 'yes';

// Leaving the page ends its engine; a page brought back from the browser's
// back-forward cache has none, so it loads afresh (the game is stored).
window.addEventListener('pagehide', () => engine.shutdown());
window.addEventListener('pageshow', (event) => {
  if (event.persisted) location.reload();
});

function notIsolated(why) {
  view.setStatus('failed', 'No engine');
  view.showFault(
    `The engine cannot start: this page is not cross-origin isolated, so the browser gives it no SharedArrayBuffer. ${why} ` +
      'A server can also send the two headers itself: ' +
      '"Cross-Origin-Opener-Policy: same-origin" and "Cross-Origin-Embedder-Policy: require-corp". ' +
      'The board still works for two players.',
    'error',
  );
}

isolatePage({ onReloading: () => view.setStatus('loading', 'Taking the page offline-ready: one reload…') }).then(
  ({ isolated, why }) => {
    if (!isolated) notIsolated(why);
    else if (typeof WebAssembly !== 'object') {
      view.setStatus('failed', 'No engine');
      view.showFault('The engine cannot start: this browser has no WebAssembly.', 'error');
    } else {
      engine.start();
    }
  },
);
