// The "Why" panel: how the grouper reached each HRG, for a coder to read. For
// the spell and every episode: the HRG with its words, the steps that fired
// (table row, its rules, the rows passed over), the chapters' candidates with
// the winner, and each diagnosis and procedure of the record with its role.
// Codes and rule sets are shown with the words of the table set that grouped.
import { el } from './dom.js';
import { describeCode, hrgWords } from './words.js';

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

function codeWithWords(code, text, className = 'code') {
  return el('span', {}, el('span', { class: className, text: code }), text ? ` ${text}` : '');
}

// A rule set by its name, with what it asks for in words.
function ruleSet(name, words) {
  const text = describeCode(words, name);
  return el('span', {}, el('span', { class: 'code', text: name }),
            text ? el('span', { class: 'why-rule-words', text: ` (${text})` }) : '');
}

function ruleItem(rule, words) {
  return el('li', { class: rule.Held ? 'held' : 'failed' },
            `${rule.Held ? 'holds' : 'fails'}: `, ruleSet(rule.RuleSet, words), ` ${rule.Rule}`);
}

function stepItem(step, words) {
  const item = el('li', {}, el('strong', { text: step.Step }), `: ${step.Outcome}`);
  if (step.Table || step.Row) {
    item.append(' ', el('span', { class: 'why-row', text: [step.Table, step.Row].filter(Boolean).join(' · ') }));
  }
  const rules = el('ul', { class: 'why-rules' });
  for (const rule of step.Rules ?? []) rules.append(ruleItem(rule, words));
  // The rows passed over before the one that fired, each with the rule that failed.
  for (const tried of step.Tried ?? []) {
    const line = el('li', { class: 'failed why-tried' }, 'not ', el('span', { class: 'code', text: tried.HRG }),
                    ' ', el('span', { class: 'why-row', text: tried.Row }));
    if (tried.Failed) {
      line.append(`: ${tried.Gate ? 'its gate fails' : 'fails'}: `, ruleSet(tried.Failed.RuleSet, words),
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

// `record` is the record as sent (its codes), `result` as the grouper answered.
function recordPanel(title, explain, record, result, words, testId, episodes = null) {
  const section = el('section', { class: 'why-record', attrs: { 'data-testid': testId } });
  section.append(el('h4', {}, title, explain.HRG ? ': ' : '',
                    explain.HRG ? codeWithWords(explain.HRG, hrgWords(words, explain.HRG, result, explain), 'code why-hrg') : ''));
  if (explain.DominantEpisode) {
    section.append(el('p', { class: 'why-dominant', text: `From episode ${explain.DominantEpisode}: ${explain.DominantBy}` }));
  }
  if (Array.isArray(explain.Chapters) && explain.Chapters.length > 0) {
    const chapters = el('ol', { class: 'why-chapters', attrs: { 'aria-label': 'Chapters in order of precedence' } });
    for (const chapter of explain.Chapters) {
      chapters.append(el('li', { class: chapter.Won ? 'won' : '' },
                         `${chapter.Chapter} `, codeWithWords(chapter.HRG, describeCode(words, chapter.HRG)),
                         chapter.Won ? ' — wins' : ''));
    }
    section.append(el('h5', { text: 'Chapters' }), chapters);
  }
  const steps = el('ol', { class: 'why-steps' });
  for (const step of explain.Steps ?? []) steps.append(stepItem(step, words));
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
// codes are shown as given, `response` what the grouper answered, `words` the
// words of the set that grouped it.
export function whyPanel(request, response, explanations, words) {
  const panel = el('section', { class: 'why', attrs: { 'aria-labelledby': 'why-heading', 'data-testid': 'why' } },
                   el('h3', { text: 'Why', attrs: { id: 'why-heading' } }));
  if (!explanations) return panel;
  const sent = request?.Spell?.Episodes ?? [];
  if (explanations.spell && (explanations.spell.HRG || explanations.spell.Steps?.length || explanations.spell.Verdicts?.length)) {
    const merged = (explanations.spell.Codes ?? []).some((code) => code.Episode);
    panel.append(recordPanel('Spell', explanations.spell, request?.Spell, response, words, 'why-spell',
                             merged ? sent : null));
  }
  explanations.episodes.forEach((explain, index) => {
    if (explain) {
      panel.append(recordPanel(`Episode ${index + 1}`, explain, sent[index], response?.Episodes?.[index], words,
                               `why-episode-${index}`));
    }
  });
  return panel;
}
