// The form of one spell or episode, built from the schema's field descriptions:
// a text or date input per single item, a growable list per list item,
// required marks, upper-casing while typing, and the errors the grouper
// returned for each field shown beside it.
import { el, hiddenText } from './dom.js';
import { errorElement, errorText, fromDateInput, toDateInput } from './fields.js';

function requiredMark(field) {
  return field.required ? el('span', { class: 'required', text: '*', attrs: { 'aria-hidden': 'true' } })
                        : null;
}

// Upper-cases the input's text in place, keeping the caret where it was.
function upperCaseInPlace(input) {
  const upper = input.value.toUpperCase();
  if (upper === input.value) return;
  const start = input.selectionStart;
  const end = input.selectionEnd;
  input.value = upper;
  if (start !== null) input.setSelectionRange(start, end);
}

function textInput(field, id, value, onValue, label) {
  const input = el('input', {
    attrs: {
      id,
      name: field.name,
      type: field.date ? 'date' : 'text',
      autocomplete: 'off',
      spellcheck: 'false',
      autocapitalize: field.uppercase ? 'characters' : null,
      'aria-label': label ?? null,
    },
  });
  input.value = field.date ? toDateInput(value) : value;
  input.addEventListener('input', () => {
    if (field.uppercase) upperCaseInPlace(input);
    onValue(field.date ? fromDateInput(input.value) : input.value);
  });
  return input;
}

function errorNote(id, errors, list) {
  if (!errors || errors.length === 0) return null;
  const note = el('div', { class: 'field-error', attrs: { id } });
  for (const error of errors) note.append(el('p', { text: errorText(error, list) }));
  return note;
}

function markInvalid(input, errorId) {
  input.setAttribute('aria-invalid', 'true');
  input.setAttribute('aria-describedby', errorId);
}

function singleField(field, values, options) {
  const id = `${options.idPrefix}-${field.name}`;
  const errors = options.errors?.get(field.name);
  const input = textInput(field, id, values[field.name] ?? '', (value) => {
    values[field.name] = value;
    options.onChange(field.name);
  });
  if (field.required) input.setAttribute('aria-required', 'true');
  const note = errorNote(`${id}-error`, errors, false);
  if (note) markInvalid(input, note.id);
  const label = el('label', { attrs: { for: id } }, field.name, requiredMark(field));
  if (field.required) label.append(hiddenText(' (required)'));
  return el('div', { class: `field${note ? ' invalid' : ''}`, attrs: { 'data-field': field.name } },
            label, input, note);
}

function listField(field, values, options) {
  const id = `${options.idPrefix}-${field.name}`;
  const errors = options.errors?.get(field.name) ?? [];
  const note = errorNote(`${id}-error`, errors, true);
  const badElements = new Set(errors.map(errorElement).filter((index) => index !== null));
  const requiredCount = field.required ? Math.max(field.requiredLimit ?? 1, 1) : 0;
  if (!Array.isArray(values[field.name]) || values[field.name].length === 0) {
    values[field.name] = [''];
  }
  const elements = values[field.name];

  const replaceAndFocus = (focusIndex) => {
    const fresh = listField(field, values, options);
    wrapper.replaceWith(fresh);
    const inputs = fresh.querySelectorAll('input');
    const target = inputs[Math.min(focusIndex, inputs.length - 1)];
    if (target) target.focus();
    options.onChange(field.name);
  };

  const list = el('ol', { class: 'list-items' });
  elements.forEach((value, index) => {
    const label = `${field.name} ${index + 1}`;
    const input = textInput(field, `${id}-${index}`, value, (text) => {
      elements[index] = text;
      options.onChange(field.name);
    }, label);
    if (index < requiredCount) input.setAttribute('aria-required', 'true');
    if (note && (badElements.has(index) || badElements.size === 0)) markInvalid(input, note.id);
    const remove = el('button', {
      class: 'remove',
      text: '×',
      attrs: { type: 'button', 'aria-label': `Remove ${label}`, title: `Remove ${label}` },
      on: {
        click: () => {
          elements.splice(index, 1);
          replaceAndFocus(Math.max(index - 1, 0));
        },
      },
    });
    list.append(el('li', { class: badElements.has(index) ? 'invalid' : '' }, input, remove));
  });
  const add = el('button', {
    class: 'add',
    text: `Add ${field.name}`,
    attrs: { type: 'button' },
    on: {
      click: () => {
        elements.push('');
        replaceAndFocus(elements.length - 1);
      },
    },
  });
  const legend = el('legend', {}, field.name, requiredMark(field));
  if (field.required) legend.append(hiddenText(' (required)'));
  const wrapper = el('fieldset', {
    class: `field list${note ? ' invalid' : ''}`,
    attrs: { 'data-field': field.name },
  }, legend, list, add, note);
  return wrapper;
}

// Fills container with one field element per field. Values are read from and
// written to `values`; options: idPrefix (unique among the page's ids),
// errors (a Map from field name to the errors shown beside it) and
// onChange(name), called after every change.
export function renderFields(container, fields, values, options) {
  const grid = el('div', { class: 'fields' });
  for (const field of fields) {
    grid.append(field.list ? listField(field, values, options) : singleField(field, values, options));
  }
  container.replaceChildren(grid);
}

// The episode tabs: one per episode, the selected one in the focus order, the
// arrow keys, Home and End moving between them.
export function renderTabs(tablist, count, selected, options) {
  const tabs = [];
  for (let index = 0; index < count; ++index) {
    const errorCount = options.errorCounts?.[index] ?? 0;
    const tab = el('button', {
      class: `tab${errorCount > 0 ? ' has-errors' : ''}`,
      attrs: {
        type: 'button',
        role: 'tab',
        id: `episode-tab-${index}`,
        'aria-selected': index === selected ? 'true' : 'false',
        'aria-controls': options.panelId,
        tabindex: index === selected ? '0' : '-1',
      },
      on: { click: () => options.onSelect(index, false) },
    }, `Episode ${index + 1}`);
    if (errorCount > 0) {
      tab.append(el('span', { class: 'badge', text: String(errorCount), attrs: { 'aria-hidden': 'true' } }),
                 hiddenText(`, ${errorCount} ${errorCount === 1 ? 'error' : 'errors'}`));
    }
    tabs.push(tab);
  }
  tablist.replaceChildren(...tabs);
  tablist.onkeydown = (event) => {
    const current = tabs.indexOf(document.activeElement);
    if (current < 0) return;
    const moves = { ArrowLeft: current - 1, ArrowRight: current + 1, Home: 0, End: count - 1 };
    if (!(event.key in moves)) return;
    event.preventDefault();
    const next = (moves[event.key] + count) % count;
    options.onSelect(next, true);
  };
}
