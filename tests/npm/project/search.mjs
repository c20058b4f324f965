// go depth 8 from the start position through the package's public API:
// each iteration as a JSON line, then the answer.
import { startEngine } from 'talvik';

const engine = await startEngine();
await engine.uci();
await engine.isready();
engine.position();
const { bestmove, ponder, infos } = await engine.go({ depth: 8 });
for (const { depth, score, nodes, pv } of infos) {
  if (score !== null) console.log(JSON.stringify({ depth, score, nodes, pv }));
}
console.log(JSON.stringify({ bestmove, ponder }));
process.exitCode = await engine.quit();
