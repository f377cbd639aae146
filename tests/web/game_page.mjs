// The game's page as the browser plays drive it: loaded to its first frame, read through Module.lanehold
// (query: the live state as a script's expect reads it; where: the point a finger must land on), and
// touched with the browser's own touch events.

// Loads the page; the time of its first frame on the canvas, in ms after navigation.
export async function start(page, base) {
  await page.goto(base + 'index.html');
  await page.waitForFunction(() => window.Module && Module.lanehold && (Module.lanehold.shown > 0 || Module.lanehold.error),
                             null, { timeout: 60000 });
  const error = await page.evaluate(() => Module.lanehold.error);
  if (error) throw new Error(`the page could not start: ${error}`);
  return page.evaluate(() => Module.lanehold.shown);
}

export async function query(page, path) {
  const r = await page.evaluate((p) => Module.lanehold.query(p), path);
  if (r.error) throw new Error(`query ${path}: ${r.error}`);
  return r.value;
}

export async function waitFor(page, path, want, ms = 10000) {
  const until = Date.now() + ms;
  let value;
  while (Date.now() < until) {
    value = await query(page, path);
    if (JSON.stringify(value) === JSON.stringify(want)) return true;
    await page.waitForTimeout(50);
  }
  throw new Error(`${path} stayed ${JSON.stringify(value)}, not ${JSON.stringify(want)}`);
}

// One finger down, held for a few frames, lifted where it landed.
export async function tap(cdp, page, at) {
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: at.x, y: at.y, id: 1 }] });
  await page.waitForTimeout(60);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await page.waitForTimeout(60);
}

export async function where(page, what) {
  const at = await page.evaluate((w) => Module.lanehold.where(w), what);
  if (at.error) throw new Error(`where is ${what}: ${at.error}`);
  return at;
}

export async function press(cdp, page, path) {
  await tap(cdp, page, await where(page, path));
}

// The tutorial on screen: two of its steps, then skipped, until the menu shows.
export async function skipTutorial(cdp, page) {
  await waitFor(page, 'objects["Canvas/TutorialScreen"].activeInHierarchy', true);
  await press(cdp, page, 'Canvas/TutorialScreen/Next');
  await waitFor(page, 'single.Tutorial._counter', 1);
  await press(cdp, page, 'Canvas/TutorialScreen/Next');
  await waitFor(page, 'single.Tutorial._counter', 2);
  await press(cdp, page, 'Canvas/TutorialScreen/Skip');
  await waitFor(page, 'objects["Canvas/MenuScreen"].activeInHierarchy', true);
}

// From a fresh install to the battle as a player gets there: the daily bonus closed, two steps of the
// tutorial, the tutorial skipped, START on the menu. Calls `onMenu` with the menu on screen.
export async function playToBattle(cdp, page, onMenu) {
  await waitFor(page, 'objects["Canvas/TutorialScreen"].activeInHierarchy', true);
  await waitFor(page, 'objects["Canvas/DailyBonusWindow/Window"].activeInHierarchy', true);
  await press(cdp, page, 'Canvas/DailyBonusWindow/Window/Panel/Close');
  await waitFor(page, 'objects["Canvas/DailyBonusWindow/Window"].activeInHierarchy', false);
  await skipTutorial(cdp, page);
  if (onMenu) await onMenu();
  await press(cdp, page, 'Canvas/MenuScreen/StartButton');
  await waitFor(page, 'objects["Canvas/MenuScreen"].activeInHierarchy', false);
  const until = Date.now() + 20000;
  while (!(await query(page, 'counts.Enemy')) && Date.now() < until) await page.waitForTimeout(100);
  if (!(await query(page, 'counts.Enemy'))) throw new Error('no enemy came');
}

// The app's frames a second over `ms` of the page running as it is; with `costs`, also what a frame's game
// step and its drawing took on average, in ms.
export async function framesPerSecond(page, ms, costs) {
  const sample = () => page.evaluate(() => [Module.lanehold.frames, performance.now(), Module.lanehold.stepMs, Module.lanehold.drawMs]);
  const f0 = await sample();
  await page.waitForTimeout(ms);
  const f1 = await sample();
  const frames = Math.max(1, f1[0] - f0[0]);
  if (costs) Object.assign(costs, { stepMs: (f1[2] - f0[2]) / frames, drawMs: (f1[3] - f0[3]) / frames });
  return ((f1[0] - f0[0]) * 1000) / (f1[1] - f0[1]);
}
