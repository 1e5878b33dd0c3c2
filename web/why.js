// The "Why" panel: how the grouper reached each HRG, for a coder to read. For
// the spell and every episode: the HRG with its words, the steps that fired
// (table row, its rules), the chapters' candidates with the winner, and each
// diagnosis and procedure of the record marked with its role. Also the words
// for data items (field tooltips) and for HRG and flag codes.
import { el } from './dom.js';

let words = { Items: {}, Codes: {} };

// Loads the words once; the page works without them.
export async function loadDescriptions() {
  try {
    const answer = await fetch('api/descriptions', { headers: { Accept: 'application/json' } });
    if (answer.ok) words = await answer.json();
  } catch {
    // no words: codes and names are shown as they are
  }
}

export function describeCode(code) {
  return words.Codes?.[code] ?? '';
}

// Gives every field label (or list legend) in `root` its item's words as a tooltip.
export function describeFields(root) {
  for (const field of root.querySelectorAll('[data-field]')) {
    const text = words.Items?.[field.dataset.field];
    const label = field.querySelector('label, legend');
    if (text && label) label.title = text;
  }
}

// The explained response split into the response as the grouper writes it and
// the explanations of the spell and of each episode.
export function splitExplanation(explained) {
  const response = { ...explained };
  const spell = response.Explain ?? null;
  delete response.Explain;
  const episodes = [];
  if (Array.isArray(response.Episodes)) {
    response.Episodes = response.Episodes.map((episode) => {
      const { Explain: explain, ...rest } = episode ?? {};
      episodes.push(explain ?? null);
      return rest;
    });
  }
  return { response, explanations: { spell, episodes } };
}

function codeWithWords(code, className = 'code') {
  const text = describeCode(code);
  return el('span', {}, el('span', { class: className, text: code }), text ? ` ${text}` : '');
}

function ruleItem(rule, prefix = '') {
  return el('li', { class: rule.Held ? 'held' : 'failed' },
            `${prefix}${rule.Held ? 'holds' : 'fails'}: `, el('span', { class: 'code', text: rule.RuleSet }), ` ${rule.Rule}`);
}

function stepItem(step) {
  const item = el('li', {}, el('strong', { text: step.Step }), `: ${step.Outcome}`);
  if (step.Table || step.Row) {
    item.append(' ', el('span', { class: 'why-row', text: [step.Table, step.Row].filter(Boolean).join(' · ') }));
  }
  const rules = el('ul', { class: 'why-rules' });
  for (const rule of step.Rules ?? []) rules.append(ruleItem(rule));
  // The rows passed over before the one that fired, each with the rule that failed.
  for (const tried of step.Tried ?? []) {
    const line = el('li', { class: 'failed why-tried' }, 'not ', el('span', { class: 'code', text: tried.HRG }),
                    ' ', el('span', { class: 'why-row', text: tried.Row }));
    if (tried.Failed) {
      line.append(`: ${tried.Gate ? 'its gate fails' : 'fails'}: `, el('span', { class: 'code', text: tried.Failed.RuleSet }),
                  ` ${tried.Failed.Rule}`);
    }
    rules.append(line);
  }
  if (rules.children.length > 0) item.append(rules);
  return item;
}

// The codes of one list as sent, in order, each with the one role the
// explanation gives it (`episode` names the episode of a spell's code).
function codeList(name, codes, traced, episode = 0, heading = name) {
  if (!Array.isArray(codes) || codes.length === 0) return null;
  const list = el('ol', { class: 'why-codes', attrs: { 'aria-label': heading } });
  codes.forEach((code, index) => {
    const role = traced.find((entry) => entry.List === name && (entry.Episode ?? 0) === episode
                                        && entry.Position === index + 1);
    const item = el('li', { attrs: { 'data-role': role?.Role ?? '' } }, el('span', { class: 'code', text: code || '(empty)' }));
    if (role) {
      const where = [role.Step, role.Row].filter(Boolean).join(' · ');
      item.append(' ', el('span', { class: `role role-${role.Role.replace(/ /g, '-')}`, text: role.Role }));
      if (where) item.append(' ', el('span', { class: 'why-row', text: where }));
      if (role.By) item.append(el('span', { class: 'why-by', text: ` (${role.By})` }));
    }
    list.append(item);
  });
  return el('div', {}, el('h5', { text: heading }), list);
}

function recordPanel(title, explain, record, testId, episodes = null) {
  const section = el('section', { class: 'why-record', attrs: { 'data-testid': testId } });
  section.append(el('h4', {}, title, explain.HRG ? ': ' : '', explain.HRG ? codeWithWords(explain.HRG, 'code why-hrg') : ''));
  if (explain.DominantEpisode) {
    section.append(el('p', { class: 'why-dominant', text: `From episode ${explain.DominantEpisode}: ${explain.DominantBy}` }));
  }
  if (Array.isArray(explain.Chapters) && explain.Chapters.length > 0) {
    const chapters = el('ol', { class: 'why-chapters', attrs: { 'aria-label': 'Chapters in order of precedence' } });
    for (const chapter of explain.Chapters) {
      chapters.append(el('li', { class: chapter.Won ? 'won' : '' },
                         `${chapter.Chapter} `, codeWithWords(chapter.HRG), chapter.Won ? ' — wins' : ''));
    }
    section.append(el('h5', { text: 'Chapters' }), chapters);
  }
  const steps = el('ol', { class: 'why-steps' });
  for (const step of explain.Steps ?? []) steps.append(stepItem(step));
  for (const verdict of explain.Verdicts ?? []) {
    steps.append(el('li', { class: 'verdict' }, el('strong', { text: verdict.HRG ? `Error group ${verdict.HRG}` : 'Stopped' }),
                    `: ${verdict.Reason}`));
  }
  if (steps.children.length > 0) section.append(el('h5', { text: 'Path' }), steps);
  const traced = explain.Codes ?? [];
  for (const name of ['Diagnosis', 'Procedure']) {
    const list = codeList(name, record?.[name], traced);
    if (list) section.append(list);
  }
  // A spell grouped from its episodes' lists speaks of their codes too.
  (episodes ?? []).forEach((episode, index) => {
    for (const name of ['Diagnosis', 'Procedure']) {
      const list = codeList(name, episode?.[name], traced, index + 1, `Episode ${index + 1} ${name}`);
      if (list) section.append(list);
    }
  });
  if (Array.isArray(explain.Values) && explain.Values.length > 0) {
    const values = el('dl', { class: 'why-values' });
    for (const value of explain.Values) {
      values.append(el('div', {}, el('dt', { text: value.Item }), el('dd', { text: `${value.Value} (from ${value.From})` })));
    }
    section.append(el('h5', { text: 'Values worked out' }), values);
  }
  return section;
}

// The panel for one result; `request` is what was sent, so that each episode's
// codes are shown as given.
export function whyPanel(request, explanations) {
  const panel = el('section', { class: 'why', attrs: { 'aria-labelledby': 'why-heading', 'data-testid': 'why' } },
                   el('h3', { text: 'Why', attrs: { id: 'why-heading' } }));
  if (!explanations) return panel;
  const sent = request?.Spell?.Episodes ?? [];
  if (explanations.spell && (explanations.spell.HRG || explanations.spell.Steps?.length || explanations.spell.Verdicts?.length)) {
    const merged = (explanations.spell.Codes ?? []).some((code) => code.Episode);
    panel.append(recordPanel('Spell', explanations.spell, request?.Spell, 'why-spell', merged ? sent : null));
  }
  explanations.episodes.forEach((explain, index) => {
    if (explain) panel.append(recordPanel(`Episode ${index + 1}`, explain, sent[index], `why-episode-${index}`));
  });
  return panel;
}
