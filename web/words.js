// The words for people that the server keeps for each table set: for data
// items (field tooltips), and for the HRGs, grouping method flags and rule
// sets of that set. Also the words an HRG is shown with: its own, or for an
// error group the errors that put the record there.
import { errorText } from './fields.js';

const none = { Items: {}, Codes: {} };
const loaded = new Map();

// The words of the set `tables` ('' for the server's default), asked for once;
// the page works without them.
export function wordsFor(tables) {
  if (!loaded.has(tables)) {
    const url = tables ? `api/descriptions?tables=${encodeURIComponent(tables)}` : 'api/descriptions';
    loaded.set(tables, fetch(url, { headers: { Accept: 'application/json' } })
      .then((answer) => (answer.ok ? answer.json() : none))
      .catch(() => none));
  }
  return loaded.get(tables);
}

export function describeCode(words, code) {
  return words?.Codes?.[code] ?? '';
}

// Gives every field label (or list legend) in `root` its item's words as a tooltip.
export function describeFields(root, words) {
  for (const field of root.querySelectorAll('[data-field]')) {
    const text = words?.Items?.[field.dataset.field];
    const label = field.querySelector('label, legend');
    if (text && label) label.title = text;
  }
}

// The errors of a record, or of its episodes when it has none of its own.
function errorsOf(record) {
  const own = record?.Errors ?? [];
  if (own.length > 0 || !Array.isArray(record?.Episodes)) return own;
  return record.Episodes.flatMap((episode) => episode?.Errors ?? []);
}

// The words to show beside a record's HRG. An error group's own words name a
// cause ("Invalid Primary Diagnosis") that need not be the one found, so it is
// shown with the errors found instead, or the reason its explanation gives.
export function hrgWords(words, hrg, record, explain) {
  const verdict = explain?.Verdicts?.find((found) => found.HRG === hrg);
  const failed = verdict || (record?.Success === false && String(hrg).startsWith('UZ'));
  if (!failed) return describeCode(words, hrg);
  const errors = errorsOf(record);
  if (errors.length > 0) return errors.map((error) => `${error.Field} ${errorText(error, true)}`).join('; ');
  return verdict?.Reason ?? describeCode(words, hrg);
}
