// The game's web page in a headless Chromium: it draws, walks by touch, keeps its save in the
// browser across a reload, and tells a browser without WebGL 2 so. Run by scripts/test.sh
// after the web build: node tests/web/page_test.mjs
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { statSync } from 'node:fs';
import { join } from 'node:path';
import { canvasPoint, colourVariety, decodePng, launch, pageFolder, phoneContext, startServer, waitForGame } from './browser.mjs';
// The tabs of one browser on the one save.
import './tabs_test.mjs';
// The foot: the version and the licences.
import './about_test.mjs';
// The page as an app: offline, updated, installed.
import './app_test.mjs';

let browser, server, url;

before(async () => {
  ({ server, url } = await startServer());
  browser = await launch();
});

after(async () => {
  await browser?.close();
  server?.close();
});

const state = (page) => page.evaluate(() => window.pebblecove.state());

// The page as hidden by the system: the same event a phone sends when the player leaves.
const hide = (page) => page.evaluate(() => {
  Object.defineProperty(document, 'visibilityState', { value: 'hidden', configurable: true });
  Object.defineProperty(document, 'hidden', { value: true, configurable: true });
  document.dispatchEvent(new Event('visibilitychange'));
});

test('the page draws the island and a touch drag walks the character', async () => {
  const context = await phoneContext(browser);
  const page = await context.newPage();
  try {
    await page.goto(url + '?skip-title');
    await waitForGame(page, 3);
    // The code came as application/wasm and was compiled while it downloaded, and the page
    // marked its first frame once.
    assert.deepEqual(await page.evaluate(() => window.pebblecove.wasm),
                     { type: 'application/wasm', streamed: true });
    assert.equal(await page.evaluate(() => performance.getEntriesByName('pebblecove-first-frame').length), 1);

    const picture = colourVariety(decodePng(await page.screenshot()));
    assert.ok(picture.colours >= 24 && picture.commonestShare < 0.9,
              `the first frames look blank: ${JSON.stringify(picture)}`);

    // A finger goes down in the lower half (the floating joystick appears there), drags up
    // and holds: the character walks forward while it is held, once the island's opening
    // camera flight has handed control to the player.
    const before = (await state(page)).player.position;
    const cdp = await context.newCDPSession(page);
    const touch = (type, x, y) => cdp.send('Input.dispatchTouchEvent', {
      type, touchPoints: type === 'touchEnd' ? [] : [{ x, y, id: 1 }],
    });
    await touch('touchStart', 200, 560);
    for (let step = 1; step <= 10; ++step) await touch('touchMove', 200, 560 - step * 8);
    const heldAt = (await state(page)).time;
    const walked = await page.waitForFunction(([from, t]) => {
      const now = window.pebblecove.state();
      const moved = Math.hypot(now.player.position[0] - from[0], now.player.position[2] - from[2]);
      return moved > 2.0 || now.time > t + 20 ? { moved, time: now.time } : false;
    }, [before, heldAt], { timeout: 180000, polling: 100 });
    await touch('touchEnd', 200, 480);
    const { moved, time } = await walked.jsonValue();
    assert.ok(moved > 2.0, `the character walked ${moved} m in ${time - heldAt} s of holding`);
  } finally {
    await context.close();
  }
});

// The loading line gives what the page downloads: its script, its wasm and its data together,
// not the data alone that the loader counts.
test('the loading line gives the size of everything the page downloads', async () => {
  const files = ['index.js', 'index.wasm', 'index.data'];
  const total = files.reduce((sum, name) => sum + statSync(join(pageFolder, name)).size, 0);
  const context = await phoneContext(browser);
  const page = await context.newPage();
  try {
    // Every text the loading line shows, from the first.
    await page.addInitScript(() => {
      window.loadingLines = [];
      document.addEventListener('DOMContentLoaded', () => {
        const line = document.getElementById('status');
        window.loadingLines.push(line.textContent);
        new MutationObserver(() => window.loadingLines.push(line.textContent))
            .observe(line, { childList: true, characterData: true, subtree: true });
      });
    });
    await page.goto(url);
    await waitForGame(page, 1);
    const bytes = await page.evaluate(() => window.pebblecove.downloadBytes);
    assert.ok(Math.abs(bytes - total) <= total * 0.03, `the page counts ${bytes} bytes of ${total}`);
    const sizes = (await page.evaluate(() => window.loadingLines))
        .map((text) => /([\d.]+) MB/.exec(text)).filter(Boolean).map((m) => Number(m[1]) * 1048576);
    assert.ok(sizes.length > 0, 'the loading line never gave a size');
    for (const shown of sizes) {
      assert.ok(Math.abs(shown - total) <= total * 0.03,
                `the loading line gives ${shown / 1048576} MB of ${total / 1048576}`);
    }
  } finally {
    await context.close();
  }
});

test('progress kept in the browser comes back after a reload', async () => {
  const context = await phoneContext(browser);
  const page = await context.newPage();
  try {
    // The built-in player opens the fish shop: an unlock is saved and copied to IndexedDB.
    await page.goto(url + '?autoplay&seed=3');
    await waitForGame(page, 3);
    assert.equal(await page.evaluate(() => window.pebblecove.storage), 'lasting');
    await page.waitForFunction(() => {
      const save = window.pebblecove.state().save;
      return save.FishShop1 && save.FishShop1.value === true && save.Coin && save.Coin.value > 0;
    }, null, { timeout: 600000, polling: 500 });

    // Hidden: the game stops and saves what it has at once.
    const syncs = await page.evaluate(() => window.pebblecove.syncs);
    await hide(page);
    await page.waitForFunction((n) => window.pebblecove.syncs > n, syncs, { timeout: 60000 });
    const hidden = await state(page);
    await page.waitForTimeout(500);  // frames go on drawing; game time must not move
    assert.equal((await state(page)).time, hidden.time, 'game time ran on while hidden');
    // The saved purse counts the coins still flying to the character.
    const saved = hidden.save;

    await page.goto(url);
    await waitForGame(page, 3);
    const back = await state(page);
    assert.equal(back.player.coin, saved.Coin.value);
    assert.equal(back.level.index, saved.CurrentLevelIndex.value);
    const shop = back.level.areas.find((a) => a.path.endsWith('FishShop1/SellFishCollider'));
    assert.equal(shop.lockState, 'UnLock', 'the fish shop was locked again');
    assert.deepEqual(back.save.FishPond1, saved.FishPond1);

    // A save file that is not one (a broken copy in the browser's storage) is put aside and
    // the game starts afresh.
    await hide(page);
    await page.evaluate(() => new Promise((done, fail) => {
      Module.FS.writeFile('/save/Pebblecove.db', 'this is not a save file, '.repeat(200));
      Module.FS.syncfs(false, (error) => (error ? fail(error) : done()));
    }));
    await page.goto(url);
    await waitForGame(page, 3);
    const fresh = await state(page);
    assert.equal(fresh.player.coin, 0, 'a broken save did not start afresh');
    const kept = await page.evaluate(() => Module.FS.readdir('/save'));
    assert.ok(kept.some((name) => name.startsWith('Pebblecove.db.corrupt-')),
              `the broken file was not kept aside: ${kept}`);
  } finally {
    await context.close();
  }
});

test('on a phone the title starts the journey, the pause button pauses, the settings are kept', async () => {
  const context = await browser.newContext({
    viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true });
  const page = await context.newPage();
  const shots = process.env.PEBBLECOVE_SHOTS;
  const open = async () => (await state(page)).openPanels;
  const tap = async (ax, ay, x, y) => {
    const p = canvasPoint(390, 844, ax, ay, x, y);
    await page.touchscreen.tap(p.x, p.y);
  };
  const waitPanels = (has, hasNot) => page.waitForFunction(([yes, no]) => {
    const panels = window.pebblecove.state().openPanels;
    return yes.every((p) => panels.includes(p)) && no.every((p) => !panels.includes(p));
  }, [has, hasNot], { timeout: 60000, polling: 100 });
  const standsStill = async () => {
    const then = (await state(page)).time;
    await page.waitForTimeout(400);
    return (await state(page)).time === then;
  };
  try {
    await page.goto(url);
    await waitForGame(page, 3);
    assert.deepEqual(await open(), ['CharacterDataPanel', 'TitlePanel']);
    assert.ok(await standsStill(), 'the game ran behind the title');
    if (shots) await page.screenshot({ path: `${shots}/web-title.png` });

    // A fresh save: Play (half a step under Continue's place) starts the journey at once.
    await tap(0.5, 0, 0, 605);
    await waitPanels(['PauseButtonPanel'], ['TitlePanel']);
    assert.ok(!(await standsStill()), 'the journey did not start');

    await tap(0, 1, 110, -330);  // the pause button, top left
    await waitPanels(['PausePanel'], []);
    assert.ok(await standsStill(), 'game time ran on under the pause panel');
    if (shots) await page.screenshot({ path: `${shots}/web-pause.png` });

    await tap(0.5, 0.5, 0, -110);  // Settings on the pause card
    await waitPanels(['SettingsPanel'], []);
    const syncs = await page.evaluate(() => window.pebblecove.syncs);
    await tap(0.5, 0.5, 0, 10);  // the Music row
    await page.waitForFunction((n) => {
      const save = window.pebblecove.state().save;
      return save.SettingMusic && save.SettingMusic.value === false && window.pebblecove.syncs > n;
    }, syncs, { timeout: 60000, polling: 100 });
    await tap(0.5, 0.5, 0, -370);  // Back
    await waitPanels(['PausePanel'], ['SettingsPanel']);
    await tap(0.5, 0.5, 0, 70);  // Resume
    await waitPanels(['PauseButtonPanel'], ['PausePanel']);
    assert.ok(!(await standsStill()), 'Resume did not go on');

    // The next visit finds the setting kept and the journey to continue.
    await page.goto(url);
    await waitForGame(page, 3);
    const back = await state(page);
    assert.equal(back.save.SettingMusic.value, false, 'the setting was not kept');
    assert.deepEqual(back.openPanels, ['CharacterDataPanel', 'TitlePanel']);
    await tap(0.5, 0, 0, 700);  // Continue
    await waitPanels(['PauseButtonPanel'], ['TitlePanel']);
    assert.ok(!(await standsStill()), 'Continue did not go on');
  } finally {
    await context.close();
  }
});

test('a browser without WebGL 2 is told so instead of a blank page', async () => {
  const context = await phoneContext(browser);
  await context.addInitScript(() => {
    const getContext = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
      return kind === 'webgl2' ? null : getContext.call(this, kind, ...rest);
    };
  });
  const page = await context.newPage();
  const downloads = [];
  page.on('request', (request) => downloads.push(request.url()));
  try {
    await page.goto(url);
    await page.waitForFunction(() => window.pebblecove && window.pebblecove.phase === 'failed',
                               null, { timeout: 60000 });
    const shown = await page.locator('#status').innerText();
    assert.match(shown, /WebGL 2/);
    assert.ok(await page.locator('#status').isVisible());
    assert.ok(!downloads.some((u) => /index\.(wasm|data|js)(\?|$)/.test(u)),
              `the game was downloaded anyway: ${downloads}`);
  } finally {
    await context.close();
  }
});

// What a server may get wrong about the code and the data: the page plays on what it can and
// says so, or says why it cannot start.
test('code not served as application/wasm still plays; a data file cut short is told', async () => {
  const cases = [
    { what: 'the code said to be application/octet-stream', file: /\/index\.wasm(\?|$)/,
      change: (body, headers) => ({ body, headers: { ...headers, 'content-type': 'application/octet-stream' } }),
      plays: true, wasm: { type: 'application/octet-stream', streamed: false }, warning: /not application\/wasm/ },
    { what: 'the data file cut short', file: /\/index\.data(\?|$)/,
      change: (body, headers) => ({ body: body.subarray(0, body.length >> 1), headers }),
      plays: false, message: /could not be downloaded/ },
  ];
  for (const c of cases) {
    const context = await phoneContext(browser);
    await context.route(c.file, async (route) => {
      const response = await route.fetch();
      const headers = { ...response.headers() };
      delete headers['content-length'];
      const { body, headers: changed } = c.change(await response.body(), headers);
      await route.fulfill({ status: 200, body, headers: changed });
    });
    const page = await context.newPage();
    const warnings = [];
    page.on('console', (message) => warnings.push(message.text()));
    try {
      await page.goto(url);
      if (c.plays) {
        await waitForGame(page, 3);
        assert.deepEqual(await page.evaluate(() => window.pebblecove.wasm), c.wasm, c.what);
        assert.ok(warnings.some((w) => c.warning.test(w)), `${c.what}: nothing said (${warnings})`);
      } else {
        await page.waitForFunction(() => window.pebblecove.phase !== 'loading', null, { timeout: 120000 });
        const shown = await page.evaluate(() => [window.pebblecove.phase, window.pebblecove.message]);
        assert.equal(shown[0], 'failed', c.what);
        assert.match(shown[1], c.message, c.what);
        assert.ok(await page.locator('#status').isVisible(), c.what);
      }
    } finally {
      await context.close();
    }
  }
});

test('a browser that keeps nothing, or whose storage is full, still plays and says so', async () => {
  // Private browsing: IndexedDB refuses to open.
  const context = await phoneContext(browser);
  await context.addInitScript(() => {
    IDBFactory.prototype.open = function () {
      throw new DOMException('storage is off in this window', 'InvalidStateError');
    };
  });
  const page = await context.newPage();
  try {
    await page.goto(url);
    await waitForGame(page, 3);
    assert.equal(await page.evaluate(() => window.pebblecove.storage), 'none');
    assert.match(await page.locator('#notice').innerText(), /progress lasts until the page closes/);
  } finally {
    await context.close();
  }

  // A full quota: the copy to IndexedDB fails; the game plays on and tells the player.
  const full = await phoneContext(browser);
  const second = await full.newPage();
  try {
    await second.goto(url);
    await waitForGame(second, 3);
    assert.equal(await second.evaluate(() => window.pebblecove.storage), 'lasting');
    await second.evaluate(() => {
      IDBObjectStore.prototype.put = function () {
        throw new DOMException('the quota is used up', 'QuotaExceededError');
      };
    });
    await hide(second);
    await second.waitForFunction(() => window.pebblecove.storage === 'failed', null,
                                 { timeout: 60000 });
    assert.match(await second.locator('#notice').innerText(), /could not keep your progress/);
    assert.equal(await second.evaluate(() => window.pebblecove.phase), 'running');
  } finally {
    await full.close();
  }
});
