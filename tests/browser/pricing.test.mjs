// Prices on the grouping page, in headless Chromium: the tariff selector, a
// result's price breakdown, the chart of its price against the length of stay
// and the reasons a record has no price. TALVIK_URL names a running server
// with the demonstration table sets and the tariff sets "demo" and
// "demo-next" (.ci/run starts one). Screenshots are kept in artifacts/.
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import path from 'node:path';
import { before, test } from 'node:test';

import { artifacts, headlessChromium, openGroupingPage } from './headless.mjs';

const serverUrl = process.env.TALVIK_URL;
const axeSource = createRequire(import.meta.url).resolve('axe-core/axe.min.js');

const chromium = headlessChromium();

before(() => {
  assert.ok(serverUrl, 'TALVIK_URL must name the running talvik serve');
});

function openPage(t, { bypassCSP = false } = {}) {
  return openGroupingPage(t, chromium.browser, serverUrl, {
    viewport: { width: 1600, height: 900 },
    bypassCSP,
  });
}

async function text(locator) {
  return (await locator.textContent()).trim();
}

async function group(page) {
  await page.evaluate(() => { document.getElementById('status').textContent = ''; });
  await page.getByRole('button', { name: 'Group' }).click();
  await page.waitForFunction(() => document.getElementById('status').textContent.startsWith('Grouped'));
}

// A non-elective laparoscopic appendicectomy of 14 days at provider RX1: FF26B
// under demo, priced 3,250.00 with 4 days beyond its trim point of 10 at
// 180.00 and RX1's factor of 1.0350.
async function fillAppendicectomy(page) {
  await page.selectOption('#mode', 'APC');
  const episode = page.locator('#episode-panel');
  await episode.getByRole('textbox', { name: 'PROCODET (required)' }).fill('RX1');
  await episode.getByRole('textbox', { name: 'Age (required)' }).fill('34');
  await episode.getByRole('textbox', { name: 'SEX (required)' }).fill('2');
  await episode.getByRole('textbox', { name: 'ADMIMETH (required)' }).fill('21');
  await episode.getByRole('textbox', { name: 'EpiDur (required)' }).fill('14');
  await episode.getByRole('textbox', { name: 'MAINSPEF (required)' }).fill('100');
  await episode.getByRole('textbox', { name: 'TRETSPEF (required)' }).fill('100');
  await page.fill('#episode-0-Diagnosis-0', 'K358');
  await page.fill('#episode-0-Procedure-0', 'H011');
  await page.getByRole('button', { name: 'Add Procedure' }).click();
  await page.keyboard.type('Y752');
}

test('a spell priced with the set chosen: its breakdown and its chart', async (t) => {
  const page = await openPage(t);
  assert.equal(await page.locator('#tariffs-row').isVisible(), true);
  assert.deepEqual(await page.locator('#tariffs option').evaluateAll((options) => options.map((o) => o.value)),
                   ['', 'demo', 'demo-next']);
  assert.equal(await page.inputValue('#tariffs'), '', 'no price until a set is chosen');
  await fillAppendicectomy(page);

  // Without a tariff set the result has no price.
  await group(page);
  assert.equal(await text(page.getByTestId('spell-hrg')), 'FF26B');
  assert.equal(await page.getByTestId('price').count(), 0);

  await page.selectOption('#tariffs', 'demo');
  await group(page);
  const price = page.getByTestId('price');
  assert.match(await text(price.locator('h3')), /^Price under demo \(Talvik demonstration tariffs 2021\/22\)$/);
  assert.equal(await text(price.locator('.price-terms')), 'non-elective, on 2021-04-01, provider RX1');
  const rows = price.getByTestId('price-breakdown').locator('tbody tr');
  assert.deepEqual(await rows.evaluateAll((all) => all.map((row) => row.dataset.kind)),
                   ['base', 'excess days', 'provider factor']);
  assert.deepEqual(await rows.locator('.price-amount').allTextContents(), ['3250.00', '720.00', '138.95']);
  assert.deepEqual(await rows.locator('.price-arithmetic').allTextContents(), [
    'base price of FF26B (non-elective) = 3,250.00',
    '4 days beyond the trim point of 10 × 180.00 = 720.00',
    'provider RX1: 3,970.00 × 1.0350 = 4,108.95, +138.95',
  ]);
  // Each component with the inputs its arithmetic reads.
  assert.deepEqual(await rows.nth(1).locator('.price-inputs li').allTextContents(),
                   ['Stay 14', 'TrimDays 10', 'Days 4', 'PerDay 180.00']);
  assert.equal(await text(price.getByTestId('price-total')), '4108.95 XTS');

  // The chart: the trim point and this record's stay marked, at the price
  // the breakdown adds up to; every figure also in the table.
  const chart = price.getByTestId('stay-chart');
  assert.equal(await chart.locator('svg[role="img"] title').textContent(), 'Price (XTS) against length of stay');
  assert.equal(await chart.locator('.trim-point').getAttribute('data-days'), '10');
  const marker = chart.locator('.record-stay');
  assert.equal(await marker.getAttribute('data-stay'), '14');
  assert.equal(await marker.getAttribute('data-total'), '4108.95');
  // The marker sits on the curve, right of the trim point.
  const trimX = Number(await chart.locator('.trim-point line').getAttribute('x1'));
  const markerX = Number(await marker.locator('circle').getAttribute('cx'));
  assert.ok(markerX > trimX, `${markerX} > ${trimX}`);
  assert.ok((await chart.locator('.curve').getAttribute('points')).includes(
    `${markerX.toFixed(1)},${Number(await marker.locator('circle').getAttribute('cy')).toFixed(1)}`));
  const figures = chart.getByTestId('stay-figures').locator('tbody tr');
  assert.equal(await figures.count(), 22, 'every day from 0 to a week past the stay');
  const figure = async (stay) => (await figures.nth(stay).locator('th, td').allTextContents());
  assert.deepEqual(await figure(0), ['0', '1511.10', '']);  // the short-stay price, with the factor
  assert.deepEqual(await figure(10), ['10', '3363.75', 'trim point']);
  assert.deepEqual(await figure(11), ['11', '3550.05', '']);
  assert.deepEqual(await figure(14), ['14', '4108.95', 'this record']);
  assert.match(await text(chart.locator('svg desc')), /trim point at 10 days; this record's stay of 14 days is paid 4108\.95 XTS/);
  await price.screenshot({ path: path.join(artifacts, 'price.png') });

  // Under both table sets, each side is priced with the set chosen.
  await page.selectOption('#compare-with', 'demo-next');
  await group(page);
  assert.equal(await page.getByTestId('price').count(), 2);
  assert.equal(await page.getByTestId('stay-chart').count(), 2);
  const ids = await page.locator('[id]').evaluateAll((elements) => elements.map((e) => e.id));
  assert.equal(new Set(ids).size, ids.length);
});

test('a record with no price says why, in the words of the pricing', async (t) => {
  const page = await openPage(t);
  await fillAppendicectomy(page);
  await page.selectOption('#tariffs', 'demo');
  // An invalid primary diagnosis: the error group has no price.
  await page.fill('#episode-0-Diagnosis-0', 'Q9Z9');
  await group(page);
  const price = page.getByTestId('price');
  assert.equal(await price.getByTestId('price-breakdown').count(), 0);
  assert.deepEqual(await price.getByTestId('price-reasons').locator('li').allTextContents(),
                   ['error-group: the spell grouped to the error HRG UZ01Z']);
  assert.equal(await price.getByTestId('stay-chart').count(), 0);

  // The demo-next prices are valid from 2022: a record grouped by demo-next
  // is priced with them, on their own period.
  await page.fill('#episode-0-Diagnosis-0', 'K358');
  await page.selectOption('#tables', 'demo-next');
  await page.selectOption('#tariffs', 'demo-next');
  await group(page);
  assert.match(await text(page.getByTestId('price').locator('.price-terms')), /on 2022-04-01/);
  assert.match(await text(page.getByTestId('price-total')), / XTS$/);
});

test('the page with a price shown has no violation axe-core finds', async (t) => {
  const page = await openPage(t, { bypassCSP: true });
  await fillAppendicectomy(page);
  await page.selectOption('#tariffs', 'demo');
  await group(page);
  await page.getByTestId('stay-chart').locator('summary').click();
  await page.addScriptTag({ path: axeSource });
  const results = await page.evaluate(() => window.axe.run(document));
  const violations = results.violations.map(
      (v) => `${v.id}: ${v.help} (${v.nodes.length}) ${v.nodes[0]?.html ?? ''}`);
  assert.deepEqual(violations, []);
  assert.ok(results.passes.length > 10);
});
