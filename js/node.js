// The engine under node: the WebAssembly engine in this process, or a
// native engine as a child process, both as a UciEngine.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { UciEngine } from './uci_engine.js';

export { EngineError, UciEngine } from './uci_engine.js';
export { MATE_SCORE, goCommand, parseBestmove, parseId, parseInfo, parseOption, positionCommand } from './uci_info.js';

const require = createRequire(import.meta.url);
const PACKAGE_ENGINE_DIR = fileURLToPath(new URL('./engine/', import.meta.url));

// Splits a stream's bytes into lines (without "\n" or "\r\n"); flush()
// hands over a last line without its line end.
function lineSplitter(onLine) {
  let partial = '';
  return {
    push(chunk) {
      const parts = (partial + chunk).split('\n');
      partial = parts.pop();
      for (const text of parts) onLine(text.endsWith('\r') ? text.slice(0, -1) : text);
    },
    flush() {
      if (partial !== '') onLine(partial);
      partial = '';
    },
  };
}

// A runtime ends on a fatal input by throwing out of the call it is in, in
// place of ending the process, and that throw reaches the process's
// uncaughtException listeners. Each runtime adds listeners of its own that
// pass only its own exit and throw anything else again, another runtime's
// exit included: they are replaced by one, while runtimes live, that passes
// the exits of all of them and leaves any other error to the other
// listeners, or, when there are none, ends the process with it as before.
const unwinding = new WeakSet();
let runtimesAlive = 0;

function passUnwinds(error) {
  if (unwinding.has(error)) return;
  if (process.listenerCount('uncaughtException') === 1) throw error;
}

function runtimeStarts() {
  if (runtimesAlive++ === 0) process.on('uncaughtException', passUnwinds);
}

function runtimeEnds() {
  --runtimesAlive;
  // The exit's throw comes after this, from the same call.
  setImmediate(() => {
    if (runtimesAlive === 0) process.removeListener('uncaughtException', passUnwinds);
  });
}

// Calls the runtime's factory and takes away the process listeners it adds.
function withoutRuntimeListeners(start) {
  const events = ['uncaughtException', 'unhandledRejection'];
  const before = events.map((event) => new Set(process.listeners(event)));
  const started = start();
  events.forEach((event, i) => {
    for (const listener of process.listeners(event)) {
      if (!before[i].has(listener)) process.removeListener(event, listener);
    }
  });
  return started;
}

// The WebAssembly engine in this process. engineDir: the folder of
// talvik.js, talvik.wasm and talvik.worker.js (the package's own by
// default); threadPool: the workers its runtime starts with; args: its
// command-line arguments. Resolves once the runtime has started.
export async function startEngine({ engineDir = PACKAGE_ENGINE_DIR, threadPool, args = [] } = {}) {
  const dir = path.resolve(engineDir);
  const Talvik = require(path.join(dir, 'talvik.js'));
  // Handed over as bytes, and every other file found by path, so that the
  // runtime never tries fetch(), which node has but not for files.
  const wasmBinary = fs.readFileSync(path.join(dir, 'talvik.wasm'));
  let runtime = null;
  let pending = [];
  let report = null;
  let finished = false;
  const finish = (how) => {
    if (finished) return;
    finished = true;
    runtimeEnds();
    report.exit(how);
  };
  runtimeStarts();
  const engine = new UciEngine((to) => {
    report = to;
    return {
      send: (text) => (runtime ? runtime.talvikSendLine(text) : pending.push(text)),
      end: () => (runtime ? runtime.talvikEndInput() : pending.push(null)),
      // A runtime in this process cannot be torn down from outside: its
      // input ends, and it is reported as ended now.
      kill: () => {
        if (runtime) runtime.talvikEndInput();
        finish({ reason: 'it was killed' });
      },
    };
  });
  const options = {
    arguments: args,
    wasmBinary,
    locateFile: (file) => path.join(dir, file),
    print: (text) => report.line(text, 'stdout'),
    printErr: (text) => report.line(text, 'stderr'),
    onExit: (status) => finish({ status }),
    // In place of ending the whole process: what it throws unwinds the
    // runtime's call, and passUnwinds drops it.
    quit: (status, toThrow) => {
      finish({ status });
      unwinding.add(toThrow);
      throw toThrow;
    },
    onAbort: (what) => finish({ reason: `it aborted: ${what}` }),
  };
  if (threadPool !== undefined) options.talvikThreadPool = threadPool;
  try {
    runtime = await withoutRuntimeListeners(() => Talvik(options));
  } catch (error) {
    finish({ reason: `it could not start: ${error && error.message ? error.message : error}` });
    return engine;
  }
  const queued = pending;
  pending = [];
  for (const text of queued) {
    if (text === null) runtime.talvikEndInput();
    else runtime.talvikSendLine(text);
  }
  return engine;
}

// A native engine (or any UCI command) as a child process: command is the
// program, args its arguments. Resolves once it has started.
export function startNativeEngine(command, args = [], { cwd, env } = {}) {
  return new Promise((resolve, reject) => {
    const child = spawn(command, args, { stdio: ['pipe', 'pipe', 'pipe'], cwd, env });
    const engine = new UciEngine((to) => {
      const out = lineSplitter((text) => to.line(text, 'stdout'));
      const err = lineSplitter((text) => to.line(text, 'stderr'));
      child.stdout.setEncoding('utf8');
      child.stderr.setEncoding('utf8');
      child.stdout.on('data', (chunk) => out.push(chunk));
      child.stderr.on('data', (chunk) => err.push(chunk));
      // A line written as the engine ends is reported through the exit.
      child.stdin.on('error', () => {});
      child.on('close', (status, signal) => {
        out.flush();
        err.flush();
        to.exit({ status, signal });
      });
      return {
        send: (text) => child.stdin.write(`${text}\n`),
        end: () => child.stdin.end(),
        kill: () => child.kill('SIGKILL'),
      };
    });
    child.once('spawn', () => resolve(engine));
    child.once('error', (error) => reject(error));
  });
}
