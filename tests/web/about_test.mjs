// The page's foot: the game's version and a "Licences" line that shows the game's licence and
// the third-party notices packed into the page's data. Run with the page's other tests:
// node tests/web/page_test.mjs
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { canvasPoint, launch, pageFolder, phoneContext, startServer, waitForGame } from './browser.mjs';

const source = join(dirname(fileURLToPath(import.meta.url)), '../..');
let browser, server, url;

before(async () => {
  ({ server, url } = await startServer());
  browser = await launch();
});

after(async () => {
  await browser?.close();
  server?.close();
});

// What the foot must say: the project's version, and the revision the page was built from.
function expectedVersion() {
  const cmake = readFileSync(join(source, 'CMakeLists.txt'), 'utf8');
  const version = /project\(Pebblecove VERSION ([0-9.]+)/.exec(cmake)[1];
  const header = join(pageFolder, '../generated/engine/app/SourceRevision.h');
  const revision = existsSync(header)
    ? (/PEBBLECOVE_SOURCE_REVISION "([^"]*)"/.exec(readFileSync(header, 'utf8')) || [])[1] : '';
  return revision ? `${version} (${revision})` : version;
}

const licence = readFileSync(join(source, 'LICENSE'), 'utf8');
const notices = readFileSync(join(source, 'THIRD_PARTY_NOTICES.md'), 'utf8');
const headings = notices.split('\n').filter((line) => line.startsWith('## '));

test('the foot shows the version, and Licences opens the notices packed in the page', async () => {
  assert.ok(headings.length >= 9, `too few notices: ${headings}`);
  const context = await phoneContext(browser);
  const page = await context.newPage();
  // The game's data is held back until the foot has been looked at on the loading cover.
  let release;
  const held = new Promise((done) => { release = done; });
  await page.route(/\/index\.data(\?|$)/, async (route) => { await held; await route.continue(); });
  try {
    await page.goto(url + '?skip-title');
    const foot = page.locator('#about');
    await foot.waitFor({ state: 'visible', timeout: 60000 });
    assert.equal(await page.locator('#about-version').innerText(), `Pebblecove ${expectedVersion()}`);
    assert.equal(await page.evaluate(() => window.pebblecove.version), expectedVersion());

    // Opened before the data is there, it says the licences follow, then shows them.
    await page.locator('#about-licences').click();
    const dialog = page.locator('#licences');
    assert.ok(await dialog.isVisible());
    assert.match(await page.locator('#licences-text').innerText(), /come with the game's data/);
    release();
    await waitForGame(page, 3);
    await page.waitForFunction(() => /## SDL2/.test(document.getElementById('licences-text').textContent),
                               null, { timeout: 60000 });
    const shown = await page.locator('#licences-text').textContent();
    assert.equal(shown, licence + '\n\n' + notices);
    for (const heading of headings) assert.ok(shown.includes(heading + '\n'), heading);

    // Closed, the game plays on; the foot never lies over the game's picture.
    await page.locator('#licences-close').click();
    assert.ok(!(await dialog.isVisible()));
    assert.ok(!(await foot.isVisible()));
    assert.equal(await page.evaluate(() => window.pebblecove.phase), 'running');
  } finally {
    await context.close();
  }
});

test('the foot shows on the title and the pause card, and never over play', async () => {
  const context = await browser.newContext({
    viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true });
  const page = await context.newPage();
  const tap = async (ax, ay, x, y) => {
    const p = canvasPoint(390, 844, ax, ay, x, y);
    await page.touchscreen.tap(p.x, p.y);
  };
  const waitPanels = (has) => page.waitForFunction(
      (yes) => yes.every((p) => window.pebblecove.state().openPanels.includes(p)), has,
      { timeout: 60000, polling: 100 });
  const foot = page.locator('#about');
  try {
    await page.goto(url);
    await waitForGame(page, 3);
    await waitPanels(['TitlePanel']);
    await foot.waitFor({ state: 'visible', timeout: 60000 });
    await page.locator('#about-licences').click();
    assert.equal(await page.locator('#licences-text').textContent(), licence + '\n\n' + notices);
    await page.locator('#licences-close').click();

    await tap(0.5, 0, 0, 605);  // Play
    await waitPanels(['PauseButtonPanel']);
    await foot.waitFor({ state: 'hidden', timeout: 60000 });
    await tap(0, 1, 110, -330);  // the pause button, top left
    await waitPanels(['PausePanel']);
    await foot.waitFor({ state: 'visible', timeout: 60000 });
    assert.equal(await page.locator('#about-version').innerText(), `Pebblecove ${expectedVersion()}`);
    await tap(0.5, 0.5, 0, 70);  // Resume: the foot goes with the card
    await waitPanels(['PauseButtonPanel']);
    await foot.waitFor({ state: 'hidden', timeout: 60000 });
  } finally {
    await context.close();
  }
});

test('a page that cannot start still shows the version and the Licences line', async () => {
  const context = await phoneContext(browser);
  await context.addInitScript(() => {
    HTMLCanvasElement.prototype.getContext = function () { return null; };
  });
  const page = await context.newPage();
  try {
    await page.goto(url);
    await page.waitForFunction(() => window.pebblecove && window.pebblecove.phase === 'failed',
                               null, { timeout: 60000 });
    assert.ok(await page.locator('#about').isVisible());
    assert.equal(await page.locator('#about-version').innerText(), `Pebblecove ${expectedVersion()}`);
    await page.locator('#about-licences').click();
    // No data was downloaded: the licences are named, and where to read them said.
    const text = await page.locator('#licences-text').innerText();
    assert.match(text, /zlib licence/);
    for (const name of ['DejaVu Sans', 'SDL2_mixer', 'Bullet', 'SQLite', 'CLI11', 'stb']) {
      assert.ok(text.includes(name), name);
    }
  } finally {
    await context.close();
  }
});
