// Building page elements. Every text goes in as textContent, never as markup:
// codes, values and messages come from records and the grouper.

// el('p', {class: 'hint', text: 'Hello', attrs: {id: 'x'}}, child, ...)
export function el(tag, options = {}, ...children) {
  const element = document.createElement(tag);
  if (options.class) element.className = options.class;
  if (options.text !== undefined) element.textContent = options.text;
  for (const [name, value] of Object.entries(options.attrs ?? {})) {
    if (value === false || value === null || value === undefined) continue;
    element.setAttribute(name, value === true ? '' : String(value));
  }
  for (const [name, handler] of Object.entries(options.on ?? {})) {
    element.addEventListener(name, handler);
  }
  for (const child of children) {
    if (child !== null && child !== undefined && child !== false) element.append(child);
  }
  return element;
}

// A text only screen readers announce.
export function hiddenText(text) {
  return el('span', { class: 'visually-hidden', text });
}
