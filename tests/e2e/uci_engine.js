'use strict';
// One engine process driven the way a chess GUI drives it: commands on its
// standard input, answers read line by line from its standard output, each
// line stamped with the time it arrived.  Every line after the answer to
// "uci" has begun is checked against the UCI grammar; a bad line, an exit
// that was not asked for, or a line on standard error is a fault.

const { spawn } = require('node:child_process');
const { performance } = require('node:perf_hooks');

class EngineFault extends Error {}

const MOVE_RE = '[a-h][1-8][a-h][1-8][qrbn]?';
const BESTMOVE_RE = new RegExp(`^bestmove (${MOVE_RE})(?: ponder (${MOVE_RE}))?$`);
const TAIL_LINES = 40;

// Lines an engine may print once it has been sent "uci".  The empty line is
// part of the engine's own answer to "uci" (between its id lines and its
// options) and is accepted only before "uciok".
function lineIsUci(text, beforeUciok) {
  if (text === 'uciok' || text === 'readyok') return true;
  if (/^(id|option|info|bestmove) \S/.test(text)) return true;
  return beforeUciok && text === '';
}

function parseBestmove(text) {
  const m = BESTMOVE_RE.exec(text);
  if (!m) return null;
  return { move: m[1], ponder: m[2] || null };
}

class UciEngine {
  // command: the program and its arguments, e.g. ['wine', 'talvik.exe'].
  constructor(command, name, { verbose = false } = {}) {
    this.command = command;
    this.name = name;
    this.verbose = verbose;
    this.queue = []; // lines not yet consumed: {text, t}
    this.waiter = null; // the one pending wait, if any
    this.faults = [];
    this.tail = []; // last lines both ways, for fault reports
    this.startupLines = [];
    this.phase = 'startup'; // 'startup' -> 'uci' (answer begun) -> 'ready' (uciok seen)
    this.options = new Set();
    this.partial = '';
    this.stderr = '';
    this.exited = null; // {code, signal} once the process is gone
    this.quitting = false;
  }

  start() {
    this.proc = spawn(this.command[0], this.command.slice(1), { stdio: ['pipe', 'pipe', 'pipe'] });
    this.proc.on('error', (err) => this._fault(`cannot run engine: ${err.message}`));
    this.proc.stdin.on('error', () => {
      /* reported through the exit instead */
    });
    this.proc.stdout.setEncoding('latin1');
    this.proc.stdout.on('data', (chunk) => this._onData(chunk));
    this.proc.stderr.setEncoding('latin1');
    this.proc.stderr.on('data', (chunk) => {
      this.stderr += chunk;
    });
    this.proc.on('close', (code, signal) => {
      if (this.partial !== '') this._onLine(this.partial, performance.now());
      this.partial = '';
      this.exited = { code, signal };
      if (!this.quitting) {
        this._fault(`engine exited unexpectedly (${signal ? 'signal ' + signal : 'exit status ' + code})`);
      }
      this._wake();
    });
  }

  send(line) {
    const t = performance.now();
    this._remember(`> ${line}`);
    if (this.verbose) console.log(`  ${this.name} < ${line}`);
    if (!this.exited && this.proc.stdin.writable) this.proc.stdin.write(line + '\n');
    return t;
  }

  _remember(s) {
    this.tail.push(s.length > 300 ? s.slice(0, 300) + '...' : s);
    if (this.tail.length > TAIL_LINES) this.tail.shift();
  }

  _onData(chunk) {
    const t = performance.now();
    const parts = (this.partial + chunk).split('\n');
    this.partial = parts.pop();
    for (const text of parts) this._onLine(text, t);
    this._wake();
  }

  _onLine(text, t) {
    this._remember(`< ${text}`);
    if (this.verbose) console.log(`  ${this.name} > ${text}`);
    if (this.phase === 'startup') {
      // The engine prints its start-up lines before it reads "uci"; its
      // answer begins with the first id, option or uciok line.
      if (/^(id|option) /.test(text) || text === 'uciok') {
        this.phase = 'uci';
      } else {
        this.startupLines.push(text);
        return;
      }
    }
    if (!lineIsUci(text, this.phase === 'uci')) {
      this._fault(`output that is not UCI: ${JSON.stringify(text)}`);
      return;
    }
    if (text === 'uciok') this.phase = 'ready';
    const opt = /^option name (.+?) type /.exec(text);
    if (opt) this.options.add(opt[1]);
    this.queue.push({ text, t });
  }

  _fault(msg) {
    this.faults.push(`${this.name}: ${msg}`);
    this._wake();
  }

  _wake() {
    if (this.waiter) this.waiter.check();
  }

  // Throws the first fault recorded so far, if any.
  checkFaults() {
    if (this.faults.length) throw new EngineFault(this.faults[0]);
  }

  // Consumes queued lines up to and including the first that satisfies
  // pred; resolves with {line, skipped}.  Rejects on a fault, on the end of
  // the process, or when timeoutMs pass first.
  waitFor(pred, timeoutMs, what) {
    return new Promise((resolve, reject) => {
      const skipped = [];
      let timer = null;
      const finish = (fn, value) => {
        clearTimeout(timer);
        this.waiter = null;
        fn(value);
      };
      const check = () => {
        if (this.faults.length) return finish(reject, new EngineFault(this.faults[0]));
        while (this.queue.length) {
          const line = this.queue.shift();
          if (pred(line.text)) return finish(resolve, { line, skipped });
          skipped.push(line);
        }
        if (this.exited) return finish(reject, new EngineFault(`${this.name}: engine ended while waiting for ${what}`));
        return undefined;
      };
      timer = setTimeout(() => {
        finish(reject, new EngineFault(`${this.name}: no ${what} within ${Math.round(timeoutMs)} ms`));
      }, timeoutMs);
      this.waiter = { check };
      check();
    });
  }

  // Waits for the next "bestmove" line; every line before it must be "info".
  async bestmove(timeoutMs) {
    const { line, skipped } = await this.waitFor((s) => s.startsWith('bestmove '), timeoutMs, '"bestmove"');
    for (const l of skipped) {
      if (!l.text.startsWith('info ')) {
        throw new EngineFault(`${this.name}: unexpected ${JSON.stringify(l.text)} during a search`);
      }
    }
    const parsed = parseBestmove(line.text);
    if (!parsed) throw new EngineFault(`${this.name}: no move in ${JSON.stringify(line.text)}`);
    return { ...parsed, t: line.t, infoLines: skipped.length };
  }

  // A line already waiting before a new command: nothing should be there
  // but "info" lines (a stray "bestmove" means an answer nobody asked for).
  expectIdle() {
    this.checkFaults();
    for (const l of this.queue) {
      if (!l.text.startsWith('info ')) {
        throw new EngineFault(`${this.name}: unsolicited ${JSON.stringify(l.text)}`);
      }
    }
    this.queue.length = 0;
  }

  async handshake(timeoutMs) {
    this.send('uci');
    await this.waitFor((s) => s === 'uciok', timeoutMs, '"uciok"');
  }

  async isready(timeoutMs) {
    this.send('isready');
    const { skipped } = await this.waitFor((s) => s === 'readyok', timeoutMs, '"readyok"');
    for (const l of skipped) {
      if (!l.text.startsWith('info ')) {
        throw new EngineFault(`${this.name}: unexpected ${JSON.stringify(l.text)} before "readyok"`);
      }
    }
  }

  setoption(name, value) {
    if (!this.options.has(name)) {
      throw new EngineFault(`${this.name}: option "${name}" was not announced after "uci"`);
    }
    this.send(`setoption name ${name} value ${value}`);
  }

  // "quit", then the process must end by itself with status 0 and must
  // have written nothing on standard error.
  async quit(timeoutMs) {
    if (!this.proc) return;
    if (!this.exited) {
      this.quitting = true;
      this.send('quit');
      const deadline = performance.now() + timeoutMs;
      while (!this.exited && performance.now() < deadline) {
        await new Promise((r) => setTimeout(r, 10));
      }
      if (!this.exited) {
        this.kill();
        this._fault(`engine still running ${Math.round(timeoutMs)} ms after "quit"`);
      } else if (this.exited.code !== 0) {
        this._fault(
          `engine ended with ${this.exited.signal ? 'signal ' + this.exited.signal : 'exit status ' + this.exited.code} after "quit"`,
        );
      }
    }
    if (this.stderr !== '') {
      this._fault(`engine wrote on standard error:\n${this.stderr.split('\n').slice(0, 30).join('\n')}`);
    }
  }

  kill() {
    if (this.proc && !this.exited) {
      this.quitting = true;
      this.proc.kill('SIGKILL');
    }
  }
}

module.exports = { UciEngine, EngineFault, parseBestmove, lineIsUci };
