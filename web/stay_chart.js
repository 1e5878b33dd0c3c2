// The chart of a spell's price against its length of stay, drawn as inline
// SVG from the points the server priced (the page knows no pricing rule): the
// curve, the trim point and this record's stay marked, with a title and a
// description for screen readers and every figure also in a table.
import { el } from './dom.js';

const svgNs = 'http://www.w3.org/2000/svg';
const size = { width: 560, height: 260, left: 64, right: 16, top: 16, bottom: 44 };

function svg(tag, attrs = {}, ...children) {
  const element = document.createElementNS(svgNs, tag);
  for (const [name, value] of Object.entries(attrs)) element.setAttribute(name, String(value));
  for (const child of children) element.append(child);
  return element;
}

// A round step that cuts `span` into about `count` parts: 1, 2 or 5 times a power of ten.
function niceStep(span, count) {
  const rough = Math.max(span / count, 1e-9);
  const power = 10 ** Math.floor(Math.log10(rough));
  return [1, 2, 5, 10].map((factor) => factor * power).find((step) => step >= rough);
}

function ticks(low, high, count) {
  const step = niceStep(high - low, count);
  const values = [];
  for (let value = Math.ceil(low / step) * step; value <= high + step / 1e6; value += step) values.push(value);
  return values;
}

function days(count) {
  return `${count} ${count === 1 ? 'day' : 'days'}`;
}

// stays: the answer's "Stays" ({Stay, TrimDays, ShortStayDays, Points}),
// currency: the price's.
export function stayChart(stays, currency) {
  const id = 'stay-chart';
  const points = stays.Points.map((point) => ({ stay: point.Stay, total: point.Total, value: Number(point.Total) }));
  const own = points.find((point) => point.stay === stays.Stay);
  const lastStay = points.at(-1)?.stay ?? 0;
  const highest = Math.max(...points.map((point) => point.value), 0);
  const lowest = Math.min(...points.map((point) => point.value), 0);
  // The top of the scale is the first round figure at or above the highest price.
  const yStep = niceStep((highest || 1) - lowest, 4);
  const yTop = Math.ceil((highest || 1) / yStep) * yStep;
  const yTicks = ticks(lowest, yTop, 4);
  const plot = { width: size.width - size.left - size.right, height: size.height - size.top - size.bottom };
  const x = (stay) => size.left + (lastStay === 0 ? 0 : (stay / lastStay) * plot.width);
  const y = (value) => size.top + plot.height - ((value - lowest) / (yTop - lowest || 1)) * plot.height;

  const trim = stays.TrimDays !== undefined ? `, the trim point at ${days(stays.TrimDays)}` : ', no trim point';
  const description = `The price from ${days(0)} to ${days(lastStay)}${trim}`
    + (own ? `; this record's stay of ${days(own.stay)} is paid ${own.total} ${currency}.` : '.');
  const chart = svg('svg', {
    class: 'stay-chart-svg',
    role: 'img',
    viewBox: `0 0 ${size.width} ${size.height}`,
    'aria-labelledby': `${id}-title ${id}-desc`,
  }, svg('title', { id: `${id}-title` }, `Price (${currency}) against length of stay`),
  svg('desc', { id: `${id}-desc` }, description));

  const axes = svg('g', { class: 'axes', 'aria-hidden': 'true' });
  for (const value of yTicks) {
    axes.append(svg('line', { class: 'grid', x1: size.left, x2: size.left + plot.width, y1: y(value), y2: y(value) }),
                svg('text', { x: size.left - 6, y: y(value) + 4, 'text-anchor': 'end' }, String(Number(value.toFixed(6)))));
  }
  for (const stay of ticks(0, lastStay || 1, 8).filter((value) => value <= lastStay)) {
    axes.append(svg('text', { x: x(stay), y: size.top + plot.height + 16, 'text-anchor': 'middle' }, String(stay)));
  }
  axes.append(svg('line', { class: 'axis', x1: size.left, x2: size.left + plot.width, y1: y(lowest), y2: y(lowest) }),
              svg('line', { class: 'axis', x1: size.left, x2: size.left, y1: size.top, y2: size.top + plot.height }),
              svg('text', { x: size.left + plot.width / 2, y: size.height - 6, 'text-anchor': 'middle' }, 'Length of stay (days)'));
  chart.append(axes);

  if (stays.TrimDays !== undefined && stays.TrimDays <= lastStay) {
    chart.append(svg('g', { class: 'trim-point', 'data-days': stays.TrimDays, 'aria-hidden': 'true' },
                     svg('line', { x1: x(stays.TrimDays), x2: x(stays.TrimDays), y1: size.top, y2: size.top + plot.height }),
                     svg('text', { x: x(stays.TrimDays) + 4, y: size.top + 12 }, `trim point ${stays.TrimDays}`)));
  }
  chart.append(svg('polyline', {
    class: 'curve',
    'aria-hidden': 'true',
    points: points.map((point) => `${x(point.stay).toFixed(1)},${y(point.value).toFixed(1)}`).join(' '),
  }));
  if (own) {
    chart.append(svg('g', { class: 'record-stay', 'data-stay': own.stay, 'data-total': own.total, 'aria-hidden': 'true' },
                     svg('circle', { cx: x(own.stay), cy: y(own.value), r: 5 }),
                     svg('text', { x: x(own.stay), y: y(own.value) - 10, 'text-anchor': own.stay > lastStay / 2 ? 'end' : 'start' },
                         `this record: ${own.total}`)));
  }

  const rows = points.map((point) => el('tr', { class: point === own ? 'own' : '' },
                                          el('th', { text: String(point.stay), attrs: { scope: 'row' } }),
                                          el('td', { text: point.total }),
                                          el('td', { text: [point.stay === stays.TrimDays ? 'trim point' : '',
                                                            point === own ? 'this record' : ''].filter(Boolean).join(', ') })));
  const table = el('table', { class: 'stay-figures', attrs: { 'data-testid': 'stay-figures' } },
                   el('caption', { text: `Price (${currency}) at each length of stay` }),
                   el('thead', {}, el('tr', {}, el('th', { text: 'Stay (days)', attrs: { scope: 'col' } }),
                                      el('th', { text: `Price (${currency})`, attrs: { scope: 'col' } }),
                                      el('th', { text: 'Note', attrs: { scope: 'col' } }))),
                   el('tbody', {}, ...rows));
  return el('figure', { class: 'stay-chart', attrs: { 'data-testid': 'stay-chart' } }, chart,
            el('figcaption', { text: description }),
            el('details', { class: 'stay-details' }, el('summary', { text: 'The figures' }), table));
}
