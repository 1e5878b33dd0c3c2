// The result of one grouping, shown beside the form: the outcome, the spell's
// and every episode's HRG and output items (an HRG and a grouping method flag
// with their words), the errors that have no field of their own in the form,
// and the request and response as sent and received.
import { el, hiddenText } from './dom.js';
import { errorText } from './fields.js';
import { describeCode, hrgWords } from './words.js';

function valueOf(record, item, words) {
  if (!(item.name in record)) return el('span', { class: 'absent', text: '—', attrs: { title: 'not returned' } },
                                        hiddenText('not returned'));
  const value = record[item.name];
  if (Array.isArray(value)) {
    if (value.length === 0) return el('span', { class: 'empty-value', text: '(empty list)' });
    return el('span', { class: 'code', text: value.join(', ') });
  }
  if (value === '') return el('span', { class: 'empty-value', text: '(empty)' });
  const code = el('span', { class: 'code', text: String(value) });
  const text = item.name === 'GroupingMethodFlag' ? describeCode(words, String(value)) : '';
  return text ? el('span', {}, code, el('span', { class: 'words', text: ` ${text}` })) : code;
}

// The HRG in large type with its words, then every other item as a term and
// its value. `explain` is the record's explanation, when there is one.
function outputBlock(record, items, testId, words, explain) {
  const block = el('div', { class: 'output' });
  if (items.some((item) => item.name === 'HRG')) {
    const hrg = 'HRG' in record ? String(record.HRG) : '—';
    const text = 'HRG' in record ? hrgWords(words, hrg, record, explain) : '';
    block.append(el('p', { class: 'hrg' }, el('span', { class: 'hrg-label', text: 'HRG' }),
                    el('span', { class: 'hrg-code', text: hrg, attrs: { 'data-testid': testId } }),
                    text ? el('span', { class: 'hrg-words', text, attrs: { 'data-testid': `${testId}-words` } }) : null));
  }
  const list = el('dl', { class: 'items' });
  for (const item of items) {
    if (item.name === 'HRG') continue;
    list.append(el('div', { class: 'item' }, el('dt', { text: item.name }), el('dd', {}, valueOf(record, item, words))));
  }
  if (list.children.length > 0) block.append(list);
  return block;
}

function outcomeBadge(success) {
  return el('span', { class: `badge-outcome ${success ? 'ok' : 'failed'}`, text: success ? 'Grouped' : 'Errors' });
}

function withExtra(items, names) {
  const known = new Set(items.map((item) => item.name));
  return items.concat(names.filter((name) => !known.has(name)).map((name) => ({ name, list: false })));
}

function summarySection(mode, placed, episodes, onShowEpisode) {
  const listed = placed.summary;
  const beside = placed.episodes.map((errors) => [...errors.values()].reduce((n, list) => n + list.length, 0));
  if (listed.length === 0 && beside.every((n) => n === 0)) return null;
  const listFields = new Set(mode.episodeFields.filter((field) => field.list).map((field) => field.name));
  const section = el('section', { class: 'errors', attrs: { 'aria-labelledby': 'errors-heading' } },
                     el('h3', { text: 'Errors', attrs: { id: 'errors-heading' } }));
  if (listed.length > 0) {
    const list = el('ul', { class: 'error-list', attrs: { 'data-testid': 'error-summary' } });
    for (const { episode, error } of listed) {
      const where = episode === null ? 'Spell' : `Episode ${episode + 1}`;
      const isList = episode !== null && listFields.has(error.Field);
      list.append(el('li', {}, el('span', { class: 'where', text: where }), ' ',
                     el('span', { class: 'code', text: error.Field ?? '' }), ' ',
                     errorText(error, isList)));
    }
    section.append(list);
  }
  const links = el('ul', { class: 'beside-links' });
  beside.forEach((count, index) => {
    if (count === 0 || index >= episodes) return;
    const text = `Episode ${index + 1}: ${count} ${count === 1 ? 'error' : 'errors'} beside ${count === 1 ? 'its field' : 'their fields'}`;
    links.append(el('li', {}, el('button', {
      class: 'link',
      text,
      attrs: { type: 'button' },
      on: { click: () => onShowEpisode(index) },
    })));
  });
  if (links.children.length > 0) section.append(links);
  return section;
}

function jsonDetails(request, response) {
  return el('details', { class: 'json' }, el('summary', { text: 'Request and response (JSON)' }),
            el('h4', { text: 'Request' }), el('pre', { text: JSON.stringify(request, null, 2) }),
            el('h4', { text: 'Response' }), el('pre', { text: JSON.stringify(response, null, 2) }));
}

// Replaces container's content with the result. options: mode, request,
// response, placed (from placeErrors), extraSpell and extraEpisode (item
// names asked for besides the mode's own), onShowEpisode(index), words (of
// the set that grouped), explanations (from splitExplanation, or null).
export function renderResult(container, options) {
  const { mode, request, response, placed } = options;
  const parts = [];
  const episodes = Array.isArray(response.Episodes) ? response.Episodes : null;
  if (!episodes) {
    parts.push(el('p', { class: 'outcome failed', text: 'The grouper could not read the request.' }));
    parts.push(jsonDetails(request, response));
    container.replaceChildren(...parts);
    return;
  }
  const errorCount = (response.Errors?.length ?? 0) +
                     episodes.reduce((n, episode) => n + (episode.Errors?.length ?? 0), 0);
  parts.push(el('p', { class: `outcome ${response.Success ? 'ok' : 'failed'}`, attrs: { 'data-testid': 'outcome' } },
                outcomeBadge(response.Success === true),
                ` ${mode.description}: ${episodes.length} ${episodes.length === 1 ? 'episode' : 'episodes'}, ` +
                `${errorCount} ${errorCount === 1 ? 'error' : 'errors'}`));

  if (!mode.hideSpellOutput) {
    const spell = el('section', { class: 'spell-result', attrs: { 'aria-labelledby': 'spell-result-heading' } },
                     el('h3', { attrs: { id: 'spell-result-heading' } }, 'Spell',
                        'Id' in response ? el('span', { class: 'id', text: ` Id ${response.Id}` }) : null));
    spell.append(outputBlock(response, withExtra(mode.spellOutput, options.extraSpell), 'spell-hrg',
                             options.words, options.explanations?.spell));
    parts.push(spell);
  }

  const summary = summarySection(mode, placed, episodes.length, options.onShowEpisode);
  if (summary) parts.push(summary);

  const list = el('div', { class: 'episode-results' });
  episodes.forEach((episode, index) => {
    const headingId = `episode-result-${index}`;
    const card = el('section', { class: 'episode-result', attrs: { 'aria-labelledby': headingId, 'data-episode': index } });
    const heading = el('h3', { attrs: { id: headingId } }, `Episode ${index + 1}`,
                       'Id' in episode ? el('span', { class: 'id', text: ` Id ${episode.Id}` }) : null, ' ',
                       outcomeBadge(episode.Success === true));
    card.append(heading, outputBlock(episode, withExtra(mode.episodeOutput, options.extraEpisode),
                                     `episode-hrg-${index}`, options.words,
                                     options.explanations?.episodes?.[index]));
    list.append(card);
  });
  parts.push(list, jsonDetails(request, response));
  container.replaceChildren(...parts);
}
