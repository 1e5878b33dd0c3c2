// What the page tests share: Chromium from PATH (the tests never download a
// browser), launched once for a test file and closed after its tests, the
// grouping page opened in it, and the folder their screenshots are kept in.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before } from 'node:test';
import { fileURLToPath } from 'node:url';

import { chromium } from 'playwright-core';

export const artifacts = path.join(path.dirname(fileURLToPath(import.meta.url)), 'artifacts');

function chromiumOnPath() {
  for (const dir of (process.env.PATH ?? '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const candidate = path.join(dir, name);
      try {
        fs.accessSync(candidate, fs.constants.X_OK);
        return candidate;
      } catch {
        // not here
      }
    }
  }
  throw new Error('no chromium on PATH (apt-get install chromium)');
}

// Registers the launch before the calling file's tests and the close after
// them; the running browser is the returned holder's `browser`.
export function headlessChromium() {
  const held = { browser: undefined };
  before(async () => {
    fs.mkdirSync(artifacts, { recursive: true });
    held.browser = await chromium.launch({ executablePath: chromiumOnPath(), headless: true });
  });
  after(async () => {
    await held.browser?.close();
  });
  return held;
}

// The grouping page at `url` in a new context of `browser`, ready for input,
// failing the test `t` on any script or console error (a violated
// Content-Security-Policy shows up there too). `bypassCSP` lets a test add
// axe-core's script to the page, which the page's own policy refuses.
export async function openGroupingPage(
  t,
  browser,
  url,
  { viewport = { width: 1366, height: 768 }, bypassCSP = false } = {},
) {
  const context = await browser.newContext({ viewport, bypassCSP });
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  page.on('console', (message) => {
    if (message.type() === 'error') problems.push(`console: ${message.text()}`);
  });
  t.after(async () => {
    await context.close();
    assert.deepEqual(problems, []);
  });
  await page.goto(url);
  await page.locator('#mode:not([disabled])').waitFor();
  return page;
}
