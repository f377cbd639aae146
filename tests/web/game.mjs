// The game's page played as a player on a phone would, by touch: the first start's daily bonus closed, two
// steps of the tutorial, the tutorial skipped, a run started, an enemy tapped until it dies, a rewarded ad
// shown and closed early; then the page is
// reloaded and the money is what it was. A cancelled touch presses nothing. Hidden, the game pauses; the back
// key and the back gesture end the app, and a tap starts it again; turned to landscape, the page lays the
// game out at the new shape.
// The page's Module.lanehold answers where a control or an enemy is on the screen (where) and what the
// state holds (query), as a script's press, touch and expect do; the touches themselves are the browser's.
// node tests/web/game.mjs BUILD_WEB_DIR [SCREENSHOT.png]; exits 0 when the play holds, 1 otherwise. Prints
// what it measured: the download (gzip), the first frame after navigation, the frame rate of the battle.
import { gzipSync } from 'node:zlib';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { open, phone, recordConsole } from './browser.mjs';
import { framesPerSecond, playToBattle, query, start, tap, waitFor, where } from './game_page.mjs';

const [dir, shot] = process.argv.slice(2);
const { browser, base, close } = await open(dir);
const lines = [];
const problems = [];
// Polls `test` until it holds or 10 s have passed (the page's frames come slowly on a busy machine).
const until = async (test) => {
  for (const end = Date.now() + 10000; Date.now() < end;) {
    if (await test()) return true;
    await new Promise((done) => setTimeout(done, 50));
  }
  return test();
};
const check = (ok, what) => {
  if (!ok) problems.push(what);
  return ok;
};

try {
  const context = await browser.newContext(phone);
  const page = await context.newPage();
  recordConsole(page, lines);
  const cdp = await context.newCDPSession(page);
  const firstFrame = await start(page, base);

  // The canvas is the page's size times its devicePixelRatio.
  check((await query(page, 'platform.screen.width')) === 390 * 3, 'the screen is not the canvas at 3 pixels per CSS pixel');
  // A cancelled touch (the browser took the finger: a system gesture, a call) presses nothing: the daily
  // bonus stays open under a finger that went down on its close and was cancelled.
  const bonus = 'objects["Canvas/DailyBonusWindow/Window"].activeInHierarchy';
  await waitFor(page, bonus, true);
  const close = await where(page, 'Canvas/DailyBonusWindow/Window/Panel/Close');
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: close.x, y: close.y, id: 1 }] });
  await page.waitForTimeout(60);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchCancel', touchPoints: [] });
  await page.waitForTimeout(200);
  check(await query(page, bonus), 'a cancelled touch on the daily bonus\'s close closed it');
  await playToBattle(cdp, page, async () => {
    if (shot) await page.screenshot({ path: shot.replace(/\.png$/, '-menu.png'), scale: 'css' });
  });
  const moneyBefore = await query(page, 'single.Wallet._money');
  // The first enemy walks in; each tap on it hits it, until it falls.
  const healthBefore = await query(page, 'all.Enemy[0]._health');
  let taps = 0, hurt = false;
  while (!(await query(page, 'all.Enemy[0].isdead')) && taps < 40) {
    await tap(cdp, page, await where(page, 'class:Enemy'));
    ++taps;
    const health = await query(page, 'all.Enemy[0]._health');
    if (health < healthBefore) hurt = true;
  }
  check(hurt, `${taps} taps on the enemy never hurt it`);
  check(await query(page, 'all.Enemy[0].isdead'), `the enemy still stands after ${taps} taps`);
  // The player's touches started the sound, and the run's analytics reached the console.
  check(await until(() => page.evaluate(() => Module.lanehold.audio && Module.lanehold.audio.state() === 'running' &&
                                       Module.lanehold.audio.scheduled > 0)),
        'the sound did not start with the player\'s touches');
  check(lines.some((l) => l.includes('"level_start"')), 'no level_start analytics line in the console');
  if (shot) await page.screenshot({ path: shot, scale: 'css' });
  // A rewarded ad covers the page and takes its taps; closed before its end it pays nothing.
  const moneyAfterKill = await query(page, 'single.Wallet._money');
  await waitFor(page, 'platform.ads.load', 'ready');
  const adButton = await where(page, 'Canvas/GameScreen/MoneyBonusAd');
  await tap(cdp, page, adButton);
  await waitFor(page, 'platform.ads.adOnScreen.serial', 1);
  await tap(cdp, page, adButton);  // under the ad now: the button is not pressed again
  check((await query(page, 'platform.ads.adOnScreen.serial')) === 1, 'a tap beside the close button changed the ad');
  // Closed before its end, the first tap only warns that nothing is paid; the second closes it.
  await tap(cdp, page, await where(page, 'ad:close'));
  check((await query(page, 'platform.ads.adOnScreen.serial')) === 1, 'the first early tap on close closed the ad');
  await tap(cdp, page, await where(page, 'ad:close'));
  await waitFor(page, 'platform.ads.adOnScreen', null);
  check((await query(page, 'single.Wallet._money')) === moneyAfterKill, 'the ad closed early paid a reward');
  // The frame rate of the battle as it runs here, with whatever is on the field.
  const fps = await framesPerSecond(page, 2000);
  const enemies = await query(page, 'counts.Enemy');

  const money = await query(page, 'single.Wallet._money');
  check(money > moneyBefore, `the kill paid nothing (${moneyBefore} before, ${money} after)`);
  await waitFor(page, 'store._money', money);
  // The save is in the browser's storage once the copy after the last write has finished.
  await page.waitForFunction(() => Module.lanehold.synced >= Module.lanehold.requested && Module.lanehold.requested > 0);
  await page.reload();
  await start(page, base);
  await waitFor(page, 'objects["Canvas/MenuScreen"].activeInHierarchy', true);
  check((await query(page, 'single.Wallet._money')) === money, `after the reload the money is ${await query(page, 'single.Wallet._money')}, not ${money}`);

  // Hidden (another tab, the home screen), the app is paused: no game frame runs; shown again, it plays on.
  const setHidden = (hidden) => page.evaluate((h) => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
  await setHidden(true);
  const pausedAt = await query(page, 'frame');
  await page.waitForTimeout(300);
  check((await query(page, 'frame')) === pausedAt, 'the hidden page went on playing');
  await setHidden(false);
  check(await until(async () => (await query(page, 'frame')) > pausedAt), 'the page shown again stayed paused');
  // The back key ends the app, as on a phone: its quit's writes reach the browser's storage and, since a
  // page cannot close its tab, a plain screen offers to play again; its tap starts the app on the menu.
  const ended = () => page.evaluate(() => getComputedStyle(document.getElementById('lanehold-ended')).display !== 'none');
  const backThenPlayAgain = async (how, back) => {
    await back();
    if (!check(await until(ended), `${how} did not end the app`)) return;
    check((await page.evaluate(() => Module.lanehold.query('frame').error)) === 'the app is not running',
          `after ${how} the app still runs`);
    await page.waitForFunction(() => Module.lanehold.synced >= Module.lanehold.requested);
    await tap(cdp, page, { x: 195, y: 422 });
    check(await until(async () => !(await ended())), `the tap after ${how} did not start the game again`);
    await waitFor(page, 'objects["Canvas/MenuScreen"].activeInHierarchy', true);
    check((await query(page, 'single.Wallet._money')) === money, `the app started again after ${how} without its money`);
  };
  check((await page.evaluate(() => document.getElementById('lanehold-ended').textContent)) === 'Tap to play again',
        'the screen after the app quits does not say "Tap to play again"');
  await backThenPlayAgain('the back key', () => page.keyboard.press('Escape'));
  // The phone's back gesture goes back in the history: the page's own entry takes it, and the page stays.
  await backThenPlayAgain('the back gesture', () => page.goBack({ waitUntil: 'commit' }).catch(() => null));
  check(page.url().endsWith('index.html'), `the back gesture left the page for ${page.url()}`);

  // Landscape: the screen follows the canvas, and the menu is laid out again for it.
  await page.setViewportSize({ width: 844, height: 390 });
  await waitFor(page, 'platform.screen.width', 844 * 3);
  check((await query(page, 'platform.screen.height')) === 390 * 3, 'the landscape screen is not the canvas');
  if (shot) await page.screenshot({ path: shot.replace(/\.png$/, '-landscape.png'), scale: 'css' });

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
