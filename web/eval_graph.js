// The evaluation over the game's moves as an SVG line: one point for each
// ply that carries a score (the engine's last score for its move, from
// White's side), White's advantage upwards, clipped at +-LIMIT pawns.
const LIMIT = 5;
const WIDTH = 400;
const HEIGHT = 120;
const SVG_NS = 'http://www.w3.org/2000/svg';

function element(name, attributes) {
  const node = document.createElementNS(SVG_NS, name);
  for (const [key, value] of Object.entries(attributes)) node.setAttribute(key, String(value));
  return node;
}

// scores[i]: the score after ply i + 1, or null; current: the ply shown.
export function drawEvalGraph(svg, scores, current) {
  svg.replaceChildren();
  const plies = Math.max(scores.length, 20);
  const x = (ply) => (ply / plies) * WIDTH;
  const y = (pawns) => HEIGHT / 2 - (Math.max(-LIMIT, Math.min(LIMIT, pawns)) / LIMIT) * (HEIGHT / 2 - 4);
  svg.append(element('rect', { x: 0, y: 0, width: WIDTH, height: HEIGHT / 2, class: 'eval-white-half' }));
  svg.append(element('rect', { x: 0, y: HEIGHT / 2, width: WIDTH, height: HEIGHT / 2, class: 'eval-black-half' }));
  svg.append(element('line', { x1: 0, y1: HEIGHT / 2, x2: WIDTH, y2: HEIGHT / 2, class: 'eval-axis' }));
  if (current > 0) {
    svg.append(element('line', { x1: x(current), y1: 0, x2: x(current), y2: HEIGHT, class: 'eval-cursor' }));
  }
  const points = [];
  scores.forEach((pawns, i) => {
    if (pawns !== null && pawns !== undefined) points.push([x(i + 1), y(pawns)]);
  });
  if (points.length === 0) return;
  const line = points.map(([px, py]) => `${px.toFixed(1)},${py.toFixed(1)}`).join(' ');
  svg.append(element('polyline', { points: line, class: 'eval-line' }));
  for (const [px, py] of points) svg.append(element('circle', { cx: px, cy: py, r: 2, class: 'eval-point' }));
}
