// The page: a game against Talvik (or between two people, or Talvik against
// itself) on a board that takes moves by dragging or clicking, the engine's
// thinking as it comes, analysis of any position of the game, an evaluation
// graph, the game's end, its PGN, and every fault said on the page.
import { Chess, DEFAULT_POSITION, validateFen } from './lib/chess.js/chess.js';
import { Chessboard, COLOR, INPUT_EVENT_TYPE } from './lib/cm-chessboard/src/Chessboard.js';
import { Markers, MARKER_TYPE } from './lib/cm-chessboard/src/extensions/markers/Markers.js';
import {
  PromotionDialog,
  PROMOTION_DIALOG_RESULT_TYPE,
} from './lib/cm-chessboard/src/extensions/promotion-dialog/PromotionDialog.js';
import { drawEvalGraph } from './eval_graph.js';
import { formatCount, formatPawns, pvToSan, uciToMove, whitePawns } from './uci_info.js';
import { EngineExited, UciSession } from './uci_session.js';

const $ = (id) => document.getElementById(id);

// Everything the page shows comes from here.
const game = {
  startFen: DEFAULT_POSITION,
  chess: new Chess(),
  fens: [DEFAULT_POSITION], // fens[i]: the position after i plies
  scores: [], // scores[i]: the engine's score for ply i + 1, White's side, in pawns
  view: 0, // the ply shown
  result: null, // {text, pgn} once the game has ended
  analysing: false,
  searchGeneration: 0, // a search's answer counts only while this is unchanged
  clock: null, // {w, b, increment, running, since} in milliseconds
};

const engineState = { ready: false, uciokMs: null, restarts: 0, log: [] };
const LOG_LINES_SHOWN = 400;

// ---------- helpers on the game ----------

function latest() {
  return game.fens.length - 1;
}

function history() {
  return game.chess.history({ verbose: true });
}

function uciOf(move) {
  return move.from + move.to + (move.promotion || '');
}

function turnAt(ply) {
  return game.fens[ply].split(' ')[1];
}

function engineSide() {
  return $('engine-side').value;
}

function engineMoves(turn) {
  const side = engineSide();
  return side === 'both' || side === turn;
}

function chessAt(ply) {
  return new Chess(game.fens[ply]);
}

// ---------- the end of the game ----------

function colourName(turn) {
  return turn === 'w' ? 'White' : 'Black';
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
  const pieces = game.chess
    .board()
    .flat()
    .filter((p) => p && p.color === winner);
  if (pieces.length === 1)
    return { text: `${colourName(loser)}'s flag fell: a draw (${colourName(winner)} has only a king)`, pgn: '1/2-1/2' };
  return { text: `${colourName(loser)}'s flag fell: ${colourName(winner)} wins`, pgn: winner === 'w' ? '1-0' : '0-1' };
}

// ---------- the clock ----------

function newClock() {
  if ($('time-mode').value !== 'clock') return null;
  const base = Math.max(0.05, Number($('clock-minutes').value) || 5) * 60000;
  const increment = Math.max(0, Number($('clock-increment').value) || 0) * 1000;
  return { w: base, b: base, increment, running: null, since: 0 };
}

function clockLeft(side) {
  const clock = game.clock;
  const spent = clock.running === side ? performance.now() - clock.since : 0;
  return clock[side] - spent;
}

// The side that has just moved stops its clock and gets the increment; the
// clock runs from the first move on.
function clockAfterMove(mover) {
  const clock = game.clock;
  if (!clock) return;
  const now = performance.now();
  if (clock.running === mover) clock[mover] -= now - clock.since;
  if (clock.running !== null) clock[mover] += clock.increment;
  clock.running = mover === 'w' ? 'b' : 'w';
  clock.since = now;
}

function formatClock(ms) {
  const tenths = Math.max(0, Math.floor(ms / 100));
  const minutes = Math.floor(tenths / 600);
  const seconds = Math.floor(tenths / 10) % 60;
  const text = `${minutes}:${String(seconds).padStart(2, '0')}`;
  return ms < 10000 ? `${text}.${tenths % 10}` : text;
}

function showClocks() {
  const top = $('clock-top');
  const bottom = $('clock-bottom');
  if (!game.clock) {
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
    node.textContent = `${colourName(side)} ${formatClock(clockLeft(side))}`;
    node.classList.toggle('running', game.clock.running === side && !game.result);
  }
}

function tickClock() {
  const clock = game.clock;
  if (!clock || clock.running === null || game.result) return;
  if (clockLeft(clock.running) <= 0) {
    clock[clock.running] = 0;
    const loser = clock.running;
    clock.running = null;
    endGame(flagResult(loser));
  }
  showClocks();
}

// ---------- the engine ----------

const session = new UciSession({
  onLine: (text, direction) => logLine(text, direction),
  onExit: (reason) => engineExited(reason),
  onReady: (uciokMs) => {
    engineState.ready = true;
    engineState.uciokMs = uciokMs;
    setEngineStatus('ready', `Engine ready (uciok after ${Math.round(uciokMs)} ms)`);
    if (engineState.restarts > 0)
      showFault(`The engine's runtime had ended (${engineState.lastExit}); a fresh engine has started.`, 'notice');
    resume();
  },
});

function setEngineStatus(state, text) {
  const node = $('engine-status');
  node.dataset.state = state;
  node.textContent = text;
}

function logLine(text, direction) {
  engineState.log.push({ text, direction, t: performance.now() });
  const log = $('engine-log');
  const line = document.createElement('div');
  line.className = direction === 'out' ? 'log-out' : 'log-in';
  line.textContent = (direction === 'out' ? '> ' : '') + text;
  log.append(line);
  while (log.childElementCount > LOG_LINES_SHOWN) log.firstElementChild.remove();
  if (log.parentElement.open) log.scrollTop = log.scrollHeight;
}

function engineExited(reason) {
  const wasReady = engineState.ready;
  engineState.ready = false;
  engineState.lastExit = reason;
  game.searchGeneration += 1;
  game.analysing = false;
  // An engine that ends before it has answered would only end again.
  if (!wasReady) {
    setEngineStatus('failed', 'No engine');
    showFault(`The engine could not start (${reason}). The board still works for two players.`, 'error');
    render();
    return;
  }
  engineState.restarts += 1;
  showFault(`The engine's runtime has ended (${reason}). A fresh engine is starting…`, 'error');
  setEngineStatus('loading', 'Engine restarting…');
  session.start();
  render();
}

function goCommand() {
  if (game.clock) {
    const c = game.clock;
    const w = Math.max(1, Math.round(clockLeft('w')));
    const b = Math.max(1, Math.round(clockLeft('b')));
    return `wtime ${w} btime ${b} winc ${c.increment} binc ${c.increment}`;
  }
  const seconds = Math.max(0.05, Number($('movetime').value) || 1);
  return `movetime ${Math.round(seconds * 1000)}`;
}

function showThinking(info, fen) {
  const turn = fen.split(' ')[1];
  $('info-depth').textContent = info.depth ?? '–';
  $('info-score').textContent = formatPawns(whitePawns(info, turn));
  $('info-nodes').textContent = info.nodes === null ? '–' : formatCount(info.nodes);
  $('info-speed').textContent = info.nps === null ? '–' : `${formatCount(info.nps)}/s`;
  $('info-pv').textContent = pvToSan(fen, info.pv);
}

function clearThinking() {
  for (const id of ['info-depth', 'info-score', 'info-nodes', 'info-speed']) $(id).textContent = '–';
  $('info-pv').textContent = '';
}

function ignoreExit(error) {
  if (!(error instanceof EngineExited)) throw error;
}

// Asks the engine for its move when it is its turn in the current position.
function maybeEngineMove() {
  if (!engineState.ready || game.result || game.analysing || game.view !== latest()) return;
  const turn = turnAt(latest());
  if (!engineMoves(turn)) return;
  const generation = ++game.searchGeneration;
  const fen = game.fens[latest()];
  setEngineStatus('thinking', 'Engine thinking…');
  session
    .search({ fen: game.startFen, moves: history().map(uciOf), go: goCommand() }, (info) => showThinking(info, fen))
    .then((answer) => {
      if (answer.superseded || generation !== game.searchGeneration) return;
      setEngineStatus('ready', 'Engine ready');
      playEngineMove(answer);
    })
    .catch(ignoreExit);
}

function playEngineMove(answer) {
  const turn = turnAt(latest());
  let move;
  try {
    move = game.chess.move(uciToMove(answer.bestmove));
  } catch {
    showFault(`The engine answered ${answer.bestmove}, which is not a legal move here.`, 'error');
    return;
  }
  const score = answer.info ? whitePawns(answer.info, turn) : null;
  addPly(move, score);
}

function analyse() {
  if (!engineState.ready) return;
  game.analysing = true;
  const generation = ++game.searchGeneration;
  const fen = game.fens[game.view];
  clearThinking();
  setEngineStatus('thinking', 'Analysing…');
  session
    .search({ fen, go: 'infinite' }, (info) => showThinking(info, fen))
    .then((answer) => {
      if (answer.superseded || generation !== game.searchGeneration) return;
      setEngineStatus('ready', 'Engine ready');
    })
    .catch(ignoreExit);
  render();
}

function stopAnalysis() {
  if (!game.analysing) return;
  game.analysing = false;
  session.stop();
  setEngineStatus('ready', 'Engine ready');
  render();
  maybeEngineMove();
}

// Stops whatever the engine does for the game, e.g. before a take-back.
function stopEngine() {
  game.searchGeneration += 1;
  if (session.busy()) session.stop();
  if (engineState.ready) setEngineStatus('ready', 'Engine ready');
}

// After the engine (re)starts or the position changes: analyse it or play.
function resume() {
  if (game.analysing) analyse();
  else maybeEngineMove();
}

// ---------- moves ----------

function addPly(move, score) {
  // A move made on an earlier position starts a new line from there.
  game.fens.push(game.chess.fen());
  game.scores.push(score);
  game.view = latest();
  clockAfterMove(move.color);
  const result = resultOf(game.chess);
  if (result) endGame(result);
  // The engine's next move waits until this one stands on the board.
  const fen = game.fens[latest()];
  render(true).then(() => {
    if (game.fens[latest()] === fen) resume();
  });
}

function truncateTo(ply) {
  while (latest() > ply) {
    game.chess.undo();
    game.fens.pop();
    game.scores.pop();
  }
}

function humanMove(from, to, promotion) {
  if (game.view !== latest()) truncateTo(game.view);
  game.result = null;
  let move;
  try {
    move = game.chess.move({ from, to, promotion });
  } catch {
    render();
    return;
  }
  addPly(move, null);
}

function endGame(result) {
  game.result = result;
  if (game.clock) game.clock.running = null;
  stopEngine();
  render();
}

function canHumanMove() {
  if (game.result && game.view === latest()) return false;
  if (game.analysing) return true;
  return game.view === latest() && !engineMoves(turnAt(latest()));
}

function legalFrom(square) {
  return chessAt(game.view).moves({ square, verbose: true });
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
        const color = moves[0].color === 'w' ? COLOR.white : COLOR.black;
        board.showPromotionDialog(event.squareTo, color, (choice) => {
          if (choice.type === PROMOTION_DIALOG_RESULT_TYPE.pieceSelected) {
            humanMove(event.squareFrom, event.squareTo, choice.piece.charAt(1));
          } else {
            render();
          }
        });
        return true;
      }
      // Let the board finish its own move first; the position then follows the game.
      setTimeout(() => humanMove(event.squareFrom, event.squareTo, undefined));
      return true;
    }
    case INPUT_EVENT_TYPE.moveInputCanceled:
      board.removeLegalMovesMarkers();
      return true;
    default:
      return true;
  }
}

// ---------- what is shown ----------

let shownFen = null;

// Resolves once the board's pieces stand where the shown position has them.
function render(animated = false) {
  const fen = game.fens[game.view];
  let shown = Promise.resolve();
  if (fen !== shownFen) {
    shownFen = fen;
    shown = board.setPosition(fen, animated).then(() => {
      document.dispatchEvent(new CustomEvent('talvik-board-shown', { detail: { fen } }));
    });
  }
  board.removeMarkers(MARKER_TYPE.square);
  if (game.view > 0) {
    const move = history()[game.view - 1];
    board.addMarker(MARKER_TYPE.square, move.from);
    board.addMarker(MARKER_TYPE.square, move.to);
  }
  renderMoveList();
  renderPgn();
  drawEvalGraph($('eval-graph'), game.scores, game.view);
  const resultNode = $('game-result');
  resultNode.hidden = !game.result;
  resultNode.textContent = game.result ? `${game.result.text} (${game.result.pgn})` : '';
  $('analyse').disabled = !engineState.ready || game.analysing;
  $('stop').disabled = !game.analysing;
  $('take-back').disabled = latest() === 0;
  $('nav-first').disabled = $('nav-back').disabled = game.view === 0;
  $('nav-forward').disabled = $('nav-last').disabled = game.view === latest();
  showClocks();
  return shown;
}

function renderMoveList() {
  const list = $('move-list');
  list.replaceChildren();
  const moves = history();
  const firstTurn = turnAt(0);
  const firstNumber = Number(game.startFen.split(' ')[5]) || 1;
  let item = null;
  moves.forEach((move, i) => {
    const ply = i + 1;
    if (!item || move.color === 'w') {
      item = document.createElement('li');
      item.value = firstNumber + Math.floor((i + (firstTurn === 'b' ? 1 : 0)) / 2);
      if (move.color === 'b')
        item.append(Object.assign(document.createElement('span'), { textContent: '…', className: 'move-gap' }));
      list.append(item);
    }
    const span = document.createElement('span');
    span.className = 'move' + (ply === game.view ? ' current' : '');
    span.dataset.ply = String(ply);
    span.textContent = move.san;
    item.append(span);
  });
  const current = list.querySelector('.current');
  if (current) current.scrollIntoView({ block: 'nearest' });
}

function pgnText() {
  const chess = new Chess(game.startFen);
  const white = engineMoves('w') ? 'Talvik' : 'Player';
  const black = engineMoves('b') ? 'Talvik' : 'Player';
  const now = new Date();
  const date = `${now.getFullYear()}.${String(now.getMonth() + 1).padStart(2, '0')}.${String(now.getDate()).padStart(2, '0')}`;
  chess.setHeader('Event', 'Game in the browser');
  chess.setHeader('Site', 'Talvik page');
  chess.setHeader('Date', date);
  chess.setHeader('White', white);
  chess.setHeader('Black', black);
  if (game.startFen !== DEFAULT_POSITION) {
    chess.setHeader('SetUp', '1');
    chess.setHeader('FEN', game.startFen);
  }
  for (const move of history()) chess.move(move.san);
  chess.setHeader('Result', game.result ? game.result.pgn : '*');
  return chess.pgn({ maxWidth: 80 });
}

function renderPgn() {
  $('pgn').value = pgnText();
}

function showFault(text, kind) {
  const node = $('fault');
  node.hidden = false;
  node.dataset.kind = kind;
  node.textContent = text;
}

function hideFault() {
  $('fault').hidden = true;
}

// ---------- controls ----------

function newGame(startFen = DEFAULT_POSITION) {
  stopEngine();
  game.analysing = false;
  game.startFen = startFen;
  game.chess = new Chess(startFen);
  game.fens = [startFen];
  game.scores = [];
  game.view = 0;
  game.result = resultOf(game.chess);
  game.clock = newClock();
  session.newGame();
  clearThinking();
  if ($('fault').dataset.kind === 'notice') hideFault();
  const humanColour = engineSide() === 'w' ? COLOR.black : COLOR.white;
  if (board.getOrientation() !== humanColour) board.setOrientation(humanColour);
  render();
  resume();
}

function takeBack() {
  if (latest() === 0) return;
  stopEngine();
  game.analysing = false;
  truncateTo(latest() - 1);
  // Against the engine, back to the person's own turn.
  if (engineSide() === 'w' || engineSide() === 'b') {
    while (latest() > 0 && engineMoves(turnAt(latest()))) truncateTo(latest() - 1);
  }
  game.view = latest();
  game.result = null;
  if (game.clock) game.clock.running = null;
  render();
  if (engineSide() !== 'both') return;
  resume();
}

function showPly(ply) {
  game.view = Math.max(0, Math.min(latest(), ply));
  render();
  if (game.analysing) analyse();
}

function setUpFen() {
  const fen = $('fen').value.trim();
  const check = validateFen(fen);
  const error = $('fen-error');
  if (!check.ok) {
    error.hidden = false;
    error.textContent = check.error;
    return;
  }
  error.hidden = true;
  newGame(new Chess(fen).fen());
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

function wireControls() {
  $('new-game').onclick = () => newGame();
  $('take-back').onclick = takeBack;
  $('flip').onclick = () => {
    Promise.resolve(board.setOrientation(board.getOrientation() === COLOR.white ? COLOR.black : COLOR.white)).then(
      showClocks,
    );
  };
  $('set-fen').onclick = setUpFen;
  $('analyse').onclick = analyse;
  $('stop').onclick = stopAnalysis;
  $('nav-first').onclick = () => showPly(0);
  $('nav-back').onclick = () => showPly(game.view - 1);
  $('nav-forward').onclick = () => showPly(game.view + 1);
  $('nav-last').onclick = () => showPly(latest());
  $('move-list').onclick = (event) => {
    const ply = event.target.dataset?.ply;
    if (ply) showPly(Number(ply));
  };
  $('pgn-copy').onclick = copyPgn;
  $('pgn-download').onclick = downloadPgn;
  $('engine-side').onchange = () => {
    render();
    if (!game.analysing) {
      stopEngine();
      maybeEngineMove();
    }
  };
  $('time-mode').onchange = () => {
    const clock = $('time-mode').value === 'clock';
    $('clock-settings').hidden = !clock;
    $('movetime-settings').hidden = clock;
  };
  $('book').onchange = () => session.setOption('OwnBook', $('book').checked ? 'true' : 'false');
  $('console-form').onsubmit = (event) => {
    event.preventDefault();
    const input = $('console-input');
    const text = input.value.trim();
    if (!text || !engineState.ready) return;
    if (!session.sendRaw(text)) logLine('(refused: a search is running; stop it first)', 'in');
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
    if (event.key === 'ArrowLeft') showPly(game.view - 1);
    else if (event.key === 'ArrowRight') showPly(game.view + 1);
  });
}

// ---------- start ----------

const board = new Chessboard($('board'), {
  position: DEFAULT_POSITION,
  assetsUrl: 'lib/cm-chessboard/assets/',
  style: { pieces: { file: 'pieces/standard.svg' }, animationDuration: 150 },
  extensions: [{ class: Markers, props: { autoMarkers: MARKER_TYPE.frame } }, { class: PromotionDialog }],
});
board.enableMoveInput(onMoveInput);
shownFen = DEFAULT_POSITION;
wireControls();
game.clock = newClock();
render();
setInterval(tickClock, 100);

// What the tests and a curious person may look at from the console.
window.talvik = { game, engineState, session, board, pgnText };

if (!self.crossOriginIsolated) {
  setEngineStatus('failed', 'No engine');
  showFault(
    'The engine cannot start: this page is not cross-origin isolated, so the browser gives it no ' +
      'SharedArrayBuffer. Its server must send two headers with it: ' +
      '"Cross-Origin-Opener-Policy: same-origin" and "Cross-Origin-Embedder-Policy: require-corp". ' +
      'The board still works for two players.',
    'error',
  );
} else if (typeof WebAssembly !== 'object') {
  setEngineStatus('failed', 'No engine');
  showFault('The engine cannot start: this browser has no WebAssembly.', 'error');
} else {
  session.start();
}
