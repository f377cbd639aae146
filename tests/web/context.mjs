// A phone browser's WebGL faults, on the game's page: the context lost (WEBGL_lose_context, as a tab sent to
// the background or a GPU reset loses it) and restored, after which the game draws again, menu and font
// included, and plays on; and a browser without WebGL 2, where the page says so in words.
// node tests/web/context.mjs BUILD_WEB_DIR; exits 0 when both hold, 1 otherwise.
import { phone, play, recordConsole } from './browser.mjs';
import { press, start, waitFor } from './game_page.mjs';

const dir = process.argv[2];

// What the canvas shows, read through a 2D canvas at a quarter of its CSS size (the game's drawing buffer
// is kept, so it can be read between frames): a grey level per pixel.
const shown = (page) => page.evaluate(() => {
  const c = document.createElement('canvas');
  c.width = 97;
  c.height = 211;
  const g = c.getContext('2d');
  g.drawImage(document.getElementById('canvas'), 0, 0, c.width, c.height);
  const px = g.getImageData(0, 0, c.width, c.height).data;
  const grey = [];
  for (let i = 0; i < px.length; i += 4) grey.push((px[i] + px[i + 1] + px[i + 2]) / 3);
  return grey;
});
// The share of pixels brighter than near-black, and the mean difference of two pictures in grey levels.
const lit = (grey) => grey.filter((v) => v > 8).length / grey.length;
const difference = (a, b) => a.reduce((sum, v, i) => sum + Math.abs(v - b[i]), 0) / a.length;

await play('context', dir, async ({ browser, base, lines, fail }) => {
  const check = (ok, what) => ok || fail(what);
  const context = await browser.newContext(phone);
  const page = await context.newPage();
  recordConsole(page, lines);
  const cdp = await context.newCDPSession(page);
  await start(page, base);
  await waitFor(page, 'objects["Canvas/DailyBonusWindow/Window"].activeInHierarchy', true);
  await page.waitForTimeout(300);
  const before = await shown(page);
  check(lit(before) > 0.5, `before the loss only ${(lit(before) * 100).toFixed(0)} % of the canvas is drawn`);

  await page.evaluate(() => {
    window.laneholdLoseContext = document.getElementById('canvas').getContext('webgl2').getExtension('WEBGL_lose_context');
    window.laneholdLoseContext.loseContext();
  });
  await page.waitForFunction(() => Module.lanehold.contextLosses === 1, null, { timeout: 10000 });
  await page.waitForTimeout(300);
  const lost = lit(await shown(page));
  await page.evaluate(() => window.laneholdLoseContext.restoreContext());
  await page.waitForFunction(() => Module.lanehold.contextRestores === 1, null, { timeout: 10000 });
  // The first frames after the restore draw the whole screen again: the same daily bonus window as before.
  let after = [], apart = Infinity;
  for (const end = Date.now() + 10000; Date.now() < end && apart > 6;) {
    await page.waitForTimeout(200);
    after = await shown(page);
    apart = difference(before, after);
  }
  check(apart <= 6, `after the restore the canvas differs from before the loss by ${apart.toFixed(1)} grey levels ` +
        `a pixel (${(lit(after) * 100).toFixed(0)} % drawn, ${(lit(before) * 100).toFixed(0)} % before)`);
  check(!(await page.evaluate(() => Module.lanehold.error)), 'the page failed after the restore');
  // The game plays on, by touch, on the new context.
  await press(cdp, page, 'Canvas/DailyBonusWindow/Window/Panel/Close');
  await waitFor(page, 'objects["Canvas/DailyBonusWindow/Window"].activeInHierarchy', false);
  console.log(`context: ${(lit(before) * 100).toFixed(0)} % of the canvas drawn before the loss, ${(lost * 100).toFixed(0)} % while lost, ` +
              `${(lit(after) * 100).toFixed(0)} % after the restore (${apart.toFixed(1)} grey levels a pixel from before)`);
});

// No WebGL 2 in this browser: the page says so in words, over the canvas.
await play('context without WebGL 2', dir, async ({ browser, base, lines, fail }) => {
  const page = await browser.newPage();
  recordConsole(page, lines);
  await page.goto(base + 'index.html');
  await page.waitForFunction(() => window.Module && Module.lanehold && Module.lanehold.error, null, { timeout: 30000 });
  const text = await page.evaluate(() => {
    const box = document.getElementById('lanehold-error');
    return getComputedStyle(box).display === 'none' ? '' : box.textContent;
  });
  if (!/WebGL 2/.test(text)) fail(`the page says ${JSON.stringify(text)}`);
}, ['--disable-webgl2']);
