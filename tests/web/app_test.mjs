// The page as an app: after one visit it plays offline with its save; a new build on the server
// is fetched in the background and offered, and the reload runs it with the save intact; a build
// caught half-copied on the server is never installed; the browser finds the manifest and can
// install the page; the screen stays awake while the game is played; a browser that cannot keep
// the page offline plays as before and says nothing alarming.
// Run with the page's other tests: node tests/web/page_test.mjs
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { cpSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { networkInterfaces, tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { chromiumArgs, chromiumPath, launch, pageFolder, phoneContext, waitForGame } from './browser.mjs';
import { serve } from './serve.mjs';

const repo = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
// Served from a folder below the site's root, as a player's own server may.
const folder = 'games/pebblecove';
const buildOf = (site) => readFileSync(join(site, folder, 'build.txt'), 'utf8').trim();

let browser, scratch;
const sites = {};

// A site with a copy of the page in `folder`; `change` edits the copy, which is then named as
// the build it now is, as the build names a page.
function site(name, change) {
  const root = join(scratch, name);
  const page = join(root, folder);
  mkdirSync(dirname(page), { recursive: true });
  cpSync(pageFolder, page, { recursive: true });
  if (change) {
    change(page);
    const version = buildOf(root).replace(/-[0-9a-f]+$/, '');
    execFileSync('cmake', [`-DPAGE=${page}`, `-DSOURCE=${join(repo, 'web/app')}`,
                           `-DVERSION=${version}`, '-DRSVG=rsvg-convert',
                           '-P', join(repo, 'cmake/WebPageApp.cmake')]);
  }
  return root;
}

const anotherBuild = (page) => {
  const html = join(page, 'index.html');
  writeFileSync(html, readFileSync(html, 'utf8') + '<!-- the next build -->\n');
};

before(async () => {
  scratch = mkdtempSync(join(tmpdir(), 'pebblecove-app-'));
  sites.first = site('first');
  sites.next = site('next', anotherBuild);
  // The build after that, caught on the server half-copied: its page and worker are new, its
  // data still the last build's.
  const stale = readFileSync(join(pageFolder, 'index.data'));
  sites.half = site('half', (page) => {
    anotherBuild(page);
    const data = Buffer.from(stale);
    data[data.length - 1] ^= 0xff;
    writeFileSync(join(page, 'index.data'), data);
  });
  // The half-copied server: the new worker names the new data, the file there is the old one.
  writeFileSync(join(sites.half, folder, 'index.data'), stale);
  browser = await launch();
});

after(async () => {
  await browser?.close();
  if (scratch) rmSync(scratch, { recursive: true, force: true });
});

// One server at a time on one port: the browser sees one site whose files change or vanish.
let server = null;
async function serveSite(root, port = 0) {
  server = await serve(root, { port });
  return server.address().port;
}
async function stopServer() {
  server.closeAllConnections();
  await new Promise((done) => server.close(done));
  server = null;
}

const state = (page) => page.evaluate(() => window.pebblecove.state());
const app = (page) => page.evaluate(() => window.pebblecove.app);
const caches = (page) => page.evaluate(() => caches.keys());
// The build each of the game's files was asked for as, by the page now open.
const askedBuilds = (page) => page.evaluate(() => performance.getEntriesByType('resource')
    .map((entry) => new URL(entry.name))
    .filter((url) => /index\.(js|wasm|data)$/.test(url.pathname))
    .map((url) => url.pathname.split('/').pop() + ' ' + url.searchParams.get('v')));
const hide = (page) => page.evaluate(() => {
  Object.defineProperty(document, 'visibilityState', { value: 'hidden', configurable: true });
  Object.defineProperty(document, 'hidden', { value: true, configurable: true });
  document.dispatchEvent(new Event('visibilitychange'));
});

test('after one visit the page plays offline with its save, and a new build is offered and run', async () => {
  const first = buildOf(sites.first), next = buildOf(sites.next);
  assert.notEqual(first, next, 'two builds of different files share a name');
  const port = await serveSite(sites.first);
  const url = `http://localhost:${port}/${folder}/`;
  const context = await phoneContext(browser);
  const page = await context.newPage();
  try {
    await page.goto(url + '?autoplay&seed=3');
    await waitForGame(page, 3);
    await page.waitForFunction(() => window.pebblecove.app.worker !== 'pending', null,
                               { timeout: 240000, polling: 250 });
    assert.equal((await app(page)).worker, 'ready');
    assert.deepEqual(await caches(page), [`pebblecove-${first} /${folder}/`]);
    assert.deepEqual((await askedBuilds(page)).sort(),
                     ['index.data ' + first, 'index.js ' + first, 'index.wasm ' + first]);
    await page.waitForFunction(() => {
      const save = window.pebblecove.state().save;
      return save.Coin && save.Coin.value > 0;
    }, null, { timeout: 600000, polling: 500 });
    const syncs = await page.evaluate(() => window.pebblecove.syncs);
    await hide(page);
    await page.waitForFunction((n) => window.pebblecove.syncs > n, syncs, { timeout: 60000 });
    const saved = (await state(page)).save;

    // Offline: the network cut in the browser and the server gone.
    await context.setOffline(true);
    await stopServer();
    await page.goto(url + '?skip-title');
    await waitForGame(page, 3);
    assert.equal((await app(page)).build, first);
    assert.deepEqual(await page.evaluate(() => window.pebblecove.wasm),
                     { type: 'application/wasm', streamed: true }, 'the kept code was not compiled streaming');
    assert.equal((await state(page)).player.coin, saved.Coin.value, 'the save was lost offline');
    const reached = await page.evaluate(() => fetch('build.txt').then(() => true, () => false));
    assert.equal(reached, false, 'the page was not offline');

    // Back online with the next build on the server: the page plays its own build and offers
    // the next once that is fetched whole.
    await context.setOffline(false);
    await serveSite(sites.next, port);
    await page.goto(url + '?skip-title');
    await waitForGame(page, 3);
    await page.waitForFunction(() => window.pebblecove.app.update === 'waiting', null,
                               { timeout: 240000, polling: 250 });
    assert.equal((await app(page)).build, first);
    assert.ok(await page.locator('#update').isVisible());
    assert.equal(await page.locator('#update-text').innerText(), 'A new version of Pebblecove is ready.');
    assert.deepEqual((await caches(page)).sort(),
                     [`pebblecove-${first} /${folder}/`, `pebblecove-${next} /${folder}/`].sort());
    if (process.env.PEBBLECOVE_SHOTS) {
      await page.screenshot({ path: `${process.env.PEBBLECOVE_SHOTS}/web-new-version.png` });
    }
    const coins = (await state(page)).player.coin;

    const reloaded = page.waitForEvent('framenavigated');
    await page.locator('#update-play').tap();
    await reloaded;
    await waitForGame(page, 3);
    const now = await app(page);
    assert.equal(now.build, next);
    assert.equal(now.update, 'none');
    assert.equal(await page.locator('#update').isVisible(), false);
    assert.equal((await state(page)).player.coin, coins, 'the save did not come over to the new build');
    assert.deepEqual((await askedBuilds(page)).sort(),
                     ['index.data ' + next, 'index.js ' + next, 'index.wasm ' + next]);
    await page.waitForFunction(() => window.pebblecove.app.worker === 'ready', null,
                               { timeout: 60000, polling: 250 });
    assert.deepEqual(await caches(page), [`pebblecove-${next} /${folder}/`],
                     'the last build\'s cache was kept');

    // A build half-copied on the server: its worker finds a file that is not the build's and
    // is never installed; the page plays on, offering nothing.
    await stopServer();
    await serveSite(sites.half, port);
    await page.evaluate(() => navigator.serviceWorker.getRegistration()
        .then((r) => r.update()).catch(() => {}));
    await page.waitForFunction(() => window.pebblecove.app.refusedUpdates > 0, null,
                               { timeout: 240000, polling: 250 });
    assert.equal((await app(page)).update, 'refused');
    assert.equal(await page.locator('#update').isVisible(), false);
    assert.deepEqual(await caches(page), [`pebblecove-${next} /${folder}/`]);
    await page.goto(url + '?skip-title');
    await waitForGame(page, 3);
    assert.equal((await app(page)).build, next, 'a half-copied build was served');
    assert.equal((await state(page)).player.coin, coins);
  } finally {
    await context.close();
    if (server) await stopServer();
  }
});

test('the browser finds the manifest and can install the page', async () => {
  const port = await serveSite(sites.first);
  const url = `http://localhost:${port}/${folder}/`;
  // A profile of its own: the browser installs nothing from an incognito window.
  const profile = mkdtempSync(join(scratch, 'profile-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath, headless: true, args: chromiumArgs,
  });
  try {
    const page = await context.newPage();
    await page.goto(url + '?skip-title');
    await waitForGame(page, 1);
    await page.waitForFunction(() => window.pebblecove.app.worker !== 'pending', null,
                               { timeout: 240000, polling: 250 });
    const cdp = await context.newCDPSession(page);
    const manifest = await cdp.send('Page.getAppManifest');
    assert.equal(manifest.url, url + 'manifest.webmanifest');
    assert.deepEqual(manifest.errors, []);
    const data = JSON.parse(manifest.data);
    assert.equal(data.name, 'Pebblecove');
    assert.equal(data.orientation, 'portrait');
    assert.ok(['fullscreen', 'standalone'].includes(data.display));
    for (const purpose of ['any', 'maskable']) {
      for (const size of ['192x192', '512x512']) {
        const icon = data.icons.find((i) => i.purpose === purpose && i.sizes === size);
        assert.ok(icon, `no ${purpose} icon of ${size}`);
        const shape = await page.evaluate((src) => new Promise((done) => {
          const image = new Image();
          image.onload = () => done(`${image.naturalWidth}x${image.naturalHeight}`);
          image.onerror = () => done('broken');
          image.src = src;
        }), icon.src);
        assert.equal(shape, size, `the ${purpose} icon ${icon.src}`);
      }
    }
    const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors, []);
  } finally {
    await context.close();
    await stopServer();
  }
});

// The screen's wake lock and the storage's persistence as a phone's browser grants or refuses
// them, recorded in the page.
async function phoneWith(grantPersist) {
  const context = await browser.newContext({
    viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true });
  await context.addInitScript((granted) => {
    window.locks = { asked: 0, held: 0 };
    navigator.wakeLock.request = () => {
      window.locks.asked++;
      window.locks.held++;
      const lock = new EventTarget();
      lock.released = false;
      lock.release = () => {
        if (!lock.released) {
          lock.released = true;
          window.locks.held--;
          lock.dispatchEvent(new Event('release'));
        }
        return Promise.resolve();
      };
      return Promise.resolve(lock);
    };
    navigator.storage.persisted = () => Promise.resolve(false);
    navigator.storage.persist = () => Promise.resolve(granted);
  }, grantPersist);
  return context;
}
const locks = (page) => page.evaluate(() => window.locks);
// A tap on the game's canvas of 390x844, placed as its UI places things: anchored to a share of
// the screen and moved in points of its 1080x1920 reference layout.
async function tap(page, ax, ay, x, y) {
  const scale = Math.sqrt((390 / 1080) * (844 / 1920));
  await page.touchscreen.tap(ax * 390 + x * scale, 844 - (ay * 844 + y * scale));
}
const panels = (page, has, hasNot) => page.waitForFunction(([yes, no]) => {
  const open = window.pebblecove.state().openPanels;
  return yes.every((p) => open.includes(p)) && no.every((p) => !open.includes(p));
}, [has, hasNot], { timeout: 60000, polling: 100 });

test('the screen stays awake while the game is played, and a refused keep is one quiet line', async () => {
  const port = await serveSite(sites.first);
  const url = `http://localhost:${port}/${folder}/`;
  const refusing = await phoneWith(false);
  const granting = await phoneWith(true);
  try {
    const page = await refusing.newPage();
    // A fresh save opens on the title: nothing is played, the screen may sleep.
    await page.goto(url);
    await waitForGame(page, 3);
    await page.waitForFunction(() => window.pebblecove.state().openPanels.includes('TitlePanel'),
                               null, { timeout: 60000, polling: 100 });
    assert.equal((await locks(page)).held, 0, 'the screen is kept awake behind the title');
    assert.equal((await app(page)).persisted, 'refused');
    assert.match(await page.locator('#keep-line').textContent(), /may clear your island's save/);
    assert.equal(await page.locator('#notice').isVisible(), false);

    // Played: awake; paused: let go; resumed: awake again; hidden: let go.
    await page.goto(url + '?skip-title');
    await waitForGame(page, 3);
    const held = (n) => page.waitForFunction((k) => window.locks.held === k, n,
                                             { timeout: 60000, polling: 100 });
    await held(1);
    assert.equal((await app(page)).wakeLock, 'on');
    await tap(page, 0, 1, 110, -330);  // the pause button, top left
    await panels(page, ['PausePanel'], []);
    await held(0);
    assert.equal((await app(page)).wakeLock, 'off');
    await tap(page, 0.5, 0.5, 0, 70);  // Resume
    await panels(page, ['PauseButtonPanel'], ['PausePanel']);
    await held(1);
    const asked = (await locks(page)).asked;
    await hide(page);
    assert.deepEqual(await locks(page), { asked, held: 0 });
    assert.equal((await app(page)).wakeLock, 'off');
    // Back to the front: the game waits on its pause card, and only play wakes the lock.
    await page.evaluate(() => {
      Object.defineProperty(document, 'visibilityState', { value: 'visible', configurable: true });
      Object.defineProperty(document, 'hidden', { value: false, configurable: true });
      document.dispatchEvent(new Event('visibilitychange'));
    });
    await panels(page, ['PausePanel'], []);
    assert.equal((await locks(page)).held, 0, 'the pause card keeps the screen awake');
    await tap(page, 0.5, 0.5, 0, 70);  // Resume
    await held(1);
    assert.ok((await locks(page)).asked > asked, 'the lock let go when hidden was not asked for again');

    const kept = await granting.newPage();
    await kept.goto(url);
    await waitForGame(kept, 3);
    assert.equal((await app(kept)).persisted, 'granted');
    assert.equal(await kept.locator('#keep-line').textContent(), '');
  } finally {
    await refusing.close();
    await granting.close();
    await stopServer();
  }
});

// A machine's address on its network, if it has one: a page opened there over plain HTTP is not
// a secure context, as on a phone opening the developer's machine.
function lanAddress() {
  for (const list of Object.values(networkInterfaces())) {
    for (const entry of list || []) if (entry.family === 'IPv4' && !entry.internal) return entry.address;
  }
  return null;
}

test('a browser without service workers plays as before and says nothing alarming', async () => {
  const withoutWorkers = await phoneContext(browser);
  await withoutWorkers.addInitScript(() => {
    Object.defineProperty(Navigator.prototype, 'serviceWorker', { get: () => undefined, configurable: true });
  });
  const port = await serveSite(sites.first);
  const address = lanAddress();
  const plain = address ? await serve(sites.first, { host: address }) : null;
  const urls = [[withoutWorkers, `http://localhost:${port}/${folder}/`]];
  if (plain) urls.push([await phoneContext(browser), `http://${address}:${plain.address().port}/${folder}/`]);
  try {
    for (const [context, url] of urls) {
      const page = await context.newPage();
      const warnings = [];
      page.on('console', (m) => { if (m.type() === 'warning' || m.type() === 'error') warnings.push(m.text()); });
      await page.goto(url + '?skip-title');
      await waitForGame(page, 3);
      const now = await app(page);
      assert.equal(now.worker, 'unsupported', url);
      assert.equal(await page.locator('#notice').isVisible(), false);
      assert.equal(await page.locator('#update').isVisible(), false);
      assert.deepEqual(warnings.filter((w) => /offline|service ?worker/i.test(w)), [], url);
    }
  } finally {
    for (const [context] of urls) await context.close();
    plain?.closeAllConnections();
    plain?.close();
    await stopServer();
  }
});
