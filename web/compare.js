// One record's results under two table sets side by side: each rendered as
// the single result is, in a column of its own, with the HRGs, output items
// and outcomes that differ marked in both columns.
import { el } from './dom.js';

function same(a, b) {
  return JSON.stringify(a) === JSON.stringify(b);
}

// The member names whose values differ between two records.
function differingNames(a, b) {
  const names = new Set();
  for (const name of new Set([...Object.keys(a ?? {}), ...Object.keys(b ?? {})])) {
    if (name !== 'Episodes' && !same(a?.[name], b?.[name])) names.add(name);
  }
  return names;
}

// What differs: the spell's members, and each episode's by position.
export function differences(first, second) {
  const episodes = [];
  const count = Math.max(first.Episodes?.length ?? 0, second.Episodes?.length ?? 0);
  for (let i = 0; i < count; i += 1) {
    episodes.push(differingNames(first.Episodes?.[i], second.Episodes?.[i]));
  }
  return { spell: differingNames(first, second), episodes };
}

// Readable names of what differs, for the line above the columns.
export function describeDifferences(found) {
  const parts = [...found.spell].map((name) => (name === 'Success' ? 'outcome' : name));
  found.episodes.forEach((names, index) => {
    for (const name of names) parts.push(`episode ${index + 1} ${name === 'Success' ? 'outcome' : name}`);
  });
  return parts;
}

// Marks, inside one rendered result, what `found` says differs.
function mark(column, found) {
  const markBlock = (block, names) => {
    if (!block) return;
    if (names.has('HRG')) block.querySelector('.hrg')?.classList.add('differs');
    if (names.has('Success')) block.querySelector('.badge-outcome')?.classList.add('differs');
    for (const item of block.querySelectorAll('.item')) {
      if (names.has(item.querySelector('dt')?.textContent)) item.classList.add('differs');
    }
  };
  markBlock(column.querySelector('.spell-result'), found.spell);
  if (found.spell.has('Success')) column.querySelector('[data-testid="outcome"]')?.classList.add('differs');
  found.episodes.forEach((names, index) => {
    markBlock(column.querySelector(`.episode-result[data-episode="${index}"]`), names);
  });
}

// Element ids are made unique per column, and the references to them follow.
function prefixIds(column, prefix) {
  for (const element of column.querySelectorAll('[id]')) element.id = `${prefix}${element.id}`;
  for (const element of column.querySelectorAll('[aria-labelledby]')) {
    const ids = element.getAttribute('aria-labelledby').split(/\s+/);
    element.setAttribute('aria-labelledby', ids.map((id) => `${prefix}${id}`).join(' '));
  }
}

// Replaces container's content with both results. sides: [{name, response,
// ...}, ...] of two; render(column, side) draws one side's result into a column.
export function renderSideBySide(container, sides, render) {
  const found = differences(sides[0].response, sides[1].response);
  const listed = describeDifferences(found);
  const heading = listed.length === 0
    ? el('p', { class: 'comparison same', text: `The same result under ${sides[0].name} and ${sides[1].name}.`,
                attrs: { 'data-testid': 'comparison' } })
    : el('p', { class: 'comparison differs', attrs: { 'data-testid': 'comparison' } },
         `${listed.length} ${listed.length === 1 ? 'difference' : 'differences'} between ${sides[0].name} and `
         + `${sides[1].name}: ${listed.join(', ')}.`);
  const columns = el('div', { class: 'side-by-side' });
  sides.forEach((side, index) => {
    const body = el('div');
    render(body, side);
    prefixIds(body, `side-${index}-`);
    mark(body, found);
    columns.append(el('section', { class: 'side', attrs: { 'aria-label': `Result under ${side.name}`, 'data-side': index } },
                      el('h3', { class: 'side-name', text: side.name }), body));
  });
  container.replaceChildren(heading, columns);
}
