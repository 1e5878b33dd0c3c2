// What the grouping page knows about data items, without touching the page:
// reading the schema's field descriptions, CCYYMMDD dates, new and copied
// episodes, the request sent for grouping and where each returned error goes.
// Kept free of the DOM so that it can be tested on its own.

// One field of the schema, its attributes read into plain values.
export function describeField(schemaField) {
  const attribute = (name) => schemaField[name];
  const number = (name) => {
    const value = Number.parseInt(attribute(name), 10);
    return Number.isNaN(value) ? null : value;
  };
  return {
    name: schemaField.Name,
    list: schemaField.Type === 'stringarray',
    required: attribute('required') === 'true',
    requiredLimit: number('requiredLimit'),
    defaultValue: attribute('default') ?? null,
    uppercase: attribute('uppercase') === 'true',
    persistOnCopy: attribute('persistOnCopy') === 'true',
    persistOnCopyLimit: number('persistOnCopyLimit'),
    incrementOnCopy: attribute('incrementOnCopy') ?? null,
    date: attribute('date') === 'true',
  };
}

// Output fields without the fixed "Id" and "Errors" entries.
function outputNames(fields) {
  return (fields ?? [])
    .filter((field) => field.Name !== 'Id' && field.Name !== 'Errors')
    .map((field) => ({ name: field.Name, list: field.Type === 'stringarray' }));
}

// One mode of the schema, ready for building its form and reading its results.
export function describeMode(schemaMode) {
  return {
    name: schemaMode.Name,
    description: schemaMode.Description,
    maxEpisodes: Math.max(1, Number(schemaMode.MaxEpisodes) || 1),
    hideSpellOutput: schemaMode.HideSpellOutput === true,
    spellFields: (schemaMode.InputSpellFields ?? []).map(describeField),
    episodeFields: (schemaMode.InputEpisodeFields ?? []).map(describeField),
    spellOutput: outputNames(schemaMode.OutputSpellFields),
    episodeOutput: outputNames(schemaMode.OutputEpisodeFields),
  };
}

// The modes of a schema document, in its order.
export function describeSchema(schema) {
  return (schema?.SpellEpisode?.Modes ?? []).map(describeMode);
}

// --- Dates: the grouper writes them CCYYMMDD, a date input YYYY-MM-DD. ---

function dateParts(ccyymmdd) {
  const match = /^(\d{4})(\d{2})(\d{2})$/.exec(ccyymmdd ?? '');
  if (!match) return null;
  const [year, month, day] = match.slice(1).map(Number);
  const date = new Date(Date.UTC(year, month - 1, day));
  if (date.getUTCFullYear() !== year || date.getUTCMonth() !== month - 1 ||
      date.getUTCDate() !== day) {
    return null;
  }
  return date;
}

function formatDate(date, separator) {
  const year = String(date.getUTCFullYear()).padStart(4, '0');
  const month = String(date.getUTCMonth() + 1).padStart(2, '0');
  const day = String(date.getUTCDate()).padStart(2, '0');
  return [year, month, day].join(separator);
}

// "20200410" -> "2020-04-10"; "" for anything that is not a calendar date.
export function toDateInput(ccyymmdd) {
  const date = dateParts(ccyymmdd);
  return date ? formatDate(date, '-') : '';
}

// "2020-04-10" -> "20200410"; "" for an empty or malformed input value.
export function fromDateInput(value) {
  const match = /^(\d{4})-(\d{2})-(\d{2})$/.exec(value ?? '');
  if (!match) return '';
  const ccyymmdd = match.slice(1).join('');
  return dateParts(ccyymmdd) ? ccyymmdd : '';
}

// A CCYYMMDD date moved by a number of days; anything else comes back unchanged.
export function addDays(ccyymmdd, days) {
  const date = dateParts(ccyymmdd);
  if (!date || !Number.isFinite(days)) return ccyymmdd;
  date.setUTCDate(date.getUTCDate() + days);
  return formatDate(date, '');
}

function decimals(text) {
  const point = text.indexOf('.');
  return point < 0 ? 0 : text.length - point - 1;
}

// A number plus an amount, keeping as many decimals as either had; text that is
// not a number comes back unchanged.
export function addNumber(value, amount) {
  const numberPattern = /^-?\d+(\.\d+)?$/;
  const text = String(value ?? '').trim();
  const step = String(amount ?? '').trim();
  if (!numberPattern.test(text) || !numberPattern.test(step)) return value;
  const places = Math.max(decimals(text), decimals(step));
  return (Number(text) + Number(step)).toFixed(places);
}

// --- Episodes: values are text for single items and arrays of text for lists. ---

function defaultValue(field) {
  if (field.list) return field.defaultValue !== null ? [field.defaultValue] : [''];
  return field.defaultValue ?? '';
}

// Values of a spell's own items, defaults filled in.
export function newSpell(mode) {
  const values = {};
  for (const field of mode.spellFields) values[field.name] = defaultValue(field);
  if ('Id' in values && values.Id === '') values.Id = '1';
  return values;
}

// A fresh episode: every default, and the episode's number as its Id, written
// with two digits as admitted patient care numbers its episodes ("01").
export function newEpisode(mode, ordinal) {
  const values = {};
  for (const field of mode.episodeFields) values[field.name] = defaultValue(field);
  if ('Id' in values && values.Id === '') values.Id = String(ordinal).padStart(2, '0');
  return values;
}

// The episode that "copy episode" makes from source: items that persist on copy
// keep their values (lists up to their limit), items that increment on copy
// take the copied value plus the amount (dates by days), everything else starts
// afresh as in a new episode.
export function copyEpisode(mode, source, ordinal) {
  const values = newEpisode(mode, ordinal);
  for (const field of mode.episodeFields) {
    const copied = source[field.name];
    if (copied === undefined) continue;
    if (field.incrementOnCopy !== null) {
      const amount = field.incrementOnCopy;
      if (field.list) continue;
      values[field.name] = field.date ? addDays(copied, Number.parseInt(amount, 10))
                                      : addNumber(copied, amount);
    } else if (field.persistOnCopy) {
      if (field.list) {
        const limit = field.persistOnCopyLimit;
        const kept = limit !== null ? copied.slice(0, limit) : copied.slice();
        values[field.name] = kept.length > 0 ? kept : [''];
      } else {
        values[field.name] = copied;
      }
    }
  }
  return values;
}

// An episode's or spell's values as request members: a blank single item is not
// given; a list drops its blank elements at the end and is not given when
// nothing is left.
function requestMembers(fields, values) {
  const members = {};
  for (const field of fields) {
    const value = values[field.name];
    if (value === undefined) continue;
    if (field.list) {
      const elements = value.slice();
      while (elements.length > 0 && elements[elements.length - 1].trim() === '') elements.pop();
      if (elements.length > 0) members[field.name] = elements;
    } else if (value !== '') {
      members[field.name] = value;
    }
  }
  return members;
}

// Splits "A, B C" into ["A", "B", "C"].
export function itemNames(text) {
  return String(text ?? '').split(/[\s,;]+/).filter((name) => name !== '');
}

// The request for CS_Process.
export function buildRequest(mode, spell, episodes, extra = {}) {
  const request = {
    Group: mode.name,
    Spell: {
      ...requestMembers(mode.spellFields, spell),
      Episodes: episodes.map((episode) => requestMembers(mode.episodeFields, episode)),
    },
  };
  const extraSpell = itemNames(extra.spell);
  const extraEpisode = itemNames(extra.episode);
  if (extraSpell.length > 0) request.ExtraSpellItems = extraSpell;
  if (extraEpisode.length > 0) request.ExtraEpisodeItems = extraEpisode;
  return request;
}

// Where each error of a response is shown: an episode's error that names one of
// the episode's input fields goes beside that field; the spell's errors and
// errors on other names go to the summary.
export function placeErrors(mode, response, episodeCount) {
  const inputNames = new Set(mode.episodeFields.map((field) => field.name));
  const summary = [];
  const episodes = [];
  for (const error of response?.Errors ?? []) summary.push({ episode: null, error });
  const returned = response?.Episodes ?? [];
  for (let index = 0; index < Math.max(episodeCount, returned.length); ++index) {
    const beside = new Map();
    for (const error of returned[index]?.Errors ?? []) {
      if (index < episodeCount && inputNames.has(error.Field)) {
        if (!beside.has(error.Field)) beside.set(error.Field, []);
        beside.get(error.Field).push(error);
      } else {
        summary.push({ episode: index, error });
      }
    }
    episodes.push(beside);
  }
  return { summary, episodes };
}

// An error as one line of text: "is invalid: "XYZ"", with the element it names
// when it is about a list ("(element 2)").
export function errorText(error, list = false) {
  let text = error.Message ?? '';
  if (error.Value) text += `: "${error.Value}"`;
  const element = list ? errorElement(error) : null;
  if (element !== null) text += ` (element ${element + 1})`;
  return text;
}

// The list element an error names, or null.
export function errorElement(error) {
  if (error.Index === undefined || error.Index === '') return null;
  const index = Number.parseInt(error.Index, 10);
  return Number.isNaN(index) || index < 0 ? null : index;
}
