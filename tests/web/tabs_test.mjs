// Tabs of one browser on the game's one save: one tab plays, another says so and offers
// "Play here", which takes the save over only once the playing tab's last checkpoint is kept.
// Run with the page's other tests: node tests/web/page_test.mjs
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { basename, dirname } from 'node:path';
import { launch, pageFolder, waitForGame } from './browser.mjs';
import { serve } from './serve.mjs';

let browser, server, url;

before(async () => {
  // Served from a folder below the site's root: the save, and so the tabs' lock, is the
  // whole site's whatever the page's folder.
  server = await serve(dirname(pageFolder));
  url = `http://127.0.0.1:${server.address().port}/${basename(pageFolder)}/`;
  browser = await launch();
});

after(async () => {
  await browser?.close();
  server?.close();
});

const phone = () => browser.newContext({
  viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true });
const state = (page) => page.evaluate(() => window.pebblecove.state());
const tabOf = (page) => page.evaluate(() => window.pebblecove.tab);
const waitTab = (page, tab, timeout = 240000) => page.waitForFunction(
    (t) => window.pebblecove && window.pebblecove.tab === t, tab, { timeout, polling: 100 });

// What the card of a tab that does not play says and offers.
async function card(page) {
  const play = page.locator('#tabs-play');
  return {
    shown: await page.locator('#tabs').isVisible(),
    text: await page.locator('#tabs-text').innerText(),
    offer: (await play.isVisible()) && (await play.isEnabled()),
  };
}

// The game's own downloads among a page's requests.
const gameFiles = (urls) => urls.filter((u) => /index\.(js|wasm|data)(\?|$)/.test(u));

// Waits for `count` frames of `page`'s game: the other tab's game time is measured against
// them, not against the clock.
async function framesPass(page, count) {
  const from = (await state(page)).frames;
  await page.waitForFunction(([f, n]) => window.pebblecove.state().frames >= f + n,
                             [from, count], { timeout: 120000, polling: 50 });
}

test('one tab plays on the save; Play here in another takes it once the first one saved', async () => {
  const context = await phone();
  const first = await context.newPage();
  const second = await context.newPage();
  const secondAsked = [];
  second.on('request', (request) => secondAsked.push(request.url()));
  try {
    await first.goto(url + '?autoplay&seed=3');
    await waitForGame(first, 3);

    // The second tab says the game is open elsewhere and does not even download it.
    await second.goto(url + '?skip-title');
    await second.waitForFunction(() => window.pebblecove.phase !== 'loading' ||
                                       document.getElementById('tabs')?.style.display === 'flex',
                                 null, { timeout: 240000, polling: 100 });
    assert.equal(await second.evaluate(() => window.pebblecove.phase), 'loading',
                 'the second tab started the game on the save too');
    assert.equal(await tabOf(second), 'elsewhere');
    assert.equal(await tabOf(first), 'playing');
    assert.deepEqual(await card(second),
                     { shown: true, text: 'The game is open in another tab', offer: true });
    if (process.env.PEBBLECOVE_SHOTS) {
      await second.screenshot({ path: `${process.env.PEBBLECOVE_SHOTS}/web-other-tab.png` });
    }

    // The first one plays on and earns; the second still waits, its game never started. (The
    // browser paces the frames of the tab in front only: the player looks at the one played.)
    await first.bringToFront();
    await first.waitForFunction(() => {
      const save = window.pebblecove.state().save;
      return save.Coin && save.Coin.value > 0;
    }, null, { timeout: 600000, polling: 500 });
    assert.equal(await second.evaluate(() => window.pebblecove.phase), 'loading');
    assert.equal(await tabOf(second), 'elsewhere');
    assert.deepEqual(gameFiles(secondAsked), [], 'the waiting tab downloaded the game');

    // Play here: the first tab saves, stops and says so; then the second reads that save.
    // The first one's storage is slow here: its copies wait until the test lets them go, and
    // until then the save stays the first one's.
    const syncs = await first.evaluate(() => window.pebblecove.syncs);
    await first.evaluate(() => {
      const FS = Module.FS, syncfs = FS.syncfs;
      window.heldCopies = [];
      FS.syncfs = (populate, done) => window.heldCopies.push(() => syncfs.call(FS, populate, done));
      window.letCopiesGo = () => {
        FS.syncfs = syncfs;
        window.heldCopies.splice(0).forEach((copy) => copy());
      };
    });
    await second.bringToFront();
    await second.locator('#tabs-play').tap();
    await first.waitForFunction(() => window.pebblecove.tab !== 'playing', null,
                                { timeout: 60000, polling: 50 });
    assert.equal(await tabOf(first), 'stopping',
                 'the first tab let the save go before its last checkpoint was kept');
    assert.ok((await first.evaluate(() => window.heldCopies.length)) > 0, 'nothing was saved');
    assert.deepEqual(await card(second),
                     { shown: true, text: 'The game is open in another tab', offer: false });
    assert.equal(await tabOf(second), 'waiting');
    const locks = await second.evaluate(async () => {
      const { held, pending } = await navigator.locks.query();
      return { held: held.length, pending: pending.length };
    });
    assert.deepEqual(locks, { held: 1, pending: 1 }, 'the save changed hands before it was kept');
    assert.equal(await second.evaluate(() => window.pebblecove.phase), 'loading');
    await first.evaluate(() => window.letCopiesGo());
    await waitTab(first, 'elsewhere', 60000);
    const stopped = await state(first);
    assert.deepEqual(await card(first), { shown: true, text: 'Playing in another tab', offer: true });
    if (process.env.PEBBLECOVE_SHOTS) {
      await first.screenshot({ path: `${process.env.PEBBLECOVE_SHOTS}/web-tab-handed-over.png` });
    }
    assert.ok((await first.evaluate(() => window.pebblecove.syncs)) > syncs,
              'the first tab stopped without copying its last checkpoint to the storage');
    await waitForGame(second, 3);
    assert.equal(await tabOf(second), 'playing');
    assert.equal(await second.locator('#tabs').isVisible(), false);
    const took = await state(second);
    assert.ok(stopped.save.Coin.value > 0);
    assert.equal(took.player.coin, stopped.save.Coin.value, 'the coins of the first tab did not come over');
    assert.deepEqual(took.save.FishPond1, stopped.save.FishPond1);
    assert.deepEqual(took.save.CurrentLevelIndex, stopped.save.CurrentLevelIndex);

    // While the second plays, the first stands still: no frame, no game time.
    await framesPass(second, 30);
    const still = await state(first);
    assert.equal(still.frames, stopped.frames, 'the stopped tab ran frames');
    assert.equal(still.time, stopped.time, 'the stopped tab\'s game time ran on');

    // And back: Play here in the first asks the second to save and stop, then starts afresh
    // from the second's save.
    const secondSyncs = await second.evaluate(() => window.pebblecove.syncs);
    await first.bringToFront();
    await first.locator('#tabs-play').tap();
    await waitTab(second, 'elsewhere', 240000);
    const left = await state(second);
    assert.ok((await second.evaluate(() => window.pebblecove.syncs)) > secondSyncs);
    await waitForGame(first, 3);
    assert.equal(await tabOf(first), 'playing');
    const back = await state(first);
    assert.equal(back.player.coin, left.save.Coin.value);
    assert.ok(back.frames < stopped.frames, 'the first tab went on with its old game, not a fresh one');
    assert.deepEqual(await card(second), { shown: true, text: 'Playing in another tab', offer: true });
  } finally {
    await context.close();
  }
});

test('without Web Locks every tab plays as before, and the console says why', async () => {
  const context = await phone();
  await context.addInitScript(() => {
    Object.defineProperty(Navigator.prototype, 'locks', { get: () => undefined, configurable: true });
  });
  const warnings = [];
  const open = async () => {
    const page = await context.newPage();
    page.on('console', (message) => {
      if (message.type() === 'warning') warnings.push(message.text());
    });
    await page.goto(url + '?skip-title');
    return page;
  };
  try {
    const first = await open();
    const second = await open();
    await waitForGame(first, 3);
    await waitForGame(second, 3);
    for (const page of [first, second]) {
      assert.equal(await page.locator('#tabs').isVisible(), false);
    }
    assert.equal(warnings.filter((w) => /no Web Locks/.test(w)).length, 2, warnings.join('\n'));
    for (const page of [first, second]) assert.equal(await tabOf(page), 'unguarded');
  } finally {
    await context.close();
  }
});
