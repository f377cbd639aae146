// What the game's page costs, measured, not asserted, on the phone viewport (390x844 at 3 pixels per CSS
// pixel) with the processor slowed 4 times through the DevTools protocol (a mid-range phone's): the
// download (gzip of what the page loads, as web/serve.mjs sends it), the first frame after navigation (a
// first visit and a return with the save in IndexedDB, also unthrottled), and a battle's frame at 100 and
// 500 enemies on the field (the first one cloned where it walks): the game's step and the drawing's
// preparation (the GL calls), each a frame's average, and the frame rate. Headless chromium draws WebGL 2
// with SwiftShader on the processor, so the frame rate is the floor of what a phone's GPU gives.
// node tests/web/measure.mjs BUILD_WEB_DIR [RUNS]; RUNS (default 3) battles per crowd, the median printed
// with the spread.
import { gzipSync } from 'node:zlib';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { open, phone } from './browser.mjs';
import { framesPerSecond, playToBattle, query, start } from './game_page.mjs';

const [dir, runsArg = '3'] = process.argv.slice(2);
const runs = Math.max(1, Number(runsArg));
const throttle = 4;
const files = ['index.html', 'index.js', 'index.wasm', 'index.data', 'sw.js', 'manifest.webmanifest', 'icon-192.png', 'icon-512.png'];
const sizes = files.map((f) => [readFileSync(join(dir, f)).length, gzipSync(readFileSync(join(dir, f)), { level: 6 }).length]);
const kb = (n) => `${(n / 1024).toFixed(0)} KB`;
console.log(`download: ${(sizes.reduce((a, s) => a + s[1], 0) / 1048576).toFixed(2)} MB gzip, ` +
            `${(sizes.reduce((a, s) => a + s[0], 0) / 1048576).toFixed(2)} MB as built (` +
            files.slice(0, 4).map((f, i) => `${f} ${kb(sizes[i][0])} -> ${kb(sizes[i][1])}`).join(', ') + ')');

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const spread = (xs, digits = 1) => `${median(xs).toFixed(digits)} (${Math.min(...xs).toFixed(digits)}–${Math.max(...xs).toFixed(digits)})`;

const { browser, base, close } = await open(dir);
try {
  // The first frame after navigation: a first visit (a fresh profile) and a return, throttled or not.
  for (const rate of [1, throttle]) {
    const firsts = [], returns = [];
    for (let i = 0; i < runs; i++) {
      const context = await browser.newContext(phone);
      const page = await context.newPage();
      const cdp = await context.newCDPSession(page);
      await cdp.send('Emulation.setCPUThrottlingRate', { rate });
      firsts.push(await start(page, base));
      await page.reload();
      returns.push(await start(page, base));
      await context.close();
    }
    console.log(`first frame, CPU ${rate}x slower: first visit ${spread(firsts, 0)} ms, a return ${spread(returns, 0)} ms after navigation`);
  }

  // A battle's frame with a crowd: first at the machine's own speed, then throttled.
  for (const crowd of [100, 500]) {
    const step = { 1: [], [throttle]: [] }, draw = { 1: [], [throttle]: [] }, fps = { 1: [], [throttle]: [] };
    let held = 0;
    for (let i = 0; i < runs; i++) {
      const context = await browser.newContext(phone);
      const page = await context.newPage();
      const cdp = await context.newCDPSession(page);
      await start(page, base);
      await playToBattle(cdp, page);
      const r = await page.evaluate((n) => Module.lanehold.crowd('Enemy', n), Math.max(0, crowd - 1));
      if (r.error) throw new Error(r.error);
      for (const rate of [1, throttle]) {
        await cdp.send('Emulation.setCPUThrottlingRate', { rate });
        await page.waitForTimeout(1000);
        const cost = {};
        fps[rate].push(await framesPerSecond(page, 5000, cost));
        step[rate].push(cost.stepMs);
        draw[rate].push(cost.drawMs);
      }
      held = await query(page, 'counts.Enemy');
      await context.close();
    }
    for (const rate of [1, throttle]) {
      console.log(`battle, ${crowd} enemies (${held} at the end), CPU ${rate}x slower: game step ${spread(step[rate], 2)} ms, ` +
                  `drawing's preparation ${spread(draw[rate], 2)} ms a frame; ${spread(fps[rate])} fps`);
    }
  }
} finally {
  await close();
}
