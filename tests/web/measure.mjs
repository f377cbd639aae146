// What the game's page costs here, measured, not asserted: the download (gzip of what the page loads), the
// first frame after navigation, and the frame rate of a battle with about 100 enemies on the field (the
// first one cloned where it walks), on the phone viewport (390x844 at 3 pixels per CSS pixel) and on a
// desktop window (1280x720 at 1). Headless chromium draws WebGL 2 with SwiftShader, on the processor: its
// frame rates are the floor of what a browser with a GPU gets.
// node tests/web/measure.mjs BUILD_WEB_DIR [ENEMIES]
import { gzipSync } from 'node:zlib';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { open, phone } from './browser.mjs';
import { framesPerSecond, playToBattle, query, start } from './game_page.mjs';

const [dir, wanted = '100'] = process.argv.slice(2);
const crowd = Number(wanted);
const files = ['index.html', 'index.js', 'index.wasm', 'index.data'];
const sizes = files.map((f) => [readFileSync(join(dir, f)).length, gzipSync(readFileSync(join(dir, f))).length]);
const kb = (n) => `${(n / 1024).toFixed(0)} KB`;
console.log(`download: ${(sizes.reduce((a, s) => a + s[1], 0) / 1048576).toFixed(2)} MB gzip, ` +
            `${(sizes.reduce((a, s) => a + s[0], 0) / 1048576).toFixed(2)} MB as built (` +
            files.map((f, i) => `${f} ${kb(sizes[i][0])} -> ${kb(sizes[i][1])}`).join(', ') + ')');

const { browser, base, close } = await open(dir);
try {
  const desktop = { viewport: { width: 1280, height: 720 }, deviceScaleFactor: 1, hasTouch: true };
  for (const [name, device] of [['phone 390x844 @3', phone], ['desktop 1280x720 @1', desktop]]) {
    const context = await browser.newContext(device);
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
    const firsts = [await start(page, base)];
    await playToBattle(cdp, page);
    const few = await framesPerSecond(page, 3000);
    const before = await query(page, 'counts.Enemy');
    const r = await page.evaluate((n) => Module.lanehold.crowd('Enemy', n), Math.max(0, crowd - before));
    if (r.error) throw new Error(r.error);
    await page.waitForTimeout(500);
    const cost = {};
    const many = await framesPerSecond(page, 5000, cost);
    const after = await query(page, 'counts.Enemy');
    // A returning player's start: the page loaded again, the save from IndexedDB.
    await page.reload();
    firsts.push(await start(page, base));
    console.log(`${name}: first frame ${firsts.map((t) => `${t.toFixed(0)} ms`).join(', then ')} after navigation; ` +
                `${few.toFixed(1)} fps with ${before} enemies, ${many.toFixed(1)} fps with ${after} ` +
                `(a frame's game step ${cost.stepMs.toFixed(1)} ms, its drawing ${cost.drawMs.toFixed(1)} ms)`);
    await context.close();
  }
} finally {
  await close();
}
