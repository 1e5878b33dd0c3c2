// The grouping page: loads the schema and the table sets the server holds,
// keeps one record per grouping method (spell items, episodes, the selected
// episode, the last result), builds the form for the chosen method and sends
// the record for grouping, with one set or with two side by side, and with a
// tariff set chosen has each result priced.
import {
  buildRequest, copyEpisode, describeSchema, itemNames, newEpisode, newSpell, placeErrors,
} from './fields.js';
import { renderSideBySide } from './compare.js';
import { el } from './dom.js';
import { renderFields, renderTabs } from './form.js';
import { pricePanel } from './price.js';
import { renderResult } from './result.js';
import { splitExplanation, whyPanel } from './why.js';
import { describeFields, wordsFor } from './words.js';

const page = {
  form: document.getElementById('record-form'),
  mode: document.getElementById('mode'),
  tablesRow: document.getElementById('tables-row'),
  tables: document.getElementById('tables'),
  compareWith: document.getElementById('compare-with'),
  tariffsRow: document.getElementById('tariffs-row'),
  tariffs: document.getElementById('tariffs'),
  spellFields: document.getElementById('spell-fields'),
  episodes: document.getElementById('episodes'),
  tabs: document.getElementById('episode-tabs'),
  panel: document.getElementById('episode-panel'),
  add: document.getElementById('add-episode'),
  copy: document.getElementById('copy-episode'),
  remove: document.getElementById('remove-episode'),
  group: document.getElementById('group'),
  status: document.getElementById('status'),
  result: document.getElementById('result'),
  resultEmpty: document.getElementById('result-empty'),
  resultBody: document.getElementById('result-body'),
  extraSpell: document.getElementById('extra-spell'),
  extraEpisode: document.getElementById('extra-episode'),
};

const modes = new Map();
const records = new Map();
let mode = null;
let grouping = false;
let itemWords = null;  // the default set's words, for the fields' tooltips

function setStatus(text, kind = '') {
  page.status.textContent = text;
  page.status.className = `status ${kind}`;
}

function record() {
  if (!records.has(mode.name)) {
    records.set(mode.name, {
      spell: newSpell(mode),
      episodes: [newEpisode(mode, 1)],
      selected: 0,
      extraSpell: '',
      extraEpisode: '',
      result: null,       // the last grouping: request, response, explanations, words,
                          // placed errors, tables, price (null without a tariff set),
                          // and the other set's {tables, words, response,
                          // explanations, price} when side by side
      fieldErrors: true,  // whether its errors still match the episodes shown
    });
  }
  return records.get(mode.name);
}

// The form no longer shows what was grouped.
function markChanged() {
  const current = record();
  if (current.result && !current.result.stale) {
    current.result.stale = true;
    page.result.classList.add('stale');
  }
}

function errorsBeside(index) {
  const current = record();
  if (!current.result || !current.fieldErrors) return null;
  return current.result.placed.episodes[index] ?? null;
}

function renderSpell() {
  const current = record();
  const legend = page.spellFields.querySelector('legend');
  const holder = document.createElement('div');
  renderFields(holder, mode.spellFields, current.spell, {
    idPrefix: 'spell',
    errors: null,
    onChange: markChanged,
  });
  page.spellFields.replaceChildren(legend, ...holder.childNodes);
  describeFields(page.spellFields, itemWords);
  page.spellFields.hidden = mode.spellFields.length === 0;
}

function renderEpisodes(focusTab = false) {
  const current = record();
  const count = current.episodes.length;
  const single = mode.maxEpisodes === 1;
  page.episodes.classList.toggle('single', single);
  page.tabs.hidden = single;
  page.add.hidden = page.copy.hidden = page.remove.hidden = single;
  page.add.disabled = page.copy.disabled = count >= mode.maxEpisodes;
  page.remove.disabled = count <= 1;
  const errorCounts = current.episodes.map((_, index) => {
    const beside = errorsBeside(index);
    return beside ? [...beside.values()].reduce((n, list) => n + list.length, 0) : 0;
  });
  renderTabs(page.tabs, count, current.selected, {
    panelId: page.panel.id,
    errorCounts,
    onSelect: (index, viaKeyboard) => selectEpisode(index, viaKeyboard),
  });
  page.panel.setAttribute('aria-labelledby', single ? 'episodes-heading' : `episode-tab-${current.selected}`);
  renderFields(page.panel, mode.episodeFields, current.episodes[current.selected], {
    idPrefix: `episode-${current.selected}`,
    errors: errorsBeside(current.selected),
    onChange: markChanged,
  });
  describeFields(page.panel, itemWords);
  if (focusTab) document.getElementById(`episode-tab-${current.selected}`)?.focus();
}

function selectEpisode(index, focusTab) {
  record().selected = index;
  renderEpisodes(focusTab);
}

// Shows an episode with errors beside its fields and puts the focus on the
// first of them.
function showEpisodeErrors(index) {
  selectEpisode(index, false);
  const first = page.panel.querySelector('[aria-invalid="true"]');
  (first ?? page.panel).focus();
}

function renderResultPanel() {
  const current = record();
  page.result.classList.toggle('stale', Boolean(current.result?.stale));
  if (!current.result) {
    page.resultEmpty.hidden = false;
    page.resultBody.replaceChildren();
    return;
  }
  page.resultEmpty.hidden = true;
  const { request, other } = current.result;
  // One set's result with the path to it, in the words of that set.
  const render = (container, side, placed) => {
    renderResult(container, {
      mode,
      request,
      response: side.response,
      placed,
      extraSpell: itemNames(request.ExtraSpellItems?.join(' ')),
      extraEpisode: itemNames(request.ExtraEpisodeItems?.join(' ')),
      onShowEpisode: showEpisodeErrors,
      words: side.words,
      explanations: side.explanations,
    });
    if (side.price) container.append(pricePanel(side.price));
    container.append(whyPanel(request, side.response, side.explanations, side.words));
  };
  page.result.classList.toggle('comparing', Boolean(other));
  if (!other) {
    render(page.resultBody, current.result, current.result.placed);
    return;
  }
  const episodes = current.episodes.length;
  renderSideBySide(page.resultBody, [{ name: current.result.tables, ...current.result }, { name: other.tables, ...other }],
                   (column, side) => render(column, side, placeErrors(mode, side.response, episodes)));
}

function renderAll() {
  const current = record();
  page.extraSpell.value = current.extraSpell;
  page.extraEpisode.value = current.extraEpisode;
  renderSpell();
  renderEpisodes();
  renderResultPanel();
}

// Episodes added, copied or removed: errors beside fields would land on the
// wrong episodes now, so only the result panel keeps them.
function episodesChanged() {
  record().fieldErrors = false;
  markChanged();
  renderEpisodes(true);
}

page.add.addEventListener('click', () => {
  const current = record();
  if (current.episodes.length >= mode.maxEpisodes) return;
  current.episodes.push(newEpisode(mode, current.episodes.length + 1));
  current.selected = current.episodes.length - 1;
  episodesChanged();
});

page.copy.addEventListener('click', () => {
  const current = record();
  if (current.episodes.length >= mode.maxEpisodes) return;
  const source = current.episodes[current.selected];
  current.episodes.push(copyEpisode(mode, source, current.episodes.length + 1));
  current.selected = current.episodes.length - 1;
  episodesChanged();
  setStatus(`Episode ${current.selected + 1} is a copy of episode ${current.episodes.indexOf(source) + 1}.`);
});

page.remove.addEventListener('click', () => {
  const current = record();
  if (current.episodes.length <= 1) return;
  current.episodes.splice(current.selected, 1);
  current.selected = Math.max(0, current.selected - 1);
  episodesChanged();
});

page.extraSpell.addEventListener('input', () => { record().extraSpell = page.extraSpell.value; markChanged(); });
page.extraEpisode.addEventListener('input', () => { record().extraEpisode = page.extraEpisode.value; markChanged(); });

page.mode.addEventListener('change', () => {
  mode = modes.get(page.mode.value);
  renderAll();
  setStatus('');
});

page.tables.addEventListener('change', markChanged);
page.compareWith.addEventListener('change', markChanged);
page.tariffs.addEventListener('change', markChanged);

// The response to the request under the set `tables` ('' for the server's
// only one).
// `explained`: asks for the response with its explanation (api/explain).
async function groupWith(tables, request, explained = false) {
  const path = explained ? 'api/explain' : 'api/group';
  const url = tables ? `${path}?tables=${encodeURIComponent(tables)}` : path;
  const answer = await fetch(url, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', Accept: 'application/json' },
    body: JSON.stringify(request),
  });
  if (!answer.ok) throw new Error(`the server answered ${answer.status}: ${(await answer.text()).trim()}`);
  return answer.json();
}

// What POST /api/price answers for the request under the set `tables`,
// priced with `tariffs`; null without a tariff set, {error} when the server
// refused it, so that the result still shows.
async function priceWith(tables, tariffs, request) {
  if (!tariffs) return null;
  const query = new URLSearchParams({ tariffs });
  if (tables) query.set('tables', tables);
  try {
    const answer = await fetch(`api/price?${query}`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json', Accept: 'application/json' },
      body: JSON.stringify(request),
    });
    if (!answer.ok) return { error: `the server answered ${answer.status}: ${(await answer.text()).trim()}` };
    return await answer.json();
  } catch (error) {
    return { error: error.message };
  }
}

async function group() {
  if (grouping || !mode) return;
  const current = record();
  const request = buildRequest(mode, current.spell, current.episodes,
                               { spell: current.extraSpell, episode: current.extraEpisode });
  const tables = page.tablesRow.hidden ? '' : page.tables.value;
  const otherTables = page.tablesRow.hidden || page.compareWith.value === tables ? '' : page.compareWith.value;
  const tariffs = page.tariffsRow.hidden ? '' : page.tariffs.value;
  grouping = true;
  page.form.setAttribute('aria-busy', 'true');
  setStatus('Grouping…');
  try {
    // Both sets explain their result, each in its own words.
    const [explained, words, price, otherExplained, otherWords, otherPrice] = await Promise.all([
      groupWith(tables, request, true),
      wordsFor(tables),
      priceWith(tables, tariffs, request),
      otherTables ? groupWith(otherTables, request, true) : null,
      otherTables ? wordsFor(otherTables) : null,
      otherTables ? priceWith(otherTables, tariffs, request) : null,
    ]);
    const { response, explanations } = splitExplanation(explained);
    const placed = placeErrors(mode, response, current.episodes.length);
    const other = otherExplained
      ? { tables: otherTables, words: otherWords, price: otherPrice, ...splitExplanation(otherExplained) } : null;
    current.result = { request, response, explanations, words, placed, tables, price, other, stale: false };
    current.fieldErrors = true;
    renderEpisodes();
    renderResultPanel();
    const errors = (response.Errors?.length ?? 0) +
                   (response.Episodes ?? []).reduce((n, episode) => n + (episode.Errors?.length ?? 0), 0);
    // The spell's HRG where the method reports one, else the only episode's.
    const returned = response.Episodes ?? [];
    const hrg = !mode.hideSpellOutput ? response.HRG : returned.length === 1 ? returned[0].HRG : undefined;
    const what = hrg ? `: HRG ${hrg}` : returned.length > 1 ? ` ${returned.length} episodes` : '';
    setStatus(`Grouped${what}${errors ? `, ${errors} ${errors === 1 ? 'error' : 'errors'}` : ''}.`,
              response.Success ? 'ok' : 'failed');
  } catch (error) {
    setStatus(`Not grouped: ${error.message}`, 'failed');
  } finally {
    grouping = false;
    page.form.removeAttribute('aria-busy');
  }
}

page.form.addEventListener('submit', (event) => {
  event.preventDefault();
  group();
});

// The table sets the server holds, for the selectors; with one set (or a
// server that does not list them) the selectors stay hidden.
async function loadTables() {
  let listed = [];
  try {
    const answer = await fetch('api/tables', { headers: { Accept: 'application/json' } });
    if (answer.ok) listed = (await answer.json()).Tables ?? [];
  } catch {
    // the page works with the one set
  }
  if (listed.length < 2) return;
  const options = (extra) => extra.concat(listed.map((set) => {
    const option = document.createElement('option');
    option.value = set.Name;
    option.textContent = set.Name;
    return option;
  }));
  const none = document.createElement('option');
  none.value = '';
  none.textContent = 'nothing (one result)';
  page.tables.replaceChildren(...options([]));
  page.compareWith.replaceChildren(...options([none]));
  const wanted = new URLSearchParams(window.location.search);
  page.tables.value = listed.some((set) => set.Name === wanted.get('tables')) ? wanted.get('tables') : listed[0].Name;
  page.compareWith.value = listed.some((set) => set.Name === wanted.get('compare')) ? wanted.get('compare') : '';
  page.tablesRow.hidden = false;
}

// The tariff sets the server prices with, for the tariff selector: "none"
// first, so that a result is priced only when a set is chosen. Without any
// the selector stays hidden.
async function loadTariffs() {
  let listed = [];
  try {
    const answer = await fetch('api/tariffs', { headers: { Accept: 'application/json' } });
    if (answer.ok) listed = (await answer.json()).Tariffs ?? [];
  } catch {
    // the page works without prices
  }
  if (listed.length === 0) return;
  const none = el('option', { text: 'none (no price)', attrs: { value: '' } });
  page.tariffs.replaceChildren(none, ...listed.map((set) => el('option', {
    text: set.Title ? `${set.Name}: ${set.Title}` : set.Name,
    attrs: { value: set.Name },
  })));
  const wanted = new URLSearchParams(window.location.search).get('tariffs');
  page.tariffs.value = listed.some((set) => set.Name === wanted) ? wanted : '';
  page.tariffsRow.hidden = false;
}

async function start() {
  await Promise.all([loadTables(), loadTariffs()]);
  let schema;
  const wordsLoaded = wordsFor(page.tablesRow.hidden ? '' : page.tables.value);
  try {
    const answer = await fetch('api/schema', { headers: { Accept: 'application/json' } });
    if (!answer.ok) throw new Error(`the server answered ${answer.status}`);
    schema = await answer.json();
  } catch (error) {
    setStatus(`The schema could not be loaded: ${error.message}`, 'failed');
    return;
  }
  itemWords = await wordsLoaded;
  for (const described of describeSchema(schema)) modes.set(described.name, described);
  if (modes.size === 0) {
    setStatus('The grouper describes no grouping method: did its tables prepare?', 'failed');
    return;
  }
  page.mode.replaceChildren(...[...modes.values()].map((described) => {
    const option = document.createElement('option');
    option.value = described.name;
    option.textContent = described.description || described.name;
    return option;
  }));
  const wanted = new URLSearchParams(window.location.search).get('mode');
  mode = modes.get(wanted) ?? modes.get('APC') ?? modes.values().next().value;
  page.mode.value = mode.name;
  page.mode.disabled = false;
  page.group.disabled = false;
  renderAll();
}

start();
