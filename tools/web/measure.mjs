// The web page's download size, how soon it shows its first frame, and its frame times in
// headless Chromium while the built-in player plays. Pin it to cores as the machine it stands for:
//   taskset -c 2,3 node tools/web/measure.mjs [--loads 5] [--seconds 30]
// Prints every file's size, plain and gzip -9, and their sum; then the time from navigation to
// the first frame over --loads fresh visits (each in a new browser context: nothing cached, no
// offline worker yet), read from the page's own mark "pebblecove-first-frame", which the page
// sets when the game's first frame has been drawn; then --seconds of autoplay (0 skips it): the
// time between frames (paced by the browser's display rate) and the time each frame worked.
import { execFileSync } from 'node:child_process';
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';

// The browser is driven through the browser tests' own npm packages: installed here, from their
// lock file, the first time they are missing.
const tests = join(dirname(fileURLToPath(import.meta.url)), '../../tests/web');
if (!existsSync(join(tests, 'node_modules', 'playwright-core'))) {
  console.log('installing the browser tests\' npm packages (npm ci in tests/web)');
  execFileSync('npm', ['ci', '--no-audit', '--no-fund', '--loglevel=error'], { cwd: tests, stdio: 'inherit' });
}
const { launch, pageFolder, phoneContext, startServer, waitForGame } = await import('../../tests/web/browser.mjs');

function option(name, fallback) {
  const at = process.argv.indexOf(name);
  return at > 0 ? Number(process.argv[at + 1]) : fallback;
}
const seconds = option('--seconds', 30);
const loads = option('--loads', 5);

const kib = (bytes) => (bytes / 1024).toFixed(0).replace(/\B(?=(\d{3})+$)/g, ',') + ' KiB';
let plain = 0, packed = 0;
for (const name of readdirSync(pageFolder).sort()) {
  const bytes = readFileSync(join(pageFolder, name));
  const gz = gzipSync(bytes, { level: 9 }).length;
  plain += bytes.length;
  packed += gz;
  console.log(`${name}: ${bytes.length} bytes (${kib(bytes.length)}), gzip -9 ${gz} bytes (${kib(gz)})`);
}
console.log(`page: ${kib(plain)}, gzip -9 ${kib(packed)}`);

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};

const { server, url } = await startServer();
const browser = await launch();
try {
  if (loads > 0) {
    const times = [];
    for (let i = 0; i < loads; ++i) {
      const context = await phoneContext(browser);
      const page = await context.newPage();
      await page.goto(url);
      await page.waitForFunction(
        () => performance.getEntriesByName('pebblecove-first-frame').length > 0 ||
              (window.pebblecove && window.pebblecove.phase === 'failed'),
        null, { timeout: 240000, polling: 50 });
      const seen = await page.evaluate(() => {
        const mark = performance.getEntriesByName('pebblecove-first-frame')[0];
        const marks = {};
        for (const entry of performance.getEntriesByType('mark')) marks[entry.name] = entry.startTime;
        return { firstFrame: mark ? mark.startTime : null, marks, wasm: window.pebblecove.wasm || null,
                 message: window.pebblecove.message };
      });
      await context.close();
      if (seen.firstFrame === null) throw new Error('the page did not start: ' + seen.message);
      times.push(seen.firstFrame);
      const steps = Object.entries(seen.marks).map(([name, at]) => `${name.replace(/^pebblecove-/, '')} ${at.toFixed(0)}`);
      console.log(`load ${i + 1}: first frame ${seen.firstFrame.toFixed(0)} ms after navigation ` +
                  `(${steps.join(', ')})` + (seen.wasm ? `; wasm ${JSON.stringify(seen.wasm)}` : ''));
    }
    console.log(`navigation to first frame: median ${median(times).toFixed(0)} ms of ${loads} loads ` +
                `(${times.map((t) => t.toFixed(0)).join(', ')})`);
  }

  if (seconds > 0) {
    const context = await phoneContext(browser);
    const page = await context.newPage();
    await page.goto(url + '?autoplay&frame-stats&seed=1');
    await waitForGame(page, 3);
    // A measurement, not a test: it watches the game for a span of wall time.
    await page.waitForTimeout(seconds * 1000);
    const stats = await page.evaluate(() => window.pebblecove.frameStats());
    const state = await page.evaluate(() => window.pebblecove.state());
    const ms = (v) => v.toFixed(1) + ' ms';
    console.log(`${seconds} s of autoplay, ${state.time.toFixed(1)} s of game time, ` +
                `${stats.interval.frames} frames, ${stats.checkpoints} checkpoints ` +
                `(the slowest ${stats.slowestCheckpointMs.toFixed(1)} ms, committed on the frame)`);
    console.log(`between frames: median ${ms(stats.interval.medianMs)}, p95 ${ms(stats.interval.p95Ms)}, ` +
                `p99 ${ms(stats.interval.p99Ms)}`);
    console.log(`work in a frame: median ${ms(stats.work.medianMs)}, p95 ${ms(stats.work.p95Ms)}, ` +
                `p99 ${ms(stats.work.p99Ms)}`);
  }
} finally {
  await browser.close();
  server.close();
}
