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

function stepItem(step) {
  const item = el('li', {}, el('strong', { text: step.Step }), `: ${step.Outcome}`);
  if (step.Table || step.Row) {
    item.append(' ', el('span', { class: 'why-row', text: [step.Table, step.Row].filter(Boolean).join(' · ') }));
  }
  if (Array.isArray(step.Rules) && step.Rules.length > 0) {
    const rules = el('ul', { class: 'why-rules' });
    for (const rule of step.Rules) {
      rules.append(el('li', { class: rule.Held ? 'held' : 'failed' },
                      `${rule.Held ? 'holds' : 'fails'}: `, el('span', { class: 'code', text: rule.RuleSet }), ` ${rule.Rule}`));
    }
    item.append(rules);
  }
  return item;
}

// The record's codes in order, each with the roles the trace gave it.
function codeList(name, codes, traced) {
  if (!Array.isArray(codes) || codes.length === 0) return null;
  const list = el('ol', { class: 'why-codes', attrs: { 'aria-label': name } });
  codes.forEach((code, index) => {
    const roles = traced.filter((entry) => entry.List === name && entry.Position === index + 1);
    const item = el('li', { attrs: { 'data-role': roles[0]?.Role ?? 'none' } }, el('span', { class: 'code', text: code || '(empty)' }));
    for (const role of roles) {
      const where = [role.Step, role.Row, role.By].filter(Boolean).join(', ');
      item.append(' ', el('span', { class: `role role-${role.Role.replace(/ /g, '-')}`, text: role.Role,
                                   attrs: { title: where } }));
    }
    if (roles.length === 0) item.append(' ', el('span', { class: 'role role-none', text: 'not used' }));
    list.append(item);
  });
  return el('div', {}, el('h5', { text: name }), list);
}

function recordPanel(title, explain, record, testId) {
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
    panel.append(recordPanel('Spell', explanations.spell, null, 'why-spell'));
  }
  explanations.episodes.forEach((explain, index) => {
    if (explain) panel.append(recordPanel(`Episode ${index + 1}`, explain, sent[index], `why-episode-${index}`));
  });
  return panel;
}
