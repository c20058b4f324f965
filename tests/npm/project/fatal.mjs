// A value the engine ends on, given through the public API, once while idle
// and once during a search, and a move it refuses during a search: the
// pending promise must reject with the engine's own message, and a line sent
// afterwards must throw. Prints one JSON line for each case.
import { EngineError, startEngine } from 'talvik';

async function rejection(promise) {
  try {
    await promise;
    return { rejected: false };
  } catch (error) {
    return {
      rejected: error instanceof EngineError,
      message: error.message,
      lastLine: error.lastLine,
      status: error.status,
    };
  }
}

const idle = await startEngine();
await idle.uci();
console.log(JSON.stringify({ case: 'setoption', ...(await rejection(idle.setoption('Hash', 99999))) }));
let sent;
try {
  idle.send('isready');
  sent = { threw: false };
} catch (error) {
  sent = { threw: error instanceof EngineError, message: error.message };
}
console.log(JSON.stringify({ case: 'sent once gone', ...sent }));

// During a search the engine answers the search first, then ends on the
// value: the search resolves, the option's promise rejects.
const searching = await startEngine();
await searching.uci();
searching.position();
let infos = 0;
const search = searching.go({ infinite: true }, { onInfo: () => ++infos });
await new Promise((resolve) => setTimeout(resolve, 300));
const option = searching.setoption('Hash', 99999);
const { bestmove } = await search;
console.log(JSON.stringify({ case: 'during a search', ...(await rejection(option)), bestmove, infos }));

// A refused move ends the engine in the middle of its search: the search
// itself rejects, with the engine's message.
const refused = await startEngine();
await refused.uci();
refused.position();
const running = refused.go({ infinite: true });
await new Promise((resolve) => setTimeout(resolve, 300));
refused.send('position startpos moves zz');
console.log(JSON.stringify({ case: 'refused move during a search', ...(await rejection(running)) }));
