// The two clocks of a game, in milliseconds, read against a `now` the caller
// passes in (performance.now() in the page), so that a test can set time.
// The clock runs from the first move on; the side that has just moved stops
// its clock and gets the increment. A paused clock keeps the side that was
// running, and runs again for it on resume.

export function clockCreate(baseMs, incrementMs) {
  return { w: baseMs, b: baseMs, increment: incrementMs, running: null, since: 0, paused: null };
}

export function clockLeft(clock, side, now) {
  const spent = clock.running === side ? now - clock.since : 0;
  return clock[side] - spent;
}

export function clockAfterMove(clock, mover, now) {
  const other = mover === 'w' ? 'b' : 'w';
  // A game move on a paused clock (one restored from storage) starts it again.
  clockResume(clock, now);
  if (clock.running === mover) clock[mover] -= now - clock.since;
  if (clock.running !== null) clock[mover] += clock.increment;
  clock.running = other;
  clock.since = now;
}

// The running side's time so far is taken off and the clock stands.
export function clockPause(clock, now) {
  if (clock.paused || clock.running === null) return;
  clock[clock.running] -= now - clock.since;
  clock.paused = clock.running;
  clock.running = null;
}

export function clockResume(clock, now) {
  if (!clock.paused) return;
  clock.running = clock.paused;
  clock.paused = null;
  clock.since = now;
}

export function clockStop(clock, now) {
  clockPause(clock, now);
  clock.paused = null;
}

// The side whose time has run out, or null.
export function clockFallen(clock, now) {
  const side = clock.running;
  if (side === null || clockLeft(clock, side, now) > 0) return null;
  clock[side] = 0;
  clock.running = null;
  return side;
}

// "4:05", and tenths under ten seconds: "0:09.3".
export function clockFormat(ms) {
  const tenths = Math.max(0, Math.floor(ms / 100));
  const minutes = Math.floor(tenths / 600);
  const seconds = Math.floor(tenths / 10) % 60;
  const text = `${minutes}:${String(seconds).padStart(2, '0')}`;
  return ms < 10000 ? `${text}.${tenths % 10}` : text;
}

// A record that survives JSON: the running side's time taken off, paused.
export function clockSnapshot(clock, now) {
  const copy = { ...clock };
  clockPause(copy, now);
  return copy;
}
