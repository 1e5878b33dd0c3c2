// The price of one result, shown beside it: the tariff set, the terms it was
// priced on, each component with its inputs and its arithmetic and the total,
// or every reason there is no price, in the words the server's pricing gives;
// then for an admitted spell the chart of its price against its stay.
import { el } from './dom.js';
import { stayChart } from './stay_chart.js';

function inputsOf(component) {
  const list = el('ul', { class: 'price-inputs' });
  for (const [name, value] of Object.entries(component.Inputs ?? {})) {
    list.append(el('li', {}, el('span', { class: 'price-input-name', text: name }), ' ', el('span', { class: 'code', text: value })));
  }
  return list;
}

function breakdown(price) {
  const rows = (price.Components ?? []).map((component) => el('tr', { attrs: { 'data-kind': component.Kind } },
    el('th', { attrs: { scope: 'row' } }, component.Kind, component.HRG ? el('span', { class: 'code', text: ` ${component.HRG}` }) : null),
    el('td', {}, inputsOf(component)),
    el('td', { class: 'price-arithmetic', text: component.Arithmetic ?? '' }),
    el('td', { class: 'price-amount', text: component.Amount })));
  return el('table', { class: 'price-breakdown', attrs: { 'data-testid': 'price-breakdown' } },
            el('caption', { class: 'visually-hidden', text: 'Price components' }),
            el('thead', {}, el('tr', {}, ...['Component', 'Inputs', 'Arithmetic', `Amount (${price.Currency})`]
              .map((name) => el('th', { text: name, attrs: { scope: 'col' } })))),
            el('tbody', {}, ...rows),
            el('tfoot', {}, el('tr', {}, el('th', { text: 'Total', attrs: { scope: 'row', colspan: 3 } }),
                                 el('td', { class: 'price-amount', text: `${price.Total} ${price.Currency}`,
                                            attrs: { 'data-testid': 'price-total' } }))));
}

function reasons(price) {
  const list = el('ul', { class: 'price-reasons', attrs: { 'data-testid': 'price-reasons' } });
  for (const reason of price.Reasons ?? []) {
    list.append(el('li', { attrs: { 'data-reason': reason.Reason } }, el('span', { class: 'code', text: reason.Reason }), `: ${reason.Message}`));
  }
  return [el('p', { class: 'price-none', text: 'No price:' }), list];
}

// `answer` is what POST /api/price answered, or {error} when it could not be
// had.
export function pricePanel(answer) {
  const panel = el('section', { class: 'price', attrs: { 'aria-labelledby': 'price-heading', 'data-testid': 'price' } });
  const heading = el('h3', { attrs: { id: 'price-heading' } }, 'Price');
  panel.append(heading);
  if (answer.error) {
    panel.append(el('p', { class: 'price-none', text: `The price could not be worked out: ${answer.error}` }));
    return panel;
  }
  heading.append(el('span', { class: 'price-set', text: ` under ${answer.Tariffs} (${answer.Title})` }));
  const { Price: price } = answer;
  const terms = [price.Setting ?? 'no setting', price.Date ? `on ${price.Date}` : '', price.Provider ? `provider ${price.Provider}` : '']
    .filter(Boolean).join(', ');
  panel.append(el('p', { class: 'price-terms', text: terms }));
  if (price.Total !== undefined) {
    panel.append(breakdown(price));
  } else {
    panel.append(...reasons(price));
  }
  if (answer.Stays) panel.append(stayChart(answer.Stays, price.Currency));
  return panel;
}
