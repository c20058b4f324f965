// The npm package as a developer gets it: make npm's tarball installed into
// an empty project with no network, then used only through its public API:
// a node script's go depth 8 against the native engine's, a minimal page in
// headless Chromium, the declarations under tsc, and a runtime that ends on
// a fatal value rejecting what was pending, with nothing left hanging.
//
//   TALVIK_TARBALL=dist/talvik-4.0.0.tgz TALVIK_NATIVE=build-test/talvik node --test tests/npm/package_test.mjs
//
// TALVIK_NODES: the node commands the scripts run under, space-separated
// (this node by default). Chromium is $CHROMIUM, or chromium on PATH.
import assert from 'node:assert/strict';
import { execFile, execFileSync } from 'node:child_process';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { startNativeEngine } from '../../js/node.js';

const require = createRequire(import.meta.url);
const puppeteer = require('puppeteer-core');
const { serve } = require('../../web/serve.js');

const here = path.dirname(fileURLToPath(import.meta.url));
const TARBALL = path.resolve(process.env.TALVIK_TARBALL || 'dist/talvik.tgz');
const NATIVE = path.resolve(process.env.TALVIK_NATIVE || 'build-test/talvik');
const NODES = (process.env.TALVIK_NODES || process.execPath).split(' ').filter(Boolean);
const DEADLINE_MS = 120000;
const PACKAGE_FILES = [
  'LICENSE',
  'README.md',
  'browser.js',
  'engine/package.json',
  'engine/talvik.js',
  'engine/talvik.wasm',
  'engine/talvik.worker.js',
  'engine_worker.js',
  'index.d.ts',
  'node.js',
  'package.json',
  'uci_engine.js',
  'uci_info.js',
];

let project;

// Runs a command to its end or its deadline: {status, signal, stdout, stderr}.
function run(command, args, { cwd = project, timeout = DEADLINE_MS } = {}) {
  return new Promise((resolve) => {
    execFile(command, args, { cwd, timeout, killSignal: 'SIGKILL', maxBuffer: 1 << 24 }, (error, stdout, stderr) => {
      resolve({ status: error ? error.code : 0, signal: error ? error.signal : null, stdout, stderr });
    });
  });
}

function files(folder, prefix = '') {
  return fs
    .readdirSync(folder, { withFileTypes: true })
    .flatMap((entry) =>
      entry.isDirectory()
        ? files(path.join(folder, entry.name), `${prefix}${entry.name}/`)
        : [`${prefix}${entry.name}`],
    )
    .sort();
}

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  return execFileSync('sh', ['-c', 'command -v chromium || command -v chromium-browser'], { encoding: 'utf8' }).trim();
}

before(async () => {
  assert.ok(fs.existsSync(TARBALL), `no ${TARBALL}: run make npm`);
  project = fs.mkdtempSync(path.join(os.tmpdir(), 'talvik-npm-project-'));
  fs.cpSync(path.join(here, 'project'), project, { recursive: true });
  const npm = await run('npm', ['install', '--offline', '--no-audit', '--no-fund', TARBALL]);
  assert.equal(npm.status, 0, `npm install --offline:\n${npm.stdout}${npm.stderr}`);
});

after(() => {
  if (project) fs.rmSync(project, { recursive: true, force: true });
});

test('installed offline, the package holds its files and says what it is', () => {
  const installed = path.join(project, 'node_modules', 'talvik');
  assert.deepEqual(files(installed), PACKAGE_FILES);
  const manifest = JSON.parse(fs.readFileSync(path.join(installed, 'package.json'), 'utf8'));
  assert.equal(manifest.name, 'talvik');
  assert.match(path.basename(TARBALL), new RegExp(`^talvik-${manifest.version.replaceAll('.', '\\.')}\\.tgz$`));
  assert.equal(manifest.license, 'GPL-3.0-or-later');
  assert.equal(manifest.engines.node, '>=18');
  assert.equal(manifest.dependencies, undefined);
  assert.equal(manifest.exports['.'].node, './node.js');
  assert.equal(manifest.exports['.'].browser, './browser.js');
});

for (const node of NODES) {
  test(`${node}: go depth 8 from the start position gives the native engine's node counts and move`, async (t) => {
    const script = await run(node, ['search.mjs']);
    assert.equal(script.status, 0, `search.mjs: ${script.stderr}`);
    assert.equal(script.stderr, '');
    const lines = script.stdout
      .trim()
      .split('\n')
      .map((line) => JSON.parse(line));
    const answer = lines.pop();

    const native = await startNativeEngine(NATIVE);
    await native.uci();
    native.position();
    const expected = await native.go({ depth: 8 }, { timeout: DEADLINE_MS });
    await native.quit();
    const iterations = expected.infos
      .filter((info) => info.score !== null)
      .map(({ depth, score, nodes, pv }) => ({ depth, score, nodes, pv }));
    assert.equal(iterations.length, 8);
    assert.deepEqual(lines, iterations);
    assert.deepEqual(answer, { bestmove: expected.bestmove, ponder: expected.ponder });
    t.diagnostic(`${answer.bestmove} after ${lines[7].nodes} nodes at depth 8`);
  });

  test(`${node}: a runtime that ends on a fatal value rejects what was pending with its message`, async () => {
    const script = await run(node, ['fatal.mjs'], { timeout: 60000 });
    assert.equal(script.signal, null, `fatal.mjs still ran after 60 s:\n${script.stdout}`);
    assert.equal(script.status, 0, `fatal.mjs: ${script.stderr}`);
    const cases = Object.fromEntries(
      script.stdout
        .trim()
        .split('\n')
        .map((line) => JSON.parse(line))
        .map(({ case: name, ...rest }) => [name, rest]),
    );
    const message = 'hash size was too big 99999 vs max 32766';
    for (const name of ['setoption', 'during a search']) {
      const { rejected, message: text, lastLine, status } = cases[name];
      assert.equal(rejected, true, `${name}: ${JSON.stringify(cases[name])}`);
      assert.equal(lastLine, message, name);
      assert.ok(text.endsWith(message), `${name}: ${text}`);
      assert.equal(status, 1, name);
    }
    const refused = cases['refused move during a search'];
    assert.equal(refused.rejected, true, JSON.stringify(refused));
    assert.equal(refused.lastLine, 'illegal uci move: zz');
    assert.ok(refused.message.endsWith('illegal uci move: zz'), refused.message);
    assert.equal(refused.status, 1);
    assert.ok(cases['during a search'].infos > 0, 'the search had not started');
    assert.match(cases['during a search'].bestmove, /^[a-h][1-8][a-h][1-8]$/);
    assert.equal(cases['sent once gone'].threw, true);
    assert.match(cases['sent once gone'].message, /ended/);
  });
}

test('the declarations type-check against an example of their use', async () => {
  const tsc = path.join(here, 'node_modules', 'typescript', 'bin', 'tsc');
  const check = await run(process.execPath, [tsc, '--noEmit', '-p', 'tsconfig.json']);
  assert.equal(check.status, 0, `tsc:\n${check.stdout}${check.stderr}`);
});

test('a minimal page importing the browser entry gets a best move', { timeout: DEADLINE_MS }, async () => {
  const server = await serve(project, 0);
  const args = ['--disable-gpu', '--no-first-run', '--disable-background-networking', '--disable-component-update'];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'talvik-npm-chromium-'));
  const browser = await puppeteer.launch({ executablePath: findChromium(), headless: 'shell', args, userDataDir });
  try {
    const page = await browser.newPage();
    const faults = [];
    page.on('console', (message) => message.type() === 'error' && faults.push(message.text()));
    page.on('pageerror', (error) => faults.push(error.message));
    await page.goto(`http://127.0.0.1:${server.address().port}/`);
    await page.waitForFunction(() => window.result, { timeout: 60000 });
    const result = await page.evaluate(() => window.result);
    assert.equal(result.error, undefined, result.error);
    assert.equal(result.isolated, true);
    assert.match(result.name, /^talvik v/);
    assert.match(result.bestmove, /^[a-h][1-8][a-h][1-8]$/);
    assert.equal(result.depth, 6);
    assert.deepEqual(faults, []);
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(userDataDir, { recursive: true, force: true });
  }
});
