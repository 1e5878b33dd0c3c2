// The page of talvik report in headless Chromium: with every section it can
// have (a tariff set, a baseline, findings of every severity) it draws its
// charts and has no accessibility violation that axe-core finds. The report
// is made by the built command (TALVIK_CLI_PATH, else build/talvik of this
// tree); screenshots are kept in artifacts/.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath, pathToFileURL } from 'node:url';

import { artifacts, headlessChromium } from './headless.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '..', '..');
const talvik = process.env.TALVIK_CLI_PATH ?? path.join(root, 'build', 'talvik');
const axeSource = createRequire(import.meta.url).resolve('axe-core/axe.min.js');

// Runs talvik report; its exit status 1 (findings to fix) is a report written.
function report(args) {
  try {
    execFileSync(talvik, ['report', '-q', ...args], { stdio: ['ignore', 'ignore', 'pipe'] });
  } catch (error) {
    if (error.status !== 1) throw error;
  }
}

const chromium = headlessChromium();
let work;

before(() => {
  work = fs.mkdtempSync(path.join(os.tmpdir(), 'talvik-report-page-'));
});

after(() => {
  fs.rmSync(work, { recursive: true, force: true });
});

// Every example request and, as the baseline, the CSV extract: every
// grouping method, errors, findings of each severity, stays and money.
function fullReport() {
  const examples = path.join(root, 'examples');
  const inputs = fs
    .readdirSync(examples)
    .filter((name) => name.endsWith('.jsonl') && !/\.(expected|explain)\.jsonl$/.test(name))
    .sort();
  const all = path.join(work, 'all.jsonl');
  fs.writeFileSync(all, inputs.map((name) => fs.readFileSync(path.join(examples, name))).join(''));
  const page = path.join(work, 'report.html');
  report([all, '--tariffs', path.join(root, 'tariffs', 'demo'), '--baseline',
          path.join(examples, 'apc-episodes.jsonl'), '-o', page]);
  return page;
}

// The expected responses of every example, read as talvik group output: the
// grouping methods inferred, which the page says.
function groupOutputReport() {
  const examples = path.join(root, 'examples');
  const outputs = fs.readdirSync(examples).filter((name) => name.endsWith('.expected.jsonl')).sort();
  const all = path.join(work, 'output.jsonl');
  fs.writeFileSync(all, outputs.map((name) => fs.readFileSync(path.join(examples, name))).join(''));
  const page = path.join(work, 'output.html');
  report([all, '-o', page]);
  return page;
}

async function openReport(t, file) {
  const context = await chromium.browser.newContext({ viewport: { width: 1366, height: 768 } });
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  page.on('console', (message) => {
    if (message.type() === 'error') problems.push(`console: ${message.text()}`);
  });
  // A page that stands alone asks for nothing beyond itself.
  page.on('request', (request) => {
    if (!request.url().startsWith('file:')) problems.push(`request: ${request.url()}`);
  });
  t.after(async () => {
    await context.close();
    assert.deepEqual(problems, []);
  });
  await page.goto(pathToFileURL(file).href);
  return page;
}

test('the report page has every section, its charts drawn', async (t) => {
  const page = await openReport(t, fullReport());
  const headings = await page.locator('h2').allTextContents();
  for (const heading of ['Grouping methods', 'HRGs', 'Errors and their causes',
                         'Findings to fix before submission', 'Stays against trim points',
                         'Money by HRG', 'The largest shifts from the baseline']) {
    assert.ok(headings.includes(heading), `section ${heading}`);
  }
  assert.ok(await page.locator('svg[role="img"] rect.bar').count() > 10);
  assert.ok(await page.locator('ol.findings > li .severity.must').count() > 0);
  await page.screenshot({ path: path.join(artifacts, 'report.png'), fullPage: true });
});

async function axeViolations(page) {
  await page.addScriptTag({ path: axeSource });
  const results = await page.evaluate(() => window.axe.run(document));
  assert.ok(results.passes.length > 10);
  return results.violations.map(
      (v) => `${v.id}: ${v.help} (${v.nodes.length}) ${v.nodes[0]?.html ?? ''}`);
}

test('the report page has no violation axe-core finds', async (t) => {
  const page = await openReport(t, fullReport());
  assert.deepEqual(await axeViolations(page), []);
});

test('the page of talvik group output says its methods are inferred, without a violation',
     async (t) => {
  const page = await openReport(t, groupOutputReport());
  assert.ok((await page.locator('p strong').allTextContents())
                .includes('The grouping methods are inferred.'));
  assert.deepEqual(await axeViolations(page), []);
});
