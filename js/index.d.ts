// The declarations of both entries: "talvik" in node (node.js) and in a
// browser (browser.js). startNativeEngine and engineDir exist in node only,
// engineUrl and workerUrl in browsers only.

/** A figure the line does not carry is null. */
export interface Info {
  depth: number | null;
  seldepth: number | null;
  /** Centipawns from the side to move; a mate is 10000 or more (MATE_SCORE), a mate against it -10000 or less. */
  score: number | null;
  /** Whether the score is a mate score. */
  mate: boolean;
  bound: 'lower' | 'upper' | null;
  nodes: number | null;
  nps: number | null;
  time: number | null;
  hashfull: number | null;
  currmove: string | null;
  currmovenumber: number | null;
  /** The principal variation in UCI notation ("e2e4"); [] without one. */
  pv: string[];
  string: string | null;
}

export interface Bestmove {
  /** null when the root has no legal move ("bestmove (none)"). */
  bestmove: string | null;
  ponder: string | null;
}

export interface SearchResult extends Bestmove {
  /** Every info line of the search, parsed, in order. */
  infos: Info[];
}

export interface UciOption {
  name: string;
  type: string;
  default: string | number | boolean;
  min: number | null;
  max: number | null;
  vars: string[];
}

export interface Handshake {
  id: { name?: string; author?: string };
  options: UciOption[];
}

export interface GoLimits {
  depth?: number;
  movetime?: number;
  wtime?: number;
  btime?: number;
  winc?: number;
  binc?: number;
  movestogo?: number;
  nodes?: number;
  mate?: number;
  infinite?: boolean;
  ponder?: boolean;
  /** Only these root moves, in UCI notation. */
  searchmoves?: string[];
}

export interface Position {
  /** A FEN, or 'startpos' (the default). */
  fen?: string;
  /** Moves played from it, in UCI notation. */
  moves?: string[];
}

export interface Exit {
  status: number | null;
  signal: string | null;
  reason: string;
  /** The engine's last line: its message when it ended on a fatal input. */
  lastLine: string | null;
}

export interface Timeout {
  /** Milliseconds. */
  timeout?: number;
}

export type Stream = 'stdout' | 'stderr';

/** Every failure: the runtime ended, a line was sent once it had, or an answer did not come in time. */
export class EngineError extends Error {
  readonly lastLine: string | null;
  readonly status: number | null;
  readonly signal: string | null;
}

export class UciEngine {
  /** The last line the engine printed. */
  readonly lastLine: string | null;
  /** Set once the runtime has ended. */
  readonly exited: { status: number | null; signal: string | null; reason: string } | null;
  /** Resolves once the runtime has ended. */
  readonly ended: Promise<Exit>;
  /** The running search's promise, or null. */
  readonly searching: Promise<SearchResult> | null;
  /** The options of the last handshake. */
  options?: UciOption[];

  /** Every line the engine prints; returns the function that removes the listener. */
  onLine(listener: (text: string, stream: Stream) => void): () => void;
  /** Every line sent to the engine. */
  onSend(listener: (text: string) => void): () => void;
  onExit(listener: (exit: Exit) => void): () => void;
  /** One line; throws an EngineError once the engine has ended. */
  send(text: string): void;

  uci(options?: Timeout): Promise<Handshake>;
  isready(options?: Timeout): Promise<void>;
  /** Sends the option, then "isready": a value the engine ends on rejects with its message. */
  setoption(name: string, value?: string | number | boolean, options?: Timeout): Promise<void>;
  newGame(): void;
  position(where?: Position): void;
  go(limits?: GoLimits, options?: { onInfo?: (info: Info) => void; timeout?: number | null }): Promise<SearchResult>;
  /** Resolves as the running search does (null when none runs). */
  stop(): Promise<SearchResult | null>;
  ponderhit(): Promise<SearchResult | null>;
  /** Resolves the exit status; kills the engine and rejects past the timeout. */
  quit(options?: Timeout): Promise<number | null>;
  kill(): void;
}

export interface StartOptions {
  /** Node: the folder of talvik.js, talvik.wasm and talvik.worker.js (the package's engine/ by default). */
  engineDir?: string;
  /** Browsers: the URL of that folder. */
  engineUrl?: string | URL;
  /** Browsers: the URL of engine_worker.js. */
  workerUrl?: string | URL;
  /** The workers the runtime starts with. */
  threadPool?: number;
  /** Node: the engine's command-line arguments. */
  args?: string[];
}

/** The WebAssembly engine: in this process under node, in a worker in a browser. */
export function startEngine(options?: StartOptions): Promise<UciEngine>;

/** Node only: any UCI engine command as a child process. */
export function startNativeEngine(
  command: string,
  args?: string[],
  options?: { cwd?: string; env?: Record<string, string | undefined> },
): Promise<UciEngine>;

export const MATE_SCORE: number;
export function parseInfo(text: string): Info | null;
export function parseBestmove(text: string): Bestmove | null;
export function parseId(text: string): ['name' | 'author', string] | null;
export function parseOption(text: string): UciOption | null;
export function positionCommand(where?: Position): string;
export function goCommand(limits?: GoLimits): string;
