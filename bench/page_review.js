'use strict';
// Its callbacks run inside the page.
/* global window, document */
// The time the page takes to review a game at its default setting (0.5 s a
// position), in headless Chromium, and a screenshot of the page with the
// review done and a marked move shown. Run it under the cores to measure on:
//
//   taskset -c 0,1 node bench/page_review.js GAME.pgn [build-web] [screenshot.png]
//
// Needs make web and the browser tests' packages (cd tests/web && npm ci).
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const root = path.resolve(__dirname, '..');
const puppeteer = require(path.join(root, 'tests/web/node_modules/puppeteer-core'));
const { serve } = require(path.join(root, 'web/serve.js'));

async function main() {
  const [pgnFile, build = path.join(root, 'build-web'), screenshot = null] = process.argv.slice(2);
  const pgn = fs.readFileSync(pgnFile, 'utf8');
  const server = await serve(path.resolve(build), 0);
  const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'talvik-review-'));
  const args = ['--disable-gpu', '--no-first-run', '--disable-background-networking'];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: 'shell',
    args,
    userDataDir,
  });
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 1200, height: 900 });
    await page.goto(`http://127.0.0.1:${server.address().port}/`);
    await page.waitForFunction(() => window.talvikTest && window.talvikTest.engine().ready, { timeout: 30000 });
    await page.$eval('#pgn-input', (node, value) => (node.value = value), pgn);
    await page.click('#pgn-load');
    const plies = (await page.evaluate(() => window.talvikTest.state().san)).length;
    const limit = await page.$eval('#review-limit', (node) => node.value);
    const start = Date.now();
    await page.click('#review');
    await page.waitForFunction(() => !document.getElementById('review').disabled, { timeout: 900000, polling: 100 });
    const seconds = (Date.now() - start) / 1000;
    const summary = await page.$eval('#review-summary', (node) => node.textContent);
    console.log(`${plies} plies reviewed at ${limit} a position in ${seconds.toFixed(1)} s: ${summary}`);
    if (screenshot) {
      const marks = await page.$$('#review-marks .review-mark');
      if (marks.length) await marks[Math.min(1, marks.length - 1)].click();
      await page.screenshot({ path: screenshot, fullPage: true });
    }
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(userDataDir, { recursive: true, force: true });
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
