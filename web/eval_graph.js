// The evaluation over a game as an SVG: one point for each ply that has a
// score, from White's side, White's advantage upwards, in pawns clipped at
// +-LIMIT; a mate stands at the edge with its label ("#3", "M"). The axis
// is labelled in pawns; the ply shown has a cursor, and a click on the graph
// picks the nearest ply.
const LIMIT = 5;
const WIDTH = 400;
const HEIGHT = 120;
const LEFT = 22;
const SVG_NS = 'http://www.w3.org/2000/svg';

function element(name, attributes, text) {
  const node = document.createElementNS(SVG_NS, name);
  for (const [key, value] of Object.entries(attributes)) node.setAttribute(key, String(value));
  if (text !== undefined) node.textContent = text;
  return node;
}

// points[ply]: {cp, mate} from White's side, or null; plies: the line's
// length in plies; current: the ply shown, or null off the line;
// onPick(ply) when the graph is clicked.
export function drawEvalGraph(svg, points, plies, current, onPick) {
  svg.replaceChildren();
  const span = Math.max(plies, 20);
  const x = (ply) => LEFT + (ply / span) * (WIDTH - LEFT - 4);
  const y = (pawns) => HEIGHT / 2 - (Math.max(-LIMIT, Math.min(LIMIT, pawns)) / LIMIT) * (HEIGHT / 2 - 8);
  svg.append(element('rect', { x: LEFT, y: 0, width: WIDTH - LEFT, height: HEIGHT / 2, class: 'eval-white-half' }));
  svg.append(
    element('rect', { x: LEFT, y: HEIGHT / 2, width: WIDTH - LEFT, height: HEIGHT / 2, class: 'eval-black-half' }),
  );
  for (const pawns of [LIMIT, 0, -LIMIT]) {
    svg.append(element('line', { x1: LEFT, y1: y(pawns), x2: WIDTH, y2: y(pawns), class: 'eval-axis' }));
    const label = pawns > 0 ? `+${pawns}` : pawns < 0 ? `\u2212${-pawns}` : '0';
    svg.append(element('text', { x: LEFT - 3, y: y(pawns) + 3, class: 'eval-label', 'text-anchor': 'end' }, label));
  }
  svg.append(element('text', { x: LEFT + 3, y: 16, class: 'eval-label' }, 'pawns'));
  // The plies along the bottom, every ten (every twenty in a long game).
  const every = span > 100 ? 20 : 10;
  for (let ply = every; ply < span; ply += every) {
    svg.append(element('text', { x: x(ply), y: HEIGHT - 2, class: 'eval-label', 'text-anchor': 'middle' }, ply));
  }
  svg.append(element('text', { x: WIDTH - 2, y: HEIGHT - 10, class: 'eval-label', 'text-anchor': 'end' }, 'ply'));
  if (current !== null && current > 0) {
    svg.append(element('line', { x1: x(current), y1: 0, x2: x(current), y2: HEIGHT, class: 'eval-cursor' }));
  }
  const drawn = [];
  points.forEach((point, ply) => {
    if (!point || point.cp === null || point.cp === undefined) return;
    const mate = Math.abs(point.cp) >= 10000;
    const py = mate ? (point.cp > 0 ? 4 : HEIGHT - 4) : y(point.cp / 100);
    drawn.push({ ply, px: x(ply), py, mate, point });
  });
  if (drawn.length > 1) {
    const line = drawn.map(({ px, py }) => `${px.toFixed(1)},${py.toFixed(1)}`).join(' ');
    svg.append(element('polyline', { points: line, class: 'eval-line' }));
  }
  for (const { ply, px, py, mate, point } of drawn) {
    svg.append(element('circle', { cx: px, cy: py, r: 2, class: 'eval-point', 'data-ply': ply }));
    if (mate) {
      const label = point.mate !== null && point.mate !== undefined ? `#${point.mate}` : point.cp > 0 ? 'M' : '\u2212M';
      svg.append(
        element(
          'text',
          { x: px, y: point.cp > 0 ? 12 : HEIGHT - 8, class: 'eval-mate', 'text-anchor': 'middle' },
          label,
        ),
      );
    }
  }
  svg.onclick = (event) => {
    if (!onPick) return;
    const box = svg.getBoundingClientRect();
    const at = ((event.clientX - box.left) / box.width) * WIDTH;
    const ply = Math.round(((at - LEFT) / (WIDTH - LEFT - 4)) * span);
    onPick(Math.max(0, Math.min(plies, ply)));
  };
}
