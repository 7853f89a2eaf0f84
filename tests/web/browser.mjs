// What the page test and the measurement share: the page's server, a headless Chromium that
// draws WebGL 2 in software, and reading a screenshot's pixels.
import { chromium } from 'playwright-core';
import { inflateSync } from 'node:zlib';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { serve } from './serve.mjs';

const here = dirname(fileURLToPath(import.meta.url));
export const pageFolder = resolve(process.env.PEBBLECOVE_WEB_PAGE || join(here, '../../build/web/page'));

// Debian's Chromium; SwiftShader draws WebGL 2 without a graphics card.
export const chromiumPath = process.env.PEBBLECOVE_CHROMIUM || '/usr/bin/chromium';
export const chromiumArgs = [
  '--use-angle=swiftshader',
  '--enable-unsafe-swiftshader',
  '--ignore-gpu-blocklist',
  '--no-sandbox',
  // A hidden or occluded page of a headless browser still gets its frames.
  '--disable-background-timer-throttling',
  '--disable-renderer-backgrounding',
  '--disable-backgrounding-occluded-windows',
  '--autoplay-policy=user-gesture-required',
];

export async function startServer() {
  const server = await serve(pageFolder);
  const { port } = server.address();
  return { server, url: `http://127.0.0.1:${port}/` };
}

// More switches from PEBBLECOVE_CHROMIUM_ARGS, e.g. "--disable-gpu-vsync --disable-frame-rate-limit"
// to time frames unpaced.
export function launch() {
  const more = (process.env.PEBBLECOVE_CHROMIUM_ARGS || '').split(/\s+/).filter(Boolean);
  return chromium.launch({ executablePath: chromiumPath, headless: true, args: [...chromiumArgs, ...more] });
}

// Where a point of the game's canvas (1080 x 1920 reference, scaled to the page as the
// game's canvas scaler does) falls on a page of `w` x `h`: anchor (ax, ay) with 0,0 the
// bottom left, then (x, y) reference units from it.
export function canvasPoint(w, h, ax, ay, x, y) {
  const scale = Math.sqrt((w / 1080) * (h / 1920));
  return { x: ax * w + x * scale, y: h - (ay * h + y * scale) };
}

// A phone's portrait screen that takes touches.
export function phoneContext(browser) {
  return browser.newContext({ viewport: { width: 405, height: 720 }, hasTouch: true });
}

// Waits for the page's game to run (generous: the first start compiles the wasm in a loaded
// machine's software renderer) and for `frames` frames of it.
export async function waitForGame(page, frames = 3, timeout = 240000) {
  await page.waitForFunction(
    (least) => {
      const p = window.pebblecove;
      if (!p || p.phase === 'failed') return true;
      if (p.phase !== 'running') return false;
      const state = p.state();
      return state !== null && state.frames >= least;
    },
    frames,
    { timeout, polling: 250 });
  const phase = await page.evaluate(() => window.pebblecove.phase + ': ' + window.pebblecove.message);
  if (!phase.startsWith('running')) throw new Error('the page did not start the game (' + phase + ')');
}

// The pixels of a PNG screenshot (8 bits a channel, RGB or RGBA, not interlaced).
export function decodePng(buffer) {
  let at = 8;
  let width = 0, height = 0, channels = 0;
  const data = [];
  while (at < buffer.length) {
    const length = buffer.readUInt32BE(at);
    const type = buffer.toString('ascii', at + 4, at + 8);
    const body = buffer.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[12] !== 0) throw new Error('unexpected PNG format');
      channels = { 2: 3, 6: 4 }[body[9]];
      if (!channels) throw new Error('unexpected PNG colour type ' + body[9]);
    } else if (type === 'IDAT') {
      data.push(body);
    }
    at += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const pixels = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const left = x >= channels ? pixels[y * stride + x - channels] : 0;
      const up = y > 0 ? pixels[(y - 1) * stride + x] : 0;
      const upLeft = x >= channels && y > 0 ? pixels[(y - 1) * stride + x - channels] : 0;
      let value = line[x];
      if (filter === 1) value += left;
      else if (filter === 2) value += up;
      else if (filter === 3) value += (left + up) >> 1;
      else if (filter === 4) {
        const p = left + up - upLeft;
        const pa = Math.abs(p - left), pb = Math.abs(p - up), pc = Math.abs(p - upLeft);
        value += pa <= pb && pa <= pc ? left : pb <= pc ? up : upLeft;
      }
      pixels[y * stride + x] = value & 0xff;
    }
  }
  return { width, height, channels, pixels };
}

// How varied a picture is: colours told apart at 4 bits a channel, and the share of the
// commonest one.
export function colourVariety(png) {
  const counts = new Map();
  const { width, height, channels, pixels } = png;
  for (let i = 0; i < width * height; ++i) {
    const o = i * channels;
    const key = ((pixels[o] >> 4) << 8) | ((pixels[o + 1] >> 4) << 4) | (pixels[o + 2] >> 4);
    counts.set(key, (counts.get(key) || 0) + 1);
  }
  const commonest = Math.max(...counts.values());
  return { colours: counts.size, commonestShare: commonest / (width * height) };
}
