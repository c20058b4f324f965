// Playing strengths from beginner to full strength, made of what the engine
// offers without change: a depth limit for each search and, at the lowest
// levels, a stated chance that a random legal move is played instead of the
// engine's. No level has a time limit, so a level plays the same moves on a
// phone as on a desktop; only full strength searches on the game's clock.
export const LEVELS = [
  { level: 1, name: 'Beginner', depth: 1, randomShare: 0.5 },
  { level: 2, name: 'Novice', depth: 1, randomShare: 0.2 },
  { level: 3, name: 'Casual', depth: 2, randomShare: 0.1 },
  { level: 4, name: 'Club', depth: 3, randomShare: 0 },
  { level: 5, name: 'Strong club', depth: 5, randomShare: 0 },
  { level: 6, name: 'Expert', depth: 7, randomShare: 0 },
  { level: 7, name: 'Master', depth: 8, randomShare: 0 },
  { level: 8, name: 'Full strength', depth: null, randomShare: 0 },
];

export const FULL_STRENGTH = LEVELS.length;

export function levelOf(number) {
  return LEVELS.find((entry) => entry.level === number) || LEVELS[LEVELS.length - 1];
}

// "Level 3 (Casual): depth 2, 10 % random moves"
export function levelText(entry) {
  const parts = [entry.depth === null ? 'on the clock' : `depth ${entry.depth}`];
  if (entry.randomShare > 0) parts.push(`${Math.round(entry.randomShare * 100)} % random moves`);
  return `Level ${entry.level} (${entry.name}): ${parts.join(', ')}`;
}

// The search limits of a level's move: its depth, or `clockLimits` (the
// game's clock as the page sends it) at full strength.
export function levelLimits(entry, clockLimits) {
  return entry.depth === null ? clockLimits : { depth: entry.depth };
}

// A random legal move (an item of `moves`) in place of the engine's, or null
// to play the engine's. `random` gives numbers in [0, 1), one or two a move.
export function levelRandomMove(entry, moves, random = Math.random) {
  if (!moves.length || entry.randomShare <= 0 || random() >= entry.randomShare) return null;
  return moves[Math.min(moves.length - 1, Math.floor(random() * moves.length))];
}
