// Loading a game from PGN and reviewing it: a pasted text or a file, a list
// to choose among several games, the chosen game's headers, and a review of
// every position of its main line with the engine, its marks listed (the
// graph's text alternative) and announced, and the annotated PGN.
import { gameHeader, gameMainLine, moveNumberOf, nodeUciMoves } from './model/game_tree.js';
import { pgnGameList, pgnRead, pgnWrite, PgnError } from './model/pgn.js';
import { MARKS, positionEval, reviewJudge, reviewPositions, reviewProgress } from './model/review.js';

const $ = (id) => document.getElementById(id);

// page: {engine, game(), loadGame(game), showNode(node), stopEngine(), render(), save(), announce(text)}
export function createReviewPanel(page) {
  let games = [];
  let running = null; // {cancelled} while a review runs

  function showError(text) {
    const box = $('pgn-error');
    box.hidden = !text;
    box.textContent = text || '';
  }

  function choose(index) {
    const game = games[index];
    if (!game) return;
    page.loadGame(game);
    drawHeaders(game);
    drawMarks();
  }

  function load(text) {
    showError(null);
    let read;
    try {
      read = pgnRead(text);
    } catch (error) {
      if (error instanceof PgnError) {
        showError(`This PGN cannot be read: ${error.reason} (line ${error.line}).`);
        return;
      }
      throw error;
    }
    if (!read.length) {
      showError('This text has no game in it.');
      return;
    }
    games = read;
    const list = $('pgn-games');
    list.replaceChildren();
    for (const entry of pgnGameList(read)) {
      const option = document.createElement('option');
      option.value = String(entry.index);
      option.textContent = `${entry.index + 1}. ${entry.white} – ${entry.black}, ${entry.result}, ${entry.date}`;
      list.append(option);
    }
    $('pgn-games-row').hidden = read.length < 2;
    page.announce(read.length > 1 ? `${read.length} games read: choose one from the list.` : 'The game is loaded.');
    choose(0);
  }

  function drawHeaders(game) {
    const list = $('pgn-headers');
    list.replaceChildren();
    for (const [name, value] of game.headers) {
      if (name === 'FEN' || name === 'SetUp') continue;
      list.append(Object.assign(document.createElement('dt'), { textContent: name }));
      list.append(Object.assign(document.createElement('dd'), { textContent: value }));
    }
    list.hidden = !list.children.length;
  }

  function markText(game, node) {
    const mark = MARKS.find((m) => m.nag === node.review.nag);
    const number = moveNumberOf(game, node);
    const move = `${number}${node.move.color === 'w' ? '.' : '…'} ${node.move.san}${mark.symbol}`;
    return `${move} ${mark.name}: better ${node.review.better} (${node.review.betterLine})`;
  }

  // The marked moves of the main line, each a button to its position.
  function drawMarks() {
    const game = page.game();
    const list = $('review-marks');
    list.replaceChildren();
    const marked = gameMainLine(game).filter((node) => node.review && node.review.nag);
    for (const node of marked) {
      const item = document.createElement('li');
      const button = Object.assign(document.createElement('button'), {
        type: 'button',
        className: 'review-mark',
        textContent: markText(game, node),
      });
      button.dataset.mark = String(node.review.nag);
      button.onclick = () => page.showNode(node);
      item.append(button);
      list.append(item);
    }
    const { done, total } = reviewProgress(game);
    $('review-summary').textContent =
      done === 0
        ? 'Not reviewed.'
        : `${done} of ${total} positions scored; ${marked.length} move${marked.length === 1 ? '' : 's'} marked.`;
  }

  function limits() {
    const [kind, value] = $('review-limit').value.split(':');
    return { [kind]: Number(value) };
  }

  async function review() {
    if (running || !page.engine.ready) return;
    const run = { cancelled: false };
    running = run;
    page.stopEngine();
    const game = page.game();
    const positions = reviewPositions(game).filter(({ node }) => !(node.eval && node.eval.review));
    const progress = $('review-progress');
    progress.hidden = false;
    progress.max = positions.length;
    progress.value = 0;
    $('review').disabled = true;
    $('review-cancel').disabled = false;
    page.announce('Review started.');
    try {
      for (const { node, fen, terminal } of positions) {
        // Another game loaded or begun meanwhile ends this review.
        if (run.cancelled || page.game() !== game) break;
        let record = terminal;
        if (!record) {
          const answer = await page.engine.search({ fen: game.startFen, moves: nodeUciMoves(node), limits: limits() });
          if (run.cancelled || page.game() !== game || !answer || answer.cp === null) break;
          record = positionEval(fen, { cp: answer.cp, depth: answer.depth, pv: answer.pv });
        }
        node.eval = { ...record, review: true };
        progress.value += 1;
        reviewJudge(game);
        drawMarks();
        page.render();
        page.save();
      }
    } finally {
      if (running === run) running = null;
    }
    if (!running) {
      progress.hidden = true;
      $('review').disabled = false;
      $('review-cancel').disabled = true;
    }
    const marked = reviewJudge(game);
    page.render();
    page.save();
    drawMarks();
    const summary = marked.length ? `: ${marked.map((node) => markText(game, node)).join('; ')}` : '; no move marked';
    page.announce(`${run.cancelled ? 'Review cancelled' : 'Review done'}${summary}.`);
  }

  // The review ends at once for the page: the engine may move again.
  function cancel() {
    if (!running) return;
    running.cancelled = true;
    running = null;
    page.engine.stop();
  }

  function exportPgn() {
    const game = page.game();
    const text = pgnWrite(game, { evals: true });
    $('review-pgn').value = text;
    $('review-pgn').hidden = false;
    const white = gameHeader(game, 'White') || 'White';
    const black = gameHeader(game, 'Black') || 'Black';
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([text], { type: 'application/x-chess-pgn' }));
    link.download = `${white}-${black}-review.pgn`.replace(/[^\w.-]+/g, '_');
    document.body.append(link);
    link.click();
    link.remove();
  }

  $('pgn-load').onclick = () => load($('pgn-input').value);
  $('pgn-file').onchange = async () => {
    const file = $('pgn-file').files[0];
    if (!file) return;
    const text = await file.text();
    $('pgn-input').value = text;
    load(text);
  };
  $('pgn-games').onchange = () => choose(Number($('pgn-games').value));
  $('review').onclick = review;
  $('review-cancel').onclick = cancel;
  $('review-export').onclick = exportPgn;

  return {
    drawMarks,
    busy: () => running !== null,
    cancel,
    // The words for a move whose position is shown: its mark and the better move.
    describe(node) {
      const game = page.game();
      return node && node.review && node.review.nag ? markText(game, node) : null;
    },
  };
}
