// Frame times of the web page in headless Chromium while the built-in player plays, and the
// page's download size. Pin it to cores as the machine it stands for:
//   taskset -c 0,1 node tools/web/measure.mjs [--seconds 30]
// Prints the time between frames (paced by the browser's display rate) and the time each frame
// worked, median and 95th percentile, then every file's size, plain and gzip-compressed.
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import { launch, pageFolder, phoneContext, startServer, waitForGame } from '../../tests/web/browser.mjs';

const at = process.argv.indexOf('--seconds');
const seconds = at > 0 ? Number(process.argv[at + 1]) : 30;

const { server, url } = await startServer();
const browser = await launch();
try {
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
} finally {
  await browser.close();
  server.close();
}

let plain = 0, packed = 0;
for (const name of readdirSync(pageFolder).sort()) {
  const bytes = readFileSync(join(pageFolder, name));
  const gz = gzipSync(bytes, { level: 9 }).length;
  plain += bytes.length;
  packed += gz;
  console.log(`${name}: ${(bytes.length / 1024).toFixed(0)} KiB, gzip ${(gz / 1024).toFixed(0)} KiB`);
}
console.log(`page: ${(plain / 1024).toFixed(0)} KiB, gzip ${(packed / 1024).toFixed(0)} KiB`);
