// The declarations against the way a program uses the package.
import { EngineError, MATE_SCORE, parseInfo, startEngine, type Info, type SearchResult } from 'talvik';

const engine = await startEngine({ threadPool: 2 });
const { id, options } = await engine.uci();
const name: string | undefined = id.name;
const hash = options.find((option) => option.name === 'Hash');
const largest: number | null = hash ? hash.max : null;
await engine.isready({ timeout: 5000 });
engine.position({ fen: 'startpos', moves: ['e2e4'] });
const pvs: string[] = [];
const result: SearchResult = await engine.go(
  { depth: 4, searchmoves: ['e7e5', 'c7c5'] },
  { onInfo: (info: Info) => pvs.push(info.pv.join(' ')) },
);
const move: string | null = result.bestmove;
const mates = result.infos.filter((info) => info.score !== null && Math.abs(info.score) >= MATE_SCORE).length;
const depth: number | null | undefined = parseInfo('info depth 1 score cp 5 nodes 20 pv e2e4')?.depth;
engine.onLine((text, stream) => (stream === 'stderr' ? console.error(text) : undefined));
try {
  await engine.setoption('Hash', 99999);
} catch (error) {
  if (error instanceof EngineError) console.log(error.lastLine, error.status);
}
// @ts-expect-error: a depth is a number
await engine.go({ depth: 'eight' });
// @ts-expect-error: no such limit
await engine.go({ depths: 8 });
const status: number | null = await engine.quit();
console.log(name, largest, move, mates, depth, status, pvs.length);
