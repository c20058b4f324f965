// Every position the page refuses for the engine's reasons is refused by the
// native engine too, with the same reason, so that the two lists cannot drift
// apart.   TALVIK_NATIVE=build-test/talvik node --test tests/web/refusals_test.mjs
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { REFUSED_FENS } from './refused_fens.mjs';
import { BARE_KINGS_FEN } from '../support/positions.js';
import { checkPosition } from '../../web/model/position_check.js';

const engine = process.env.TALVIK_NATIVE || '';

test('the native engine refuses each position the page refuses, with the same reason', () => {
  assert.ok(existsSync(engine), `no native engine at ${engine} (set TALVIK_NATIVE)`);
  for (const [fen, reason] of REFUSED_FENS) {
    assert.equal(checkPosition(fen).ok, false, `the page plays ${fen}`);
    const run = spawnSync(engine, [], { input: `position fen ${fen}\nisready\n`, encoding: 'latin1', timeout: 10000 });
    assert.equal(run.status, 1, `${fen}: exit status`);
    const lines = run.stdout.trim().split('\n');
    assert.equal(lines[lines.length - 1], `FEN position not supported: ${reason}`, fen);
  }
  // And one the page plays, the engine plays too.
  const run = spawnSync(engine, [], {
    input: `position fen ${BARE_KINGS_FEN}\nisready\nquit\n`,
    encoding: 'latin1',
    timeout: 10000,
  });
  assert.equal(run.status, 0);
  assert.match(run.stdout, /readyok/);
});
