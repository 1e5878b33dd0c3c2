// The table-set selector of the grouping page and a record's results under
// two sets side by side, in headless Chromium. TALVIK_URL names a running
// server with the demonstration sets as "demo" and "demo-next" (.ci/run
// starts one). Screenshots are kept in artifacts/.
import assert from 'node:assert/strict';
import path from 'node:path';
import { before, test } from 'node:test';

import { artifacts, headlessChromium, openGroupingPage } from './headless.mjs';

const serverUrl = process.env.TALVIK_URL;

const chromium = headlessChromium();

before(() => {
  assert.ok(serverUrl, 'TALVIK_URL must name the running talvik serve');
});

async function text(locator) {
  return (await locator.textContent()).trim();
}

test('one laparoscopic appendicectomy under demo and demo-next side by side', async (t) => {
  const page = await openGroupingPage(t, chromium.browser, serverUrl, {
    viewport: { width: 1600, height: 900 },
  });
  assert.equal(await page.locator('#tables-row').isVisible(), true);
  assert.deepEqual(await page.locator('#tables option').evaluateAll((options) => options.map((o) => o.value)),
                   ['demo', 'demo-next']);

  await page.selectOption('#mode', 'APC');
  const episode = page.locator('#episode-panel');
  await episode.getByRole('textbox', { name: 'Age (required)' }).fill('34');
  await episode.getByRole('textbox', { name: 'SEX (required)' }).fill('2');
  await episode.getByRole('textbox', { name: 'ADMIMETH (required)' }).fill('21');
  await episode.getByRole('textbox', { name: 'EpiDur (required)' }).fill('3');
  await episode.getByRole('textbox', { name: 'MAINSPEF (required)' }).fill('100');
  await episode.getByRole('textbox', { name: 'TRETSPEF (required)' }).fill('100');
  await page.fill('#episode-0-Diagnosis-0', 'K358');
  await page.getByRole('button', { name: 'Add Diagnosis' }).click();
  await page.keyboard.type('E119');
  await page.fill('#episode-0-Procedure-0', 'H011');
  await page.getByRole('button', { name: 'Add Procedure' }).click();
  await page.keyboard.type('Y752');

  const group = async () => {
    await page.evaluate(() => { document.getElementById('status').textContent = ''; });
    await page.getByRole('button', { name: 'Group' }).click();
    await page.waitForFunction(() => document.getElementById('status').textContent.startsWith('Grouped'));
  };

  // One set at a time: the selector picks which.
  await page.selectOption('#tables', 'demo-next');
  await group();
  assert.equal(await text(page.getByTestId('spell-hrg')), 'FF26A');

  // Side by side: demo-next's changed split moves the spell, and the page says so.
  await page.selectOption('#tables', 'demo');
  await page.selectOption('#compare-with', 'demo-next');
  await group();
  const first = page.locator('[data-side="0"]');
  const second = page.locator('[data-side="1"]');
  assert.equal(await text(first.locator('.side-name')), 'demo');
  assert.equal(await text(second.locator('.side-name')), 'demo-next');
  assert.equal(await text(first.getByTestId('spell-hrg')), 'FF26B');
  assert.equal(await text(second.getByTestId('spell-hrg')), 'FF26A');
  // Each set gives its result its own words, and shows its own path to it.
  assert.equal(await text(first.getByTestId('spell-hrg-words')), 'Laparoscopic appendicectomy with CC score 0-1');
  assert.equal(await text(second.getByTestId('spell-hrg-words')), 'Laparoscopic appendicectomy with CC score 1+');
  assert.match(await text(first.getByTestId('why-episode-0').locator('h4')), /^Episode 1: FF26B /);
  assert.match(await text(second.getByTestId('why-episode-0').locator('h4')), /^Episode 1: FF26A /);
  assert.match(await text(first.getByTestId('why-episode-0').locator('.why-tried').filter({ hasText: 'FF26A' })),
               /APC_CC_2 \(a CC score of 2 or more\).*\(here 1\)/);
  assert.match(await text(second.getByTestId('why-episode-0').locator('.why-rules li.held').filter({ hasText: 'APC_CC_1' })),
               /APC_CC_1 \(a CC score of 1 or more\).*\(here 1\)/);
  // The second diagnosis made the CC score of demo-next's split.
  assert.equal(await second.getByTestId('why-episode-0').getByRole('list', { name: 'Diagnosis' })
    .locator('li').nth(1).getAttribute('data-role'), 'counted by a rule');
  assert.match(await text(page.getByTestId('comparison')), /differences? between demo and demo-next: HRG, episode 1 HRG\./);
  assert.equal(await first.locator('.spell-result .hrg.differs').count(), 1);
  assert.equal(await second.locator('.episode-result .hrg.differs').count(), 1);
  // What is the same is not marked, and every id on the page is its own.
  assert.equal(await second.locator('.spell-result .item.differs').count(), 0);
  const ids = await page.locator('[id]').evaluateAll((elements) => elements.map((e) => e.id));
  assert.equal(new Set(ids).size, ids.length);
  await page.screenshot({ path: path.join(artifacts, 'side-by-side.png') });

  // A spell both sets group alike.
  await page.fill('#episode-0-Procedure-0', '');
  await page.fill('#episode-0-Procedure-1', '');
  await group();
  assert.match(await text(page.getByTestId('comparison')), /^The same result under demo and demo-next\.$/);
});
