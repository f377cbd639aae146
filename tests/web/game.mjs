// The game's page played as a player on a phone would, by touch: the first start's daily bonus closed, two
// steps of the tutorial, the tutorial skipped, a run started, an enemy tapped until it dies; then the page is
// reloaded and the money is what it was. Turned to landscape, the page lays the game out at the new shape.
// The page's Module.lanehold answers where a control or an enemy is on the screen (where) and what the
// state holds (query), as a script's press, touch and expect do; the touches themselves are the browser's.
// node tests/web/game.mjs BUILD_WEB_DIR [SCREENSHOT.png]; exits 0 when the play holds, 1 otherwise. Prints
// what it measured: the download (gzip), the first frame after navigation, the frame rate of the battle.
import { gzipSync } from 'node:zlib';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { open, phone, recordConsole } from './browser.mjs';

const [dir, shot] = process.argv.slice(2);
const { browser, base, close } = await open(dir);
const lines = [];
const problems = [];
const check = (ok, what) => {
  if (!ok) problems.push(what);
  return ok;
};

async function start(page) {
  await page.goto(base + 'index.html');
  await page.waitForFunction(() => window.Module && Module.lanehold && (Module.lanehold.shown > 0 || Module.lanehold.error),
                             null, { timeout: 60000 });
  const error = await page.evaluate(() => Module.lanehold.error);
  if (error) throw new Error(`the page could not start: ${error}`);
  return page.evaluate(() => Module.lanehold.shown);
}

const query = async (page, path) => {
  const r = await page.evaluate((p) => Module.lanehold.query(p), path);
  if (r.error) throw new Error(`query ${path}: ${r.error}`);
  return r.value;
};

async function waitFor(page, path, want, ms = 10000) {
  const until = Date.now() + ms;
  let value;
  while (Date.now() < until) {
    value = await query(page, path);
    if (JSON.stringify(value) === JSON.stringify(want)) return true;
    await page.waitForTimeout(50);
  }
  throw new Error(`${path} stayed ${JSON.stringify(value)}, not ${JSON.stringify(want)}`);
}

// One finger down, held for a few frames, lifted where it landed: the browser's own touch events.
async function tap(cdp, page, at) {
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: at.x, y: at.y, id: 1 }] });
  await page.waitForTimeout(60);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await page.waitForTimeout(60);
}

async function press(cdp, page, path) {
  const at = await page.evaluate((p) => Module.lanehold.where(p), path);
  if (at.error) throw new Error(`press ${path}: ${at.error}`);
  await tap(cdp, page, at);
}

try {
  const context = await browser.newContext(phone);
  const page = await context.newPage();
  recordConsole(page, lines);
  const cdp = await context.newCDPSession(page);
  const firstFrame = await start(page);

  // The canvas is the page's size times its devicePixelRatio.
  check((await query(page, 'platform.screen.width')) === 390 * 3, 'the screen is not the canvas at 3 pixels per CSS pixel');
  await waitFor(page, 'objects["Canvas/TutorialScreen"].activeInHierarchy', true);
  await waitFor(page, 'objects["Canvas/DailyBonusWindow/Window"].activeInHierarchy', true);
  await press(cdp, page, 'Canvas/DailyBonusWindow/Window/Panel/Close');
  await waitFor(page, 'objects["Canvas/DailyBonusWindow/Window"].activeInHierarchy', false);
  await press(cdp, page, 'Canvas/TutorialScreen/Next');
  await waitFor(page, 'single.Tutorial._counter', 1);
  await press(cdp, page, 'Canvas/TutorialScreen/Next');
  await waitFor(page, 'single.Tutorial._counter', 2);
  await press(cdp, page, 'Canvas/TutorialScreen/Skip');
  await waitFor(page, 'objects["Canvas/MenuScreen"].activeInHierarchy', true);
  if (shot) await page.screenshot({ path: shot.replace(/\.png$/, '-menu.png') });

  await press(cdp, page, 'Canvas/MenuScreen/StartButton');
  await waitFor(page, 'objects["Canvas/MenuScreen"].activeInHierarchy', false);
  const moneyBefore = await query(page, 'single.Wallet._money');
  // The first enemy walks in; each tap on it hits it, until it falls.
  const until = Date.now() + 20000;
  while (!(await query(page, 'counts.Enemy')) && Date.now() < until) await page.waitForTimeout(100);
  check((await query(page, 'counts.Enemy')) > 0, 'no enemy came');
  const healthBefore = await query(page, 'all.Enemy[0]._health');
  let taps = 0, hurt = false;
  while (!(await query(page, 'all.Enemy[0].isdead')) && taps < 40) {
    const at = await page.evaluate(() => Module.lanehold.where('class:Enemy'));
    if (at.error) throw new Error(`where is the enemy: ${at.error}`);
    await tap(cdp, page, at);
    ++taps;
    const health = await query(page, 'all.Enemy[0]._health');
    if (health < healthBefore) hurt = true;
  }
  check(hurt, `${taps} taps on the enemy never hurt it`);
  check(await query(page, 'all.Enemy[0].isdead'), `the enemy still stands after ${taps} taps`);
  if (shot) await page.screenshot({ path: shot });

  // The frame rate of the battle as it runs here, with whatever is on the field.
  const f0 = await page.evaluate(() => [Module.lanehold.frames, performance.now()]);
  await page.waitForTimeout(2000);
  const f1 = await page.evaluate(() => [Module.lanehold.frames, performance.now()]);
  const fps = ((f1[0] - f0[0]) * 1000) / (f1[1] - f0[1]);
  const enemies = await query(page, 'counts.Enemy');

  const money = await query(page, 'single.Wallet._money');
  check(money > moneyBefore, `the kill paid nothing (${moneyBefore} before, ${money} after)`);
  await waitFor(page, 'store._money', money);
  // The save is in the browser's storage once the copy after the last write has finished.
  await page.waitForFunction(() => Module.lanehold.synced >= Module.lanehold.requested && Module.lanehold.requested > 0);
  await page.reload();
  await start(page);
  await waitFor(page, 'objects["Canvas/MenuScreen"].activeInHierarchy', true);
  check((await query(page, 'single.Wallet._money')) === money, `after the reload the money is ${await query(page, 'single.Wallet._money')}, not ${money}`);

  // Landscape: the screen follows the canvas, and the menu is laid out again for it.
  await page.setViewportSize({ width: 844, height: 390 });
  await waitFor(page, 'platform.screen.width', 844 * 3);
  check((await query(page, 'platform.screen.height')) === 390 * 3, 'the landscape screen is not the canvas');
  if (shot) await page.screenshot({ path: shot.replace(/\.png$/, '-landscape.png') });

  const files = ['index.wasm', 'index.js', 'index.data', 'index.html'];
  const sizes = files.map((f) => gzipSync(readFileSync(join(dir, f))).length);
  const total = sizes.reduce((a, b) => a + b, 0);
  console.log(`game: first frame ${firstFrame.toFixed(0)} ms after navigation; download ${(total / 1048576).toFixed(2)} MB gzip ` +
              `(${files.map((f, i) => `${f} ${(sizes[i] / 1024).toFixed(0)} KB`).join(', ')}); ` +
              `${fps.toFixed(1)} fps with ${enemies} enemies; the enemy fell after ${taps} taps; money ${moneyBefore} -> ${money} kept over the reload`);
} catch (e) {
  problems.push(e.message);
} finally {
  await close();
}
if (problems.length) {
  console.error(problems.map((p) => `game: ${p}`).join('\n'));
  console.error(lines.join('\n'));
  process.exit(1);
}
