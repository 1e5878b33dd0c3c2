// The grouping page of talvik serve, used as a coder uses it, in headless
// Chromium. TALVIK_URL names a running server with the demonstration tables
// as its default set (.ci/run starts one). Screenshots are kept in artifacts/.
import assert from 'node:assert/strict';
import path from 'node:path';
import { before, test } from 'node:test';

import { artifacts, headlessChromium, openGroupingPage } from './headless.mjs';

const serverUrl = process.env.TALVIK_URL;

const chromium = headlessChromium();

before(() => {
  assert.ok(serverUrl, 'TALVIK_URL must name the running talvik serve');
});

// A page at a laptop's size unless `viewport` says otherwise.
function openPage(t, viewport = { width: 1366, height: 768 }) {
  return openGroupingPage(t, chromium.browser, serverUrl, { viewport });
}

async function screenshot(page, name) {
  await page.screenshot({ path: path.join(artifacts, `${name}.png`) });
  await page.screenshot({ path: path.join(artifacts, `${name}-full.png`), fullPage: true });
}

async function text(locator) {
  return (await locator.textContent()).trim();
}

// Types into the field with the keyboard, as a person does.
async function typeInto(locator, value) {
  await locator.fill('');
  await locator.pressSequentially(value);
}

// Groups with the Enter key and waits until the result of that grouping shows.
async function groupWithEnter(page, field) {
  const before = await page.locator('#status').textContent();
  await field.focus();
  await page.keyboard.press('Enter');
  await page.waitForFunction(
    (previous) => {
      const status = document.getElementById('status').textContent;
      return status.startsWith('Grouped') && status !== previous && !document.querySelector('[aria-busy]');
    },
    before,
  );
}

test('an APC spell of two episodes, the second a copy of the first', async (t) => {
  const page = await openPage(t);
  await page.selectOption('#mode', 'APC');

  // The first episode, found by the labels a screen reader announces.
  const first = page.locator('#episode-panel');
  await typeInto(first.getByRole('textbox', { name: 'Age (required)' }), '34');
  await typeInto(first.getByRole('textbox', { name: 'SEX (required)' }), '2');
  await typeInto(first.getByRole('textbox', { name: 'ADMIMETH (required)' }), '21');
  await typeInto(first.getByRole('textbox', { name: 'EpiDur (required)' }), '3');
  await typeInto(first.getByRole('textbox', { name: 'MAINSPEF (required)' }), '100');
  await typeInto(first.getByRole('textbox', { name: 'TRETSPEF (required)' }), '100');
  // Codes are upper-cased as they are typed.
  await typeInto(page.locator('#episode-0-Diagnosis-0'), 'k358');
  assert.equal(await page.inputValue('#episode-0-Diagnosis-0'), 'K358');
  await page.getByRole('button', { name: 'Add Diagnosis' }).click();
  await page.keyboard.type('e119');
  assert.equal(await page.inputValue('#episode-0-Diagnosis-1'), 'E119');
  await typeInto(page.locator('#episode-0-Procedure-0'), 'h011');
  await page.getByRole('button', { name: 'Add Procedure' }).click();
  await page.keyboard.type('y752');

  // The copy keeps what persists on copy, the diagnoses only up to their limit.
  await page.getByRole('button', { name: 'Copy episode' }).click();
  assert.equal(await page.getAttribute('#episode-tab-1', 'aria-selected'), 'true');
  assert.equal(await page.inputValue('#episode-1-Id'), '02');
  assert.equal(await page.inputValue('#episode-1-Age'), '34');
  assert.equal(await page.inputValue('#episode-1-ADMIMETH'), '21');
  assert.equal(await page.inputValue('#episode-1-MAINSPEF'), '100');
  assert.equal(await page.inputValue('#episode-1-Diagnosis-0'), 'K358');
  assert.equal(await page.locator('#episode-1-Diagnosis-1').count(), 0);
  assert.equal(await page.inputValue('#episode-1-Procedure-0'), '');

  await groupWithEnter(page, page.locator('#episode-1-Age'));
  assert.equal(await text(page.getByTestId('spell-hrg')), 'FF26B');
  assert.equal(await text(page.getByTestId('episode-hrg-0')), 'FF26B');
  assert.equal(await text(page.getByTestId('episode-hrg-1')), 'FF42B');
  assert.match(await text(page.getByTestId('outcome')), /2 episodes, 0 errors/);
  await screenshot(page, 'apc-grouped');

  // An unknown code in the second episode: its error stands beside the field.
  await page.getByRole('button', { name: 'Add Diagnosis' }).click();
  await page.keyboard.type('q9z9');
  await groupWithEnter(page, page.locator('#episode-1-Diagnosis-1'));
  const error = page.locator('#episode-panel [data-field="Diagnosis"] .field-error');
  assert.equal(await text(error), 'is invalid: "Q9Z9" (element 2)');
  assert.equal(await page.getAttribute('#episode-1-Diagnosis-1', 'aria-invalid'), 'true');
  assert.equal(await page.getAttribute('#episode-1-Diagnosis-0', 'aria-invalid'), null);
  assert.equal(await text(page.getByTestId('spell-hrg')), 'UZ01Z');
  assert.equal(await text(page.getByTestId('episode-hrg-1')), 'UZ01Z');
  assert.match(await text(page.locator('#episode-tab-1')), /1 error/);
  // The summary points to the field rather than repeating it.
  await page.getByRole('button', { name: 'Episode 2: 1 error beside its field' }).click();
  assert.equal(await page.evaluate(() => document.activeElement.id), 'episode-1-Diagnosis-1');
  await screenshot(page, 'apc-error');

  // The first episode shows no error.
  await page.locator('#episode-tab-1').focus();
  await page.keyboard.press('ArrowLeft');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'episode-tab-0');
  assert.equal(await page.locator('#episode-panel .field-error').count(), 0);
});

test('an NCC spell: dates in date inputs, copied days move on by one', async (t) => {
  const page = await openPage(t, { width: 1920, height: 1080 });
  await page.selectOption('#mode', 'NCC');

  await page.fill('#episode-0-CCDate', '2021-04-01');
  await page.fill('#episode-0-DISDATE', '2021-04-03');
  await typeInto(page.locator('#episode-0-NCC_CCUF'), '01');
  await typeInto(page.locator('#episode-0-GestLen'), '30');
  await typeInto(page.locator('#episode-0-PerWt'), '1.250');
  await typeInto(page.locator('#episode-0-CCAC-0'), '02');
  await page.getByRole('button', { name: 'Add CCAC' }).click();
  await page.keyboard.type('04');

  await page.getByRole('button', { name: 'Copy episode' }).click();
  assert.equal(await page.inputValue('#episode-1-CCDate'), '2021-04-02');
  assert.equal(await page.inputValue('#episode-1-Age_days'), '1');
  assert.equal(await page.inputValue('#episode-1-DISDATE'), '2021-04-03');
  assert.equal(await page.inputValue('#episode-1-PerWt'), '1.250');
  assert.equal(await page.inputValue('#episode-1-CCAC-0'), '');
  await typeInto(page.locator('#episode-1-CCAC-0'), '04');

  await groupWithEnter(page, page.locator('#episode-1-CCAC-0'));
  assert.equal(await text(page.getByTestId('episode-hrg-0')), 'XA01Z');
  assert.equal(await text(page.getByTestId('episode-hrg-1')), 'XA02Z');
  assert.equal(await page.locator('.spell-result').count(), 0, 'NCC hides the spell output');

  // The dates went out as CCYYMMDD.
  const request = JSON.parse(await page.locator('.json pre').first().textContent());
  assert.deepEqual(request.Spell.Episodes.map((episode) => episode.CCDate), ['20210401', '20210402']);
  assert.deepEqual(request.Spell.Episodes.map((episode) => episode.CCAC), [['02', '04'], ['04']]);
  await screenshot(page, 'ncc-grouped');
});

test('every grouping method groups its defaults from the page', async (t) => {
  const page = await openPage(t);
  const modes = await page.locator('#mode option').evaluateAll((options) => options.map((o) => o.value));
  assert.deepEqual(modes, ['ACC', 'APC', 'EM', 'NAC', 'NCC', 'NRD', 'PCC']);
  for (const mode of modes) {
    await page.selectOption('#mode', mode);
    await page.getByRole('button', { name: 'Group' }).click();
    await page.waitForFunction(() => document.getElementById('status').textContent.startsWith('Grouped'));
    assert.match(await text(page.getByTestId('outcome')), /: 1 episode, \d+ errors?$/, mode);
    // A critical care day without activity has no HRG: shown as not returned.
    assert.match(await text(page.getByTestId('episode-hrg-0')), /^([A-Z]{2}\d{2}[A-Z]|—)$/, mode);
    await page.evaluate(() => { document.getElementById('status').textContent = ''; });
  }
});

test('grouper texts are shown as text, never as markup', async (t) => {
  const page = await openPage(t);
  await page.selectOption('#mode', 'EM');
  await typeInto(page.locator('#episode-0-AEPatGroup'), '<img src=x onerror=alert(1)>');
  await typeInto(page.locator('#episode-0-Invest-0'), '<b>x</b>');
  await page.getByRole('button', { name: 'Group' }).click();
  await page.waitForFunction(() => document.getElementById('status').textContent.startsWith('Grouped'));
  assert.equal(await page.locator('img, b').count(), 0);
  assert.equal(await text(page.locator('[data-field="AEPatGroup"] .field-error')),
               'is invalid: "<img src=x onerror=alert(1)>"');
  // Invest is a list: its error names the element.
  assert.equal(await text(page.locator('[data-field="Invest"] .field-error')),
               'is invalid: "<b>x</b>" (element 1)');
  assert.match(await page.locator('.json pre').last().textContent(), /<img src=x onerror=alert\(1\)>/);
});

test('the Why panel shows the path to each HRG and the role of every code', async (t) => {
  const page = await openPage(t);
  await page.selectOption('#mode', 'APC');
  const first = page.locator('#episode-panel');
  // Each field's label carries the item's description as its tooltip.
  assert.match(await page.getAttribute('label[for="episode-0-Age"]', 'title'), /Age in whole years/);
  await typeInto(first.getByRole('textbox', { name: 'Age (required)' }), '34');
  await typeInto(first.getByRole('textbox', { name: 'SEX (required)' }), '2');
  await typeInto(first.getByRole('textbox', { name: 'ADMIMETH (required)' }), '21');
  await typeInto(first.getByRole('textbox', { name: 'EpiDur (required)' }), '3');
  await typeInto(first.getByRole('textbox', { name: 'MAINSPEF (required)' }), '100');
  await typeInto(first.getByRole('textbox', { name: 'TRETSPEF (required)' }), '100');
  await typeInto(page.locator('#episode-0-Diagnosis-0'), 'K358');
  await page.getByRole('button', { name: 'Add Diagnosis' }).click();
  await page.keyboard.type('E119');
  await typeInto(page.locator('#episode-0-Procedure-0'), 'H011');
  await groupWithEnter(page, page.locator('#episode-0-Age'));

  const hrg = await text(page.getByTestId('episode-hrg-0'));
  // The result cards give the HRG and the flag their words.
  assert.equal(await text(page.getByTestId('spell-hrg-words')), 'Appendicectomy with CC score 0-1');
  assert.equal(await text(page.locator('.spell-result .item').filter({ hasText: 'GroupingMethodFlag' }).locator('dd')),
               'P Grouped by a procedure');
  const why = page.getByTestId('why-episode-0');
  // The HRG with its words, the chapter that won, the steps of the path.
  assert.match(await text(why.locator('h4')), new RegExp(`^Episode 1: ${hrg} \\S`));
  assert.match(await text(why.locator('.why-chapters li.won')), new RegExp(`ProcHRG ${hrg}`));
  assert.ok(await why.locator('.why-steps li').count() >= 3);
  // The procedure drove the group; the primary diagnosis was not what did.
  const procedures = why.getByRole('list', { name: 'Procedure' });
  assert.equal(await procedures.locator('li').first().getAttribute('data-role'), 'grouped on');
  const diagnoses = why.getByRole('list', { name: 'Diagnosis' });
  assert.equal(await diagnoses.locator('li').count(), 2);
  // Every code has exactly the one role the explanation gives it, with the
  // step and row that gave it: the primary diagnosis gave the programme
  // budgeting category, the second was read by the CC score of a row that
  // did not fire.
  const roles = ['grouped on', 'counted by a rule', 'deleted', 'combined', 'unbundled',
                 'deleted with a trigger', 'invalid', 'read but not decisive', 'not read'];
  for (const item of await why.locator('.why-codes li').all()) {
    assert.ok(roles.includes(await item.getAttribute('data-role')), await text(item));
    assert.equal(await item.locator('.role').count(), 1, await text(item));
  }
  assert.equal(await why.getByText('not used').count(), 0);
  assert.equal(await diagnoses.locator('li').nth(0).getAttribute('data-role'), 'grouped on');
  assert.match(await text(diagnoses.locator('li').nth(0).locator('.why-row')),
               /^Programme budgeting · PBC1 ICD K358 #1$/);
  assert.equal(await diagnoses.locator('li').nth(1).getAttribute('data-role'), 'read but not decisive');
  assert.match(await text(diagnoses.locator('li').nth(1)), /Core1 OPCS H011 #2.*APC_CC_2/);
  // The rows passed over before the one that fired say which rule failed.
  assert.match(await text(why.locator('.why-tried').first()), /^not FF25D Core1 OPCS H011 #1: fails: APC_CHILD/);
  assert.match(await text(page.getByTestId('why-spell').locator('h4')), new RegExp(`Spell: ${hrg}`));
  await screenshot(page, 'apc-why');

  // The rule sets of the path are shown with what they ask for.
  assert.match(await text(why.locator('.why-tried').nth(1)), /APC_CC_2 \(a CC score of 2 or more\)/);

  // An invalid code is marked as such.
  await page.getByRole('button', { name: 'Add Diagnosis' }).click();
  await page.keyboard.type('Q9Z9');
  await groupWithEnter(page, page.locator('#episode-0-Diagnosis-2'));
  assert.equal(await page.getByTestId('why-episode-0').getByRole('list', { name: 'Diagnosis' })
    .locator('li').nth(2).getAttribute('data-role'), 'invalid');
  assert.match(await text(page.getByTestId('why-episode-0').locator('.why-steps')), /UZ01Z/);
  // The error group is shown with the error found, not with the words of
  // another cause ("Invalid Primary Diagnosis").
  const found = 'Diagnosis is invalid: "Q9Z9" (element 3)';
  assert.equal(await text(page.getByTestId('why-episode-0').locator('h4')), `Episode 1: UZ01Z ${found}`);
  assert.equal(await text(page.getByTestId('episode-hrg-0-words')), found);
  assert.equal(await text(page.getByTestId('spell-hrg-words')), found);
  assert.equal(await page.getByText('Invalid Primary Diagnosis').count(), 0);
});
