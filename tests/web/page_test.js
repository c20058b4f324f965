'use strict';
// The page in headless Chromium or Firefox ESR, served as `make web-serve` serves it: one
// browser for the whole run, moves made by clicking the board, a game of the
// engine against itself judged by chess.js, analysis, take-back, the PGN,
// node counts against the native engine, and the faults the page must show.
//
//   node page_test.js BUILD_WEB_DIR NATIVE_ENGINE [chromium|firefox]
//
// Chromium is found as $CHROMIUM, or chromium / chromium-browser on PATH;
// Firefox ESR as $FIREFOX or firefox-esr, driven through WebDriver BiDi.

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const puppeteer = require('puppeteer-core');
const { Chess } = require('chess.js');
const { serve } = require('../../web/serve.js');
const { BLACK_QUEEN_UP_FEN, MATE_IN_ONE_FEN } = require('../support/positions.js');

let uci; // the engine module, an ES module

const BUILD = path.resolve(process.argv[2] || path.join(__dirname, '../../build-web'));
const NATIVE = path.resolve(process.argv[3] || path.join(__dirname, '../../build-test/talvik'));
const BROWSER = process.argv[4] || 'chromium';
const FIREFOX = BROWSER === 'firefox';
const SELF_PLAY_PLIES = 150;
const START_PLACEMENT = 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR';

function findBrowser() {
  const own = FIREFOX ? process.env.FIREFOX : process.env.CHROMIUM;
  if (own) return own;
  for (const name of FIREFOX ? ['firefox-esr', 'firefox'] : ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch {
      // not this one
    }
  }
  throw new Error(`no ${BROWSER} on PATH (set ${FIREFOX ? 'FIREFOX' : 'CHROMIUM'} to its path)`);
}

let server;
let plainServer;
let browser;
let page;
let userDataDir;
let downloads; // where the browser saves a download
const faults = []; // console errors and uncaught exceptions, of every page

function watch(p, name) {
  p.on('console', (message) => {
    if (message.type() !== 'error') return;
    const text = `${name}: console error: ${message.text()}`;
    faults.push(text);
  });
  p.on('pageerror', (error) => faults.push(`${name}: uncaught exception: ${error.message}`));
  p.on('requestfailed', (request) => {
    // A download the page starts itself is no fault.
    if (!request.url().startsWith('blob:')) faults.push(`${name}: request failed: ${request.url()}`);
  });
}

// The board's pieces as the DOM shows them, as the placement field of a FEN.
function domPlacement() {
  const letters = {
    wp: 'P',
    wn: 'N',
    wb: 'B',
    wr: 'R',
    wq: 'Q',
    wk: 'K',
    bp: 'p',
    bn: 'n',
    bb: 'b',
    br: 'r',
    bq: 'q',
    bk: 'k',
  };
  const squares = {};
  for (const node of document.querySelectorAll('#board g[data-piece][data-square]')) {
    if (node.getAttribute('visibility') === 'hidden') continue;
    squares[node.dataset.square] = letters[node.dataset.piece];
  }
  const ranks = [];
  for (let rank = 8; rank >= 1; rank--) {
    let text = '';
    let empty = 0;
    for (const file of 'abcdefgh') {
      const piece = squares[file + rank];
      if (piece) {
        if (empty) text += empty;
        text += piece;
        empty = 0;
      } else {
        empty++;
      }
    }
    ranks.push(text + (empty ? empty : ''));
  }
  return ranks.join('/');
}

async function gameState() {
  return page.evaluate(() => {
    return window.talvikTest.state();
  });
}

async function waitForPlacement(placement, timeout = 10000) {
  await page.waitForFunction(`(${domPlacement.toString()})() === ${JSON.stringify(placement)}`, { timeout });
}

async function logMark() {
  return page.evaluate(() => window.talvikTest.log().length);
}

async function logSince(mark) {
  return page.evaluate((from) => window.talvikTest.log(from), mark);
}

async function squareCentre(square) {
  return page.$eval(`#board rect[data-square="${square}"]`, (node) => {
    const r = node.getBoundingClientRect();
    return { x: r.x + r.width / 2, y: r.y + r.height / 2 };
  });
}

async function clickSquare(square) {
  const centre = await squareCentre(square);
  await page.mouse.click(centre.x, centre.y);
}

async function setValue(id, value) {
  await page.$eval(
    `#${id}`,
    (node, v) => {
      node.value = v;
      node.dispatchEvent(new Event('change'));
    },
    value,
  );
}

// A page of its own, in front: a browser may throttle the timers, animation
// frames and workers of a tab in the background.
async function frontPage(context = browser) {
  const p = await context.newPage();
  await p.bringToFront();
  return p;
}

// Closes a page of a test and puts the main page in front again.
async function closePage(p) {
  await p.close();
  await page.bringToFront();
}

// A new game with the engine playing `side` ('w', 'b', 'both', 'none').
async function newGame(side, seconds) {
  await setValue('engine-side', side);
  await setValue('time-mode', 'movetime');
  await setValue('movetime', String(seconds));
  await page.click('#new-game');
  await page.waitForFunction(() => !window.talvikTest.engine().busy && window.talvikTest.engine().ready, {
    timeout: 45000,
  });
}

async function consoleCommand(text) {
  await page.$eval('details.console', (node) => (node.open = true));
  await page.type('#console-input', text);
  await page.keyboard.press('Enter');
}

// depth, score, nodes and pv of each iteration: the speed is the machine's, not the engine's.
function searchFingerprint(infos) {
  return infos
    .filter((info) => info.score !== null)
    .map(({ depth, score, nodes, pv }) => ({ depth, score, nodes, pv }));
}

before(async () => {
  uci = await import('../../js/node.js');
  assert.ok(fs.existsSync(path.join(BUILD, 'index.html')), `no page in ${BUILD}: run make web`);
  server = await serve(BUILD, 0);
  // The same files without the isolation headers, as a plain static host serves them.
  plainServer = await serve(BUILD, 0, '127.0.0.1', { isolation: false });
  userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), `talvik-${BROWSER}-`));
  downloads = fs.mkdtempSync(path.join(os.tmpdir(), 'talvik-downloads-'));
  if (FIREFOX) {
    browser = await puppeteer.launch({
      browser: 'firefox',
      protocol: 'webDriverBiDi',
      executablePath: findBrowser(),
      headless: true,
      userDataDir,
      extraPrefsFirefox: {
        'browser.download.dir': downloads,
        'browser.download.folderList': 2,
        'browser.download.useDownloadDir': true,
        'browser.download.always_ask_before_handling_new_types': false,
        'browser.helperApps.neverAsk.saveToDisk': 'application/x-chess-pgn',
      },
    });
  }
  const args = [
    '--disable-gpu',
    '--disable-quic',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
  ];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  if (!FIREFOX)
    browser = await puppeteer.launch({ executablePath: findBrowser(), headless: 'shell', args, userDataDir });
  page = await browser.newPage();
  await page.setViewport({ width: 1200, height: 860 });
  watch(page, 'page');
});

after(async () => {
  if (browser) await browser.close();
  for (const s of [server, plainServer]) {
    if (!s) continue;
    s.closeAllConnections();
    s.close();
  }
  if (userDataDir) fs.rmSync(userDataDir, { recursive: true, force: true });
  if (downloads) fs.rmSync(downloads, { recursive: true, force: true });
});

test('the page loads cross-origin isolated and the engine answers uci', { timeout: 60000 }, async (t) => {
  const started = Date.now();
  await page.goto(`http://127.0.0.1:${server.address().port}/`);
  await page.waitForFunction(() => window.talvikTest && window.talvikTest.engine().ready, { timeout: 45000 });
  assert.equal(await page.evaluate(() => self.crossOriginIsolated), true);
  assert.equal(await page.$eval('#analyse', (node) => node.disabled), false, 'Analyse is not enabled on ready');
  assert.equal(await page.$eval('#fault', (node) => node.hidden), true);
  const uciok = await page.evaluate(() => window.talvikTest.engine().uciokMs);
  t.diagnostic(
    `uciok ${Math.round(uciok)} ms after the engine's start, page ready ${Date.now() - started} ms after navigation`,
  );
  const version = await browser.version();
  t.diagnostic(`browser ${version}`);
});

// A page whose engine never arrives (its .wasm is held unanswered) is opened
// here and looked at near the end of the run, so that its 20 s cost no time.
let stalled = null;

// Firefox starts no engine in a later tab, on a loaded machine of two cores,
// once a tab has waited for its engine: there the page is opened last.
test(
  'a page whose engine does not come is opened, to be looked at later',
  { timeout: 20000, skip: FIREFOX && 'in Firefox that page is opened and looked at last' },
  async () => {
    await openStalled();
    assert.equal(await stalled.page.evaluate(() => window.talvikTest.engine().ready), false);
  },
);

async function openStalled() {
  const held = [];
  const host = http.createServer((request, response) => {
    if (request.url.endsWith('/talvik.wasm')) {
      held.push(response);
      return;
    }
    const upstream = http.get({ host: '127.0.0.1', port: server.address().port, path: request.url }, (answer) => {
      response.writeHead(answer.statusCode, answer.headers);
      answer.pipe(response);
    });
    upstream.on('error', () => response.destroy());
  });
  await new Promise((resolve) => host.listen(0, '127.0.0.1', resolve));
  const p = await frontPage();
  p.on('pageerror', (error) => faults.push(`page without an engine: uncaught exception: ${error.message}`));
  await p.goto(`http://127.0.0.1:${host.address().port}/`);
  stalled = { host, held, page: p, opened: Date.now(), checked: false };
  await page.bringToFront();
}

async function checkStalled() {
  try {
    await stalled.page.waitForFunction(() => document.getElementById('fault').dataset.kind === 'slow', {
      timeout: Math.max(1000, 30000 - (Date.now() - stalled.opened)),
      polling: 500,
    });
    stalled.waited = Date.now() - stalled.opened;
    assert.ok(stalled.waited >= 20000, `said after ${stalled.waited} ms`);
    assert.match(
      await stalled.page.$eval('#fault', (node) => node.textContent),
      /^The engine is not ready after 20 s\. Check that the browser is .*https or from localhost.*console/,
    );
    assert.equal(await stalled.page.evaluate(() => window.talvikTest.engine().ready), false);
    stalled.checked = true;
  } finally {
    await stalled.page.close();
    for (const response of stalled.held) response.destroy();
    stalled.host.closeAllConnections();
    stalled.host.close();
    await page.bringToFront();
  }
}

test('the licences ship beside the page', async () => {
  const texts = await page.evaluate(async () => {
    const read = async (url) => {
      const response = await fetch(url);
      return { status: response.status, type: response.headers.get('content-type'), text: await response.text() };
    };
    return {
      notices: await read('THIRD-PARTY-NOTICES.txt'),
      own: await read('LICENSE'),
      chess: await read('lib/chess.js/LICENSE'),
      board: await read('lib/cm-chessboard/LICENSE'),
    };
  });
  for (const { status, type } of Object.values(texts)) {
    assert.equal(status, 200);
    assert.match(type, /^text\/plain/);
  }
  assert.match(texts.own.text, /GNU GENERAL PUBLIC LICENSE/);
  assert.match(texts.chess.text, /Redistribution and use in source and binary forms/);
  assert.match(texts.board.text, /Permission is hereby granted, free of charge/);
  for (const name of ['chess.js', 'cm-chessboard', 'GPL-3.0-or-later', 'CC BY-SA 3.0', 'Cburnett', 'Rfc1394', 'shaack'])
    assert.ok(texts.notices.text.includes(name), name);
  assert.ok(
    texts.notices.text.includes(texts.chess.text.trim()) && texts.notices.text.includes(texts.board.text.trim()),
  );
});

test('moves clicked on the board are played and the engine answers with a legal move', { timeout: 30000 }, async () => {
  await newGame('b', 0.2);
  await clickSquare('e2');
  await clickSquare('e4');
  await page.waitForFunction(() => window.talvikTest.state().uci.length === 2, { timeout: 20000 });
  const state = await gameState();
  assert.equal(state.uci[0], 'e2e4');
  const chess = new Chess();
  chess.move('e4');
  assert.doesNotThrow(
    () => chess.move({ from: state.uci[1].slice(0, 2), to: state.uci[1].slice(2, 4), promotion: state.uci[1][4] }),
    `the engine's answer ${state.uci[1]} is not legal`,
  );
  await waitForPlacement(chess.fen().split(' ')[0]);
  // Said to a screen reader too, and every move button has a name.
  const reply = chess.history()[1];
  await page.waitForFunction(
    (san) => document.getElementById('announce').textContent === `Talvik plays ${san}.`,
    { timeout: 5000 },
    reply,
  );
  assert.equal(await page.$eval('#announce', (node) => node.getAttribute('aria-live')), 'polite');
  assert.deepEqual(await page.$$eval('#move-list .move', (nodes) => nodes.map((n) => n.getAttribute('aria-label'))), [
    '1. e4',
    `1… ${reply}`,
  ]);
});

test("the board's coordinates stand out from their squares by 3:1 at least", async () => {
  const ratios = await page.evaluate(() => {
    const luminance = (colour) => {
      const [r, g, b] = colour
        .match(/\d+/g)
        .slice(0, 3)
        .map((c) => {
          const v = Number(c) / 255;
          return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
        });
      return 0.2126 * r + 0.7152 * g + 0.0722 * b;
    };
    const fill = (node) => getComputedStyle(node).fill;
    const square = {
      white: fill(document.querySelector('#board .square.white')),
      black: fill(document.querySelector('#board .square.black')),
    };
    return [...document.querySelectorAll('#board .coordinate')].map((node) => {
      const on = node.classList.contains('white') ? square.white : square.black;
      const [a, b] = [luminance(fill(node)), luminance(on)].sort((x, y) => y - x);
      return (a + 0.05) / (b + 0.05);
    });
  });
  assert.equal(ratios.length, 16);
  for (const ratio of ratios) assert.ok(ratio >= 3, `a coordinate's contrast is ${ratio.toFixed(2)}:1`);
});

test('take-back returns to the position before the move pair', { timeout: 20000 }, async () => {
  await page.click('#take-back');
  await page.waitForFunction(() => window.talvikTest.state().uci.length === 0);
  await waitForPlacement(START_PLACEMENT);
  const state = await gameState();
  assert.equal(state.fens.length, 1);
  assert.equal(state.result, null);
});

test('a move dragged on the board is played too', { timeout: 30000 }, async () => {
  const from = await squareCentre('g1');
  const to = await squareCentre('f3');
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.mouse.move((from.x + to.x) / 2, (from.y + to.y) / 2, { steps: 4 });
  await page.mouse.move(to.x, to.y, { steps: 4 });
  await page.mouse.up();
  await page.waitForFunction(() => window.talvikTest.state().uci.length === 2, { timeout: 20000 });
  assert.equal((await gameState()).uci[0], 'g1f3');
});

test(
  'a game of the engine against itself: every move legal, the board as chess.js has it',
  { timeout: 240000 },
  async (t) => {
    await page.evaluate(`
    window.shownBoards = [];
    document.addEventListener('talvik-board-shown', (event) => {
      window.shownBoards.push({ fen: event.detail.fen, placement: (${domPlacement.toString()})() });
    });
  `);
    await newGame('both', 0.05);
    // Taken as a move has just come to stand on the board.
    await page.waitForFunction(
      () => {
        const game = window.talvikTest.state();
        const last = window.shownBoards[window.shownBoards.length - 1];
        return game.result || (window.shownBoards.length >= 24 && last.fen === game.fens[game.fens.length - 1]);
      },
      { timeout: 60000, polling: 'mutation' },
    );
    await page.screenshot({ path: path.join(BUILD, 'page-mid-game.png') });
    await page.waitForFunction(
      (limit) => window.talvikTest.state().result || window.talvikTest.state().uci.length >= limit,
      { timeout: 200000 },
      SELF_PLAY_PLIES,
    );
    await setValue('engine-side', 'none');
    await page.waitForFunction(() => !window.talvikTest.engine().busy, { timeout: 10000 });
    const state = await gameState();
    assert.ok(state.result || state.uci.length >= SELF_PLAY_PLIES, 'the game stopped before its end');
    const chess = new Chess();
    state.uci.forEach((uci, i) => {
      assert.doesNotThrow(
        () => chess.move({ from: uci.slice(0, 2), to: uci.slice(2, 4), promotion: uci[4] }),
        `ply ${i + 1}: ${uci} is not legal`,
      );
      assert.equal(state.fens[i + 1], chess.fen(), `ply ${i + 1}: the page's position`);
    });
    t.diagnostic(`${state.uci.length} plies, ${state.result ? state.result.text : 'no result yet'}`);
    if (state.result)
      assert.ok(chess.isGameOver(), `the page ended the game (${state.result.text}) but chess.js does not`);
    else assert.ok(!chess.isGameOver(), 'chess.js ends the game but the page does not');
    await waitForPlacement(chess.fen().split(' ')[0]);
    // The engine does not wait for the board: a position that a faster move
    // has replaced before it stood may be skipped, but what stood was right,
    // in the game's order, up to its last position.
    const shown = await page.evaluate(() => window.shownBoards);
    // The last position of the game before may come to stand after the new game has begun.
    while (shown.length && !state.fens.includes(shown[0].fen)) shown.shift();
    let previous = -1;
    for (const seen of shown) {
      const ply = state.fens.indexOf(seen.fen);
      assert.ok(ply >= 0 && ply >= previous, `the board showed ${seen.fen} out of the game's order`);
      assert.equal(seen.placement, seen.fen.split(' ')[0], `the board's pieces for ${seen.fen}`);
      previous = ply;
    }
    assert.equal(shown[shown.length - 1].fen, state.fens[state.fens.length - 1]);
    t.diagnostic(`${shown.length} positions stood on the board`);
    if (state.result) assert.match(await page.$eval('#game-result', (node) => node.textContent), /\S/);
  },
);

test('the PGN shown and downloaded reads back in chess.js to the same moves', { timeout: 20000 }, async () => {
  const state = await gameState();
  const shown = await page.$eval('#pgn', (node) => node.value);
  try {
    if (!FIREFOX) {
      const cdp = await page.createCDPSession();
      await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
    }
    await page.click('#pgn-download');
    const file = path.join(downloads, 'talvik-game.pgn');
    for (let i = 0; i < 100 && !fs.existsSync(file); i++) await new Promise((resolve) => setTimeout(resolve, 50));
    const downloaded = fs.readFileSync(file, 'utf8');
    for (const pgn of [shown, downloaded]) {
      const chess = new Chess();
      chess.loadPgn(pgn);
      assert.deepEqual(chess.history(), state.san);
      assert.equal(chess.getHeaders().Result, state.result ? state.result.pgn : '*');
    }
  } finally {
    fs.rmSync(path.join(downloads, 'talvik-game.pgn'), { force: true });
  }
});

test('a position set up from FEN, and a promotion chosen in the dialog', { timeout: 20000 }, async () => {
  await newGame('none', 1);
  await page.$eval('#fen', (node) => (node.value = 'not a position'));
  await page.click('#set-fen');
  assert.equal(await page.$eval('#fen-error', (node) => node.hidden), false);
  await page.$eval('#fen', (node) => (node.value = '8/1P6/8/8/8/8/k7/7K w - - 0 1'));
  await page.click('#set-fen');
  await waitForPlacement('8/1P6/8/8/8/8/k7/7K');
  await clickSquare('b7');
  await clickSquare('b8');
  await page.waitForSelector('#board rect.promotion-dialog-button[data-piece="wn"]', { visible: true, timeout: 5000 });
  const knight = await page.$eval('#board rect.promotion-dialog-button[data-piece="wn"]', (node) => {
    const r = node.getBoundingClientRect();
    return { x: r.x + r.width / 2, y: r.y + r.height / 2 };
  });
  await page.mouse.click(knight.x, knight.y);
  await page.waitForFunction(() => window.talvikTest.state().uci.length === 1, { timeout: 5000 });
  assert.deepEqual((await gameState()).uci, ['b7b8n']);
  await waitForPlacement('1N6/8/8/8/8/8/k7/7K');
  assert.match(await page.$eval('#pgn', (node) => node.value), /\[FEN "8\/1P6\/8\/8\/8\/8\/k7\/7K w - - 0 1"\]/);
});

test(
  "thinking shown from White's side: Black a queen up and to move scores below zero, its line in SAN",
  { timeout: 30000 },
  async () => {
    await newGame('none', 1);
    await page.$eval('#fen', (node, fen) => (node.value = fen), BLACK_QUEEN_UP_FEN);
    await page.click('#set-fen');
    await waitForPlacement(BLACK_QUEEN_UP_FEN.split(' ')[0]);
    await page.click('#analyse');
    await page.waitForFunction(() => Number(document.getElementById('info-depth').textContent) >= 5, {
      timeout: 20000,
    });
    await page.click('#stop');
    await page.waitForFunction(() => !window.talvikTest.engine().busy, { timeout: 10000 });
    const score = await page.$eval('#info-score', (node) => node.textContent);
    const pv = await page.$eval('#info-pv', (node) => node.textContent);
    assert.match(score, /^(\u2212\d+\.\d\d|\u2212M|#\u2212\d+)$/, `score ${score}`);
    if (/^\u2212\d/.test(score)) assert.ok(Number(score.slice(1)) > 5, `score ${score}`);
    // "1… Qd5 2. Kf2 ...": Black's move first, then White's with its number.
    assert.match(pv, /^1\u2026 [KQ][a-h1-8x+#]+( 2\. K\S+( \S+( 3\. .*)?)?)?$/, `pv ${pv}`);
    const chess = new Chess(BLACK_QUEEN_UP_FEN);
    for (const san of pv.split(' ').filter((word) => !/^\d+[.\u2026]$/.test(word))) chess.move(san);
  },
);

test(
  'on the clock: the book option and both times go to the engine, and a fallen flag ends the game',
  { timeout: 40000 },
  async () => {
    await setValue('engine-side', 'b');
    await setValue('time-mode', 'clock');
    await setValue('clock-minutes', '0.05');
    await setValue('clock-increment', '0');
    const mark = await logMark();
    await page.click('#book');
    await page.click('#new-game');
    await clickSquare('e2');
    await clickSquare('e4');
    await page.waitForFunction(() => window.talvikTest.state().uci.length === 2, { timeout: 20000 });
    const sent = (await logSince(mark)).filter((l) => l.direction === 'out').map((l) => l.text);
    assert.ok(sent.includes('setoption name OwnBook value true'), 'the book was not switched on');
    assert.match(
      sent.find((l) => l.startsWith('go')),
      /^go wtime \d+ btime \d+ winc 0 binc 0$/,
    );
    await page.waitForFunction(() => window.talvikTest.state().result, { timeout: 20000 });
    assert.match(await page.$eval('#game-result', (node) => node.textContent), /White's flag fell: Black wins/);
    await page.click('#book');
    await setValue('time-mode', 'movetime');
  },
);

test(
  'analysis started and stopped, also while moving through the game, gives one bestmove for each go',
  { timeout: 60000 },
  async () => {
    const waitDepth = (depth) =>
      page.waitForFunction(
        (d) => Number(document.getElementById('info-depth').textContent) >= d,
        { timeout: 30000 },
        depth,
      );
    let mark = await logMark();
    await page.click('#analyse');
    await waitDepth(4);
    await page.click('#stop');
    await page.waitForFunction(() => !window.talvikTest.engine().busy, { timeout: 10000 });
    await new Promise((resolve) => setTimeout(resolve, 300));
    let lines = await logSince(mark);
    assert.deepEqual(
      lines.filter((l) => l.direction === 'out' && l.text.startsWith('go')).map((l) => l.text),
      ['go infinite'],
    );
    assert.equal(lines.filter((l) => l.direction === 'in' && l.text.startsWith('bestmove')).length, 1);

    mark = await logMark();
    await page.click('#analyse');
    await waitDepth(3);
    await page.click('#nav-back');
    await page.click('#nav-back');
    await waitDepth(3);
    await page.click('#stop');
    await page.waitForFunction(() => !window.talvikTest.engine().busy, { timeout: 10000 });
    await new Promise((resolve) => setTimeout(resolve, 300));
    lines = await logSince(mark);
    const gos = lines.filter((l) => l.direction === 'out' && l.text.startsWith('go'));
    const bestmoves = lines.filter((l) => l.direction === 'in' && l.text.startsWith('bestmove'));
    assert.ok(gos.length >= 2, 'moving back did not start a new analysis');
    assert.equal(bestmoves.length, gos.length);
    const positions = lines.filter((l) => l.direction === 'out' && l.text.startsWith('position'));
    // The position analysed last was two plies back; leaving analysis shows the game's position again.
    const state = await gameState();
    assert.equal(state.viewFen, state.fens[state.fens.length - 1]);
    const moves = state.uci.slice(0, -2);
    assert.equal(
      positions[positions.length - 1].text,
      `position fen ${state.startFen}${moves.length ? ` moves ${moves.join(' ')}` : ''}`,
    );
  },
);

// A move typed into the move box and sent with Enter (the form's submit).
async function typeMove(text) {
  await page.$eval(
    '#move-form',
    (form, v) => {
      form.querySelector('#move-input').value = v;
      form.requestSubmit();
    },
    text,
  );
}

async function waitPlies(n, timeout = 20000) {
  await page.waitForFunction((count) => window.talvikTest.state().uci.length === count, { timeout }, n);
}

async function moveListTexts(selector) {
  return page.$$eval(`#move-list ${selector}`, (nodes) => nodes.map((node) => node.textContent));
}

test(
  'a move at an earlier position starts a variation beside the game; typed moves in SAN and UCI',
  { timeout: 30000 },
  async () => {
    await newGame('none', 1);
    await typeMove('e2e4');
    await typeMove('e5');
    await typeMove('Ng1-f3');
    await waitPlies(3);
    await page.click('#nav-back');
    await page.click('#nav-back');
    await typeMove('c5');
    await typeMove('Nf3');
    const state = await gameState();
    assert.deepEqual(state.uci, ['e2e4', 'e7e5', 'g1f3'], 'the game lost a move');
    assert.equal(state.viewPly, 3);
    assert.deepEqual(await moveListTexts('.variation .move'), ['c5', 'Nf3']);
    assert.match(await page.$eval('#pgn', (node) => node.value), /\n1\. e4 e5 \(1\.\.\. c5 2\. Nf3\) 2\. Nf3 \*$/);
    await typeMove('Kxe8');
    assert.match(await page.$eval('#move-error', (node) => node.textContent), /Kxe8 is not a legal move here/);
    // Take-back is the one way to delete, and only the game's moves.
    await page.click('#take-back');
    assert.deepEqual((await gameState()).uci, ['e2e4', 'e7e5']);
    assert.deepEqual(await moveListTexts('.variation .move'), ['c5', 'Nf3']);
  },
);

test('a drag right after a click move is taken', { timeout: 20000 }, async () => {
  await newGame('none', 1);
  await clickSquare('e2');
  await clickSquare('e4');
  const from = await squareCentre('e7');
  const to = await squareCentre('e5');
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.mouse.move(to.x, to.y, { steps: 4 });
  await page.mouse.up();
  await page.waitForFunction(() => window.talvikTest.state().uci.length === 2, { timeout: 5000 }).catch(() => {});
  assert.deepEqual((await gameState()).uci, ['e2e4', 'e7e5']);
});

test(
  'analysis pauses the clocks: a 0.2 + 0 game analysed for 3 s loses no flag, its moves kept as a variation',
  { timeout: 40000 },
  async () => {
    await setValue('engine-side', 'b');
    await setValue('time-mode', 'clock');
    await setValue('clock-minutes', '0.2');
    await setValue('clock-increment', '0');
    await page.click('#new-game');
    const mark = await logMark();
    // Analyse is clicked as soon as the game's search has gone out, with no task between in which
    // the engine's answer could come (its 0.25 s pass quickly on a busy machine).
    await page.evaluate(async (from) => {
      const form = document.getElementById('move-form');
      form.querySelector('#move-input').value = 'e4';
      form.requestSubmit();
      const sent = () => window.talvikTest.log(from).some((l) => l.text.startsWith('go wtime'));
      for (let i = 0; i < 1000 && !sent(); i++) await Promise.resolve();
      document.getElementById('analyse').click();
    }, mark);
    await new Promise((resolve) => setTimeout(resolve, 3000));
    let state = await gameState();
    assert.equal(state.result, null, 'a flag fell during analysis');
    assert.deepEqual(state.uci, ['e2e4'], "the engine's move of the game came during analysis");
    assert.equal(state.clock.paused, 'b');
    assert.ok(state.clock.b > 9000, `Black's clock ran during analysis: ${state.clock.b} ms`);
    const sent = (await logSince(mark)).filter((l) => l.direction === 'out').map((l) => l.text);
    assert.ok(
      sent.indexOf('stop') > sent.findIndex((l) => l.startsWith('go wtime')),
      'the game search was not stopped',
    );
    // A move while analysing: kept beside the game, which stays where it was.
    await typeMove('a5');
    await page.waitForFunction(() => window.talvikTest.state().viewPly === 2);
    assert.deepEqual((await gameState()).uci, ['e2e4']);
    await page.click('#stop');
    await waitPlies(2);
    state = await gameState();
    assert.notEqual(state.uci[1], 'a7a5');
    assert.equal(state.viewPly, 2, 'the board is back on the game');
    assert.equal(state.clock.running, 'w');
    assert.ok((await moveListTexts('.move')).includes('a5'), 'the analysed move is gone');
    await setValue('engine-side', 'none');
    await setValue('time-mode', 'movetime');
  },
);

test("the engine's move does not wait for the board's animation (as in a hidden tab)", { timeout: 30000 }, async () => {
  await newGame('b', 0.2);
  // No animation frame comes, as in a tab in the background.
  await page.evaluate(() => {
    window.requestAnimationFrame = () => 0;
  });
  await typeMove('d4');
  // Polled by a timer: puppeteer's default polling waits for animation frames too.
  await page.waitForFunction(() => window.talvikTest.state().uci.length === 2, { timeout: 20000, polling: 100 });
});

test(
  'a reload keeps the game, its variations and the settings; a stored state of another version is dropped with a word',
  { timeout: 120000 },
  async () => {
    await setValue('movetime', '0.3');
    await page.click('#nav-first');
    await typeMove('Nf3');
    // The engine's settings: their ranges from its option lines, Hash capped with the reason.
    await page.$eval('#engine-settings', (node) => (node.open = true));
    assert.equal(await page.$eval('#option-hash', (node) => node.max), '1024');
    assert.match(await page.$eval('#hash-note', (node) => node.textContent), /up to 1024 MiB.*memory stops at 2 GiB/);
    assert.deepEqual(await page.$eval('#option-contempt', (node) => [node.min, node.max]), ['-250', '250']);
    const mark = await logMark();
    await setValue('option-contempt', '20');
    await page.waitForFunction(
      (from) => window.talvikTest.log(from).some((l) => l.text === 'setoption name Contempt value 20'),
      { timeout: 5000 },
      mark,
    );
    const before = await gameState();
    const pgn = await page.$eval('#pgn', (node) => node.value);
    await page.reload();
    await page.waitForFunction(() => window.talvikTest && window.talvikTest.engine().ready, { timeout: 45000 });
    const after = await gameState();
    assert.deepEqual(after.uci, before.uci);
    assert.equal(after.viewPly, before.uci.length, 'the game is shown where it stands');
    assert.equal(await page.$eval('#pgn', (node) => node.value), pgn);
    assert.equal(await page.$eval('#movetime', (node) => node.value), '0.3');
    assert.equal(await page.$eval('#engine-side', (node) => node.value), 'b');
    assert.deepEqual(await moveListTexts('.variation .move'), ['Nf3']);
    assert.equal(await page.$eval('#option-contempt', (node) => node.value), '20');
    assert.ok(
      (await logSince(0)).some((l) => l.text === 'setoption name Contempt value 20'),
      'Contempt not sent again',
    );
    await waitForPlacement(after.fens[after.fens.length - 1].split(' ')[0]);
    await page.evaluate(() => localStorage.setItem('talvik-page', JSON.stringify({ version: 99, games: [] })));
    await page.reload();
    await page.waitForFunction(() => window.talvikTest && window.talvikTest.engine().ready, { timeout: 45000 });
    assert.match(await page.$eval('#fault', (node) => node.textContent), /another version of this page/);
    assert.deepEqual((await gameState()).uci, []);
    await waitForPlacement(START_PLACEMENT);
  },
);

test(
  'positions the engine refuses are refused on the page with their reasons, and the engine lives on',
  { timeout: 30000 },
  async () => {
    const { REFUSED_FENS } = await import('./refused_fens.mjs');
    await newGame('none', 1);
    const mark = await logMark();
    const restarts = (await page.evaluate(() => window.talvikTest.engine())).restarts;
    for (const [fen, reason, refuser] of REFUSED_FENS) {
      await page.$eval('#fen', (node, v) => (node.value = v), fen);
      await page.click('#set-fen');
      const shown = await page.$eval('#fen-error', (node) => (node.hidden ? '' : node.textContent));
      if (refuser === 'chess.js') assert.match(shown, /\S/, fen);
      else assert.equal(shown, `The engine does not play this position: ${reason}.`, fen);
    }
    await page.click('#analyse');
    await page.waitForFunction(() => Number(document.getElementById('info-depth').textContent) >= 2, {
      timeout: 10000,
    });
    await page.click('#stop');
    const engine = await page.evaluate(() => window.talvikTest.engine());
    assert.equal(engine.restarts, restarts);
    assert.equal(engine.ready, true);
    const sent = (await logSince(mark)).filter((l) => l.direction === 'out' && l.text.startsWith('position'));
    assert.deepEqual(
      sent.map((l) => l.text),
      [`position fen ${START_PLACEMENT} w KQkq - 0 1`],
    );
  },
);

test(
  'figures of a search: a mate as #N, the arrow of the best move, the bar; a new search clears the old ones',
  { timeout: 30000 },
  async () => {
    await newGame('none', 1);
    await page.$eval('#fen', (node, fen) => (node.value = fen), MATE_IN_ONE_FEN);
    await page.click('#set-fen');
    await page.click('#analyse');
    await page.waitForFunction(() => document.getElementById('info-score').textContent === '#1', { timeout: 10000 });
    await page.waitForSelector('#board [data-arrow="a1a8"]', { timeout: 5000 });
    assert.equal(await page.$eval('#eval-bar', (node) => node.style.getPropertyValue('--white-share')), '100.0%');
    // The next search starts from dashes, not from the figures of this one.
    await page.evaluate(() => {
      window.depthsShown = [];
      new MutationObserver(() => window.depthsShown.push(document.getElementById('info-depth').textContent)).observe(
        document.getElementById('info-depth'),
        { childList: true, characterData: true, subtree: true },
      );
    });
    await typeMove('Ra7');
    await page.waitForFunction(() => Number(document.getElementById('info-depth').textContent) >= 3, {
      timeout: 10000,
    });
    await page.click('#stop');
    const depths = await page.evaluate(() => window.depthsShown);
    assert.equal(depths[0], '–', `depths shown: ${depths.join(' ')}`);
    assert.equal(await page.$$eval('#board [data-arrow="a1a8"]', (nodes) => nodes.length), 0);
  },
);

const SCHOLARS_MATE = `[Event "Club"]
[Date "2026.05.01"]
[White "Anna"]
[Black "Bert"]
[Result "1-0"]

1. e4 e5 2. Qh5 Nc6 3. Bc4 Nf6 4. Qxf7# 1-0
`;
const TWO_GAMES = `${SCHOLARS_MATE}
[Event "Club"]
[Date "2026.05.08"]
[White "Bert"]
[Black "Anna"]
[Result "0-1"]

1. f3 e5 2. g4 Qh4# 0-1
`;

async function loadPgn(text) {
  await page.$eval('#pgn-input', (node, value) => (node.value = value), text);
  await page.click('#pgn-load');
}

async function markedMoves() {
  return page.$$eval('#review-marks .review-mark', (nodes) => nodes.map((node) => node.textContent));
}

test(
  'a PGN with two games: the second chosen from the list, its headers shown; a PGN that cannot be read names its line',
  { timeout: 20000 },
  async () => {
    await loadPgn('1. e4 e5 2. Ke3 Ke6 *');
    assert.match(await page.$eval('#pgn-error', (node) => node.textContent), /Ke3 is not a legal move.*line 1/);
    await loadPgn(TWO_GAMES);
    assert.equal(await page.$eval('#pgn-error', (node) => node.hidden), true);
    assert.equal(await page.$eval('#pgn-games-row', (node) => node.hidden), false);
    const options = await page.$$eval('#pgn-games option', (nodes) => nodes.map((node) => node.textContent));
    assert.deepEqual(options, ['1. Anna – Bert, 1-0, 2026.05.01', '2. Bert – Anna, 0-1, 2026.05.08']);
    assert.deepEqual((await gameState()).san, ['e4', 'e5', 'Qh5', 'Nc6', 'Bc4', 'Nf6', 'Qxf7#']);
    await setValue('pgn-games', '1');
    assert.deepEqual((await gameState()).san, ['f3', 'e5', 'g4', 'Qh4#']);
    assert.equal(await page.$eval('#engine-side', (node) => node.value), 'none');
    const headers = await page.$eval('#pgn-headers', (node) => node.textContent);
    assert.match(headers, /White\s*Bert/);
    assert.match(headers, /Date\s*2026\.05\.08/);
  },
);

test(
  'a short PGN reviewed at depth 6: the blunder marked with the better move, the graph clickable, the annotated PGN read back',
  { timeout: 60000 },
  async () => {
    await loadPgn(SCHOLARS_MATE);
    await setValue('review-limit', 'depth:6');
    await page.click('#review');
    await page.waitForFunction(() => !document.getElementById('review').disabled, { timeout: 50000 });
    assert.match(await page.$eval('#review-summary', (node) => node.textContent), /^8 of 8 positions scored/);
    const marks = await markedMoves();
    assert.ok(
      marks.some((text) => /^3… Nf6\?\? blunder: better \S+ \(3… /.test(text)),
      `marks: ${JSON.stringify(marks)}`,
    );
    assert.ok((await moveListTexts('.move')).includes('Nf6??'));
    // The live region takes its words a moment after they are said.
    await page.waitForFunction(
      () => /Review done: .*Nf6\?\? blunder/.test(document.getElementById('announce').textContent),
      { timeout: 5000 },
    );
    // The graph: a point for every ply, the mate at the edge, a click to ply 3.
    assert.equal(await page.$$eval('#eval-graph circle.eval-point', (nodes) => nodes.length), 8);
    assert.ok((await page.$$eval('#eval-graph text.eval-mate', (nodes) => nodes.map((n) => n.textContent))).length);
    const box = await page.$eval('#eval-graph', (node) => {
      const r = node.getBoundingClientRect();
      return { x: r.x, y: r.y, width: r.width, height: r.height };
    });
    await page.mouse.click(box.x + ((22 + (3 / 20) * 374) / 400) * box.width, box.y + box.height / 2);
    await page.waitForFunction(() => window.talvikTest.state().viewPly === 3, { timeout: 5000 });
    assert.equal(await page.$$eval('#eval-graph .eval-cursor', (nodes) => nodes.length), 1);
    // The marked move shown: its note, also announced.
    await page.click('#review-marks .review-mark');
    assert.match(await page.$eval('#review-note', (node) => node.textContent), /blunder: better/);
    await page.click('#review-export');
    const text = await page.$eval('#review-pgn', (node) => node.value);
    assert.match(text, /Nf6 \$4\s\{ \[%eval #1\] \}/);
    const chess = new Chess();
    chess.loadPgn(text);
    assert.deepEqual(chess.history(), ['e4', 'e5', 'Qh5', 'Nc6', 'Bc4', 'Nf6', 'Qxf7#']);
    const { pgnRead } = await import('../../web/model/pgn.js');
    const { gameMainLine } = await import('../../web/model/game_tree.js');
    const back = gameMainLine(pgnRead(text)[0]).slice(1);
    assert.equal(back.length, 7);
    assert.ok(back.every((node) => node.eval && Number.isInteger(node.eval.cp)));
    assert.deepEqual(back[5].nags, [4]);
    assert.equal(back[5].eval.mate, 1);
  },
);

test(
  'a reload in the middle of a review keeps the results so far, and Review goes on from there',
  { timeout: 90000 },
  async () => {
    await loadPgn('1. d4 d5 2. c4 e6 3. Nc3 Nf6 4. Bg5 Be7 5. e3 O-O 6. Nf3 h6 *');
    await setValue('review-limit', 'movetime:500');
    await page.click('#review');
    await page.waitForFunction(() => document.getElementById('review-progress').value >= 3, { timeout: 30000 });
    await page.reload();
    await page.waitForFunction(() => window.talvikTest && window.talvikTest.engine().ready, { timeout: 20000 });
    const summary = await page.$eval('#review-summary', (node) => node.textContent);
    const done = Number(/^(\d+) of 13 positions scored/.exec(summary)?.[1]);
    assert.ok(done >= 3 && done < 13, summary);
    assert.equal((await gameState()).san.length, 12);
    // A review cancelled keeps what it has.
    await setValue('review-limit', 'movetime:3000');
    await page.click('#review');
    await page.waitForFunction(() => window.talvikTest.engine().busy, { timeout: 10000 });
    await page.click('#review-cancel');
    await page.waitForFunction(() => !document.getElementById('review').disabled, { timeout: 10000 });
    const kept = await page.$eval('#review-summary', (node) => node.textContent);
    assert.ok(Number(/^(\d+) of 13/.exec(kept)?.[1]) >= done, kept);
    await page.waitForFunction(() => /Review cancelled/.test(document.getElementById('announce').textContent), {
      timeout: 5000,
    });
    await setValue('review-limit', 'depth:6');
    await page.click('#review');
    await page.waitForFunction(() => !document.getElementById('review').disabled, { timeout: 60000 });
    assert.match(await page.$eval('#review-summary', (node) => node.textContent), /^13 of 13 positions scored/);
    assert.equal(await page.$$eval('#eval-graph circle.eval-point', (nodes) => nodes.length), 13);
  },
);

test(
  'a game at the lowest level, Talvik on both sides, played to its end or adjudicated at 100 plies',
  { timeout: 120000 },
  async () => {
    await setValue('level', '1');
    await newGame('none', 1);
    const mark = await logMark();
    await setValue('engine-side', 'both');
    await page.waitForFunction(() => window.talvikTest.state().result || window.talvikTest.state().uci.length >= 100, {
      timeout: 100000,
    });
    await setValue('engine-side', 'none');
    await setValue('level', '8');
    await page.waitForFunction(() => !window.talvikTest.engine().busy, { timeout: 10000 });
    const state = await gameState();
    const chess = new Chess();
    for (const uci of state.uci) chess.move({ from: uci.slice(0, 2), to: uci.slice(2, 4), promotion: uci[4] });
    if (state.result) assert.ok(chess.isGameOver(), state.result.text);
    else assert.ok(state.uci.length >= 100);
    const gos = (await logSince(mark))
      .filter((l) => l.direction === 'out' && l.text.startsWith('go'))
      .map((l) => l.text);
    assert.ok(gos.length > 0 && gos.every((text) => text === 'go depth 1'), JSON.stringify([...new Set(gos)]));
    // Half the beginner's moves are random, played without a search.
    if (state.uci.length >= 30)
      assert.ok(gos.length < state.uci.length * 0.8, `${gos.length} searches for ${state.uci.length} plies`);
  },
);

test(
  'a game on a phone: taps on the board, controls of 40 px, the board within the screen, and no page scroll',
  { timeout: 60000 },
  async () => {
    const phone = await frontPage();
    watch(phone, 'phone');
    // Firefox through WebDriver BiDi has no touch emulation: there the phone's size, and clicks.
    const touch = !FIREFOX;
    await phone.setViewport({
      width: 390,
      height: 844,
      ...(touch && { isMobile: true, hasTouch: true, deviceScaleFactor: 2 }),
    });
    await phone.goto(`http://127.0.0.1:${server.address().port}/`);
    await phone.waitForFunction(() => window.talvikTest && window.talvikTest.engine().ready, {
      timeout: 45000,
      polling: 100,
    });
    await phone.$eval('#engine-side', (node) => {
      node.value = 'b';
      node.dispatchEvent(new Event('change'));
    });
    await phone.$eval('#movetime', (node) => (node.value = '0.1'));
    await (touch ? phone.tap('#new-game') : phone.click('#new-game'));
    await phone.evaluate(() => window.scrollTo(0, 0));
    const boardTop = await phone.$eval('#board', (node) => node.getBoundingClientRect().top);
    const boardBottom = await phone.$eval('#board', (node) => node.getBoundingClientRect().bottom);
    assert.ok(boardBottom <= 844, `the board ends at ${boardBottom} px`);
    const small = await phone.$$eval('button, select, input:not([type="checkbox"])', (nodes) =>
      nodes
        .filter((n) => n.offsetParent !== null && n.getBoundingClientRect().height < 40)
        .map((n) => n.id || n.textContent),
    );
    if (touch) assert.deepEqual(small, [], 'controls under 40 px');
    for (let move = 0; move < 5; move++) {
      const state = await phone.evaluate(() => window.talvikTest.state());
      const pawn = new Chess(state.viewFen).moves({ verbose: true }).find((m) => m.piece === 'p');
      for (const square of [pawn.from, pawn.to]) {
        const centre = await phone.$eval(`#board rect[data-square="${square}"]`, (node) => {
          const r = node.getBoundingClientRect();
          return { x: r.x + r.width / 2, y: r.y + r.height / 2 };
        });
        await (touch ? phone.touchscreen.tap(centre.x, centre.y) : phone.mouse.click(centre.x, centre.y));
      }
      await phone.waitForFunction(
        (n) => window.talvikTest.state().uci.length === n,
        { timeout: 20000, polling: 100 },
        2 * move + 2,
      );
      assert.equal(await phone.evaluate(() => window.scrollY), 0, `the page scrolled after move ${move + 1}`);
      assert.equal(await phone.$eval('#board', (node) => node.getBoundingClientRect().top), boardTop);
    }
    await closePage(phone);
  },
);

test(
  "when the engine's runtime ends, the page says so and starts a fresh engine with the settings",
  { timeout: 60000 },
  async () => {
    // A setting of the panel and one typed at the console, both taken by the engine.
    await setValue('option-contempt', '15');
    const mark = await logMark();
    await consoleCommand('setoption name Move Overhead value 30');
    await page.waitForFunction(
      (from) => window.talvikTest.log(from).some((l) => l.text === 'readyok'),
      { timeout: 5000 },
      mark,
    );
    await consoleCommand('setoption name Hash value 0');
    await page.waitForFunction(() => window.talvikTest.engine().restarts === 1 && window.talvikTest.engine().ready, {
      timeout: 45000,
    });
    // The engine's own last words, not only its status.
    assert.match(
      await page.$eval('#fault', (node) => node.textContent),
      /^The engine stopped: "hash size was too small 0 vs min 1" \(it exited with status 1\); a fresh engine has started\.$/,
    );
    const log = await logSince(0);
    assert.ok(
      log.some((l) => l.text === 'hash size was too small 0 vs min 1'),
      "the engine's last words are not in the log",
    );
    const told = (await logSince(0)).filter((l) => l.direction === 'out').map((l) => l.text);
    const fresh = told.slice(told.lastIndexOf('uci'));
    for (const line of ['setoption name Contempt value 15', 'setoption name Move Overhead value 30']) {
      assert.ok(fresh.includes(line), `the fresh engine was not told ${line}`);
    }
    assert.ok(!fresh.includes('setoption name Hash value 0'), 'the fatal setting was sent again');
  },
);

test(
  'a fatal input during a search ends the runtime with its message, and a fresh engine starts',
  { timeout: 60000 },
  async () => {
    await newGame('none', 1);
    const mark = await logMark();
    await consoleCommand('go infinite');
    await page.waitForFunction(
      (from) => window.talvikTest.log(from).some((l) => l.text.startsWith('info depth')),
      { timeout: 20000 },
      mark,
    );
    await consoleCommand('position startpos moves zz');
    await page.waitForFunction(() => window.talvikTest.engine().restarts === 2 && window.talvikTest.engine().ready, {
      timeout: 45000,
    });
    assert.match(
      await page.$eval('#fault', (node) => node.textContent),
      /^The engine stopped: "illegal uci move: zz" \(it exited with status 1\); a fresh engine has started\.$/,
    );
    const lines = (await logSince(mark)).filter((l) => l.direction === 'in').map((l) => l.text);
    assert.ok(lines.includes('illegal uci move: zz'), "the engine's last words are not in the log");
  },
);

// On the fresh engine of the test before: the table and the move-ordering
// tables live on from search to search, so both engines start from nothing.
test("go depth 8 from the start position gives the native engine's node counts", { timeout: 60000 }, async () => {
  await newGame('none', 1);
  // What the page has told this engine so far (its options), told the native one too.
  const told = (await logSince(0)).filter((l) => l.direction === 'out').map((l) => l.text);
  const sinceStart = told.slice(told.lastIndexOf('uci'));
  assert.ok(!sinceStart.some((l) => l.startsWith('go')), 'the engine has searched since its start');
  // The same lines to the native engine, through the engine module.
  const nativeEngine = await uci.startNativeEngine(NATIVE);
  for (const text of [...sinceStart, 'position startpos', 'go depth 8']) nativeEngine.send(text);
  const native = await nativeEngine.searching;
  await nativeEngine.quit();
  const mark = await logMark();
  await consoleCommand('position startpos');
  await consoleCommand('go depth 8');
  await page.waitForFunction(
    (from) => window.talvikTest.log(from).some((l) => l.text.startsWith('bestmove')),
    { timeout: 45000 },
    mark,
  );
  const lines = (await logSince(mark)).filter((l) => l.direction === 'in').map((l) => l.text);
  const infos = lines.map(uci.parseInfo).filter(Boolean);
  assert.equal(searchFingerprint(infos).length, 8);
  assert.deepEqual(searchFingerprint(infos), searchFingerprint(native.infos));
  const answer = lines.map(uci.parseBestmove).find(Boolean);
  assert.deepEqual(answer, { bestmove: native.bestmove, ponder: native.ponder });
  assert.ok(native.bestmove);
});

async function waitReady(p, timeout = 30000) {
  await p.waitForFunction(() => window.talvikTest && window.talvikTest.engine().ready, { timeout });
}

async function typeMoveOn(p, text) {
  await p.$eval(
    '#move-form',
    (form, v) => {
      form.querySelector('#move-input').value = v;
      form.requestSubmit();
    },
    text,
  );
}

test(
  'served without the isolation headers the page is isolated by its service worker, plays, and plays offline',
  { timeout: 90000 },
  async (t) => {
    const plain = await frontPage();
    watch(plain, 'page without isolation headers');
    const started = Date.now();
    await plain.goto(`http://127.0.0.1:${plainServer.address().port}/`);
    await waitReady(plain);
    t.diagnostic(`ready ${Date.now() - started} ms after navigation, with the worker's one reload`);
    assert.equal(await plain.evaluate(() => self.crossOriginIsolated), true);
    assert.equal(await plain.evaluate(() => Boolean(navigator.serviceWorker.controller)), true);
    await plain.$eval('#engine-side', (node) => {
      node.value = 'b';
      node.dispatchEvent(new Event('change'));
    });
    await plain.$eval('#movetime', (node) => (node.value = '0.2'));
    await plain.click('#new-game');
    await typeMoveOn(plain, 'e4');
    await plain.waitForFunction(() => window.talvikTest.state().uci.length === 2, { timeout: 20000 });
    // No server any more: the worker's cache serves the page, its libraries and the engine.
    plainServer.closeAllConnections();
    await new Promise((resolve) => plainServer.close(resolve));
    plainServer = null;
    // Reloaded as a person does: puppeteer's own reload goes past the worker.
    await Promise.all([plain.waitForNavigation(), plain.evaluate(() => location.reload())]);
    await waitReady(plain);
    assert.equal(await plain.evaluate(() => self.crossOriginIsolated), true);
    assert.equal((await plain.evaluate(() => window.talvikTest.state())).uci.length, 2, 'the game is gone');
    await typeMoveOn(plain, 'd4');
    await plain.waitForFunction(() => window.talvikTest.state().uci.length === 4, { timeout: 20000 });
    await closePage(plain);
  },
);

test(
  'a load its worker does not serve (a hard reload) reloads once, then names the headers instead of reloading again',
  // WebDriver BiDi has no way to have a page's loads go past its worker.
  { timeout: 30000, skip: FIREFOX && 'Firefox through WebDriver BiDi cannot bypass a service worker' },
  async () => {
    const host = await serve(BUILD, 0, '127.0.0.1', { isolation: false });
    const bypassed = await frontPage();
    watch(bypassed, 'page that bypasses its worker');
    await bypassed.setBypassServiceWorker(true);
    let loads = 0;
    bypassed.on('load', () => loads++);
    try {
      await bypassed.goto(`http://127.0.0.1:${host.address().port}/`);
      await bypassed.waitForFunction(() => document.getElementById('engine-status').dataset.state === 'failed', {
        timeout: 20000,
      });
      await new Promise((resolve) => setTimeout(resolve, 1000));
    } finally {
      host.closeAllConnections();
      host.close();
    }
    assert.equal(loads, 2);
    const text = await bypassed.$eval('#fault', (node) => node.textContent);
    assert.match(text, /a hard reload .* bypasses it, so reload normally/);
    assert.match(text, /Cross-Origin-Opener-Policy: same-origin/);
    assert.match(text, /Cross-Origin-Embedder-Policy: require-corp/);
    await closePage(bypassed);
  },
);

test(
  'an engine that cannot start is said on the page, and not started again and again',
  { timeout: 30000 },
  async () => {
    const broken = await frontPage();
    // The failed load is this test's own doing: its console is not watched.
    const uncaught = [];
    broken.on('pageerror', (error) => uncaught.push(error.message));
    // The page's folder without the engine's code, served as the real one is: an
    // aborted request inside the engine's worker is not always reported to it.
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'talvik-no-wasm-'));
    fs.cpSync(BUILD, folder, { recursive: true, filter: (source) => path.basename(source) !== 'talvik.wasm' });
    const noEngine = await serve(folder, 0);
    try {
      await broken.goto(`http://127.0.0.1:${noEngine.address().port}/`);
      await broken.waitForFunction(() => document.getElementById('engine-status').dataset.state === 'failed', {
        timeout: 20000,
      });
    } finally {
      noEngine.close();
      fs.rmSync(folder, { recursive: true, force: true });
    }
    assert.match(await broken.$eval('#fault', (node) => node.textContent), /could not start/);
    await new Promise((resolve) => setTimeout(resolve, 1000));
    assert.equal(await broken.evaluate(() => window.talvikTest.engine().restarts), 0);
    assert.deepEqual(uncaught, []);
    await closePage(broken);
  },
);

test('a page whose scripts cannot load says so instead of standing blank', { timeout: 30000 }, async () => {
  // A context of its own, which no service worker serves yet: the worker's
  // cache would answer before the interception sees the request.
  const context = await browser.createBrowserContext();
  const broken = await frontPage(context);
  await broken.setRequestInterception(true);
  broken.on('request', (request) =>
    request.url().endsWith('/lib/chess.js/chess.js') ? request.abort() : request.continue(),
  );
  await broken.goto(`http://127.0.0.1:${server.address().port}/`);
  await broken.waitForFunction(() => !document.getElementById('fault').hidden, { timeout: 20000 });
  assert.match(await broken.$eval('#fault', (node) => node.textContent), /could not start its scripts/);
  await closePage(broken);
  await context.close();
});

test('an engine not ready within 20 s: the page says what to check', { timeout: 40000 }, async (t) => {
  if (!stalled) await openStalled();
  await checkStalled();
  t.diagnostic(`said after ${stalled.waited} ms`);
});

test('no console error and no uncaught exception during the whole run', () => {
  assert.deepEqual(faults, []);
});
