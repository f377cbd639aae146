// The page's recording: a session played by touch (the tutorial skipped, a run, an enemy tapped, the back key
// that ends the app, the tap that starts it again, a new run) is downloaded from
// Module.lanehold.downloadRecording() and replayed headless by the desktop's `lanehold run --replay` and by the browser build's node runner: both end
// in the hash the page's download ends with.
// node tests/web/replay.mjs BUILD_WEB_DIR LANEHOLD WORK; exits 0 when both replays end there.
import { execFileSync } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { phone, play } from './browser.mjs';
import { playToBattle, query, start, tap, waitFor, where } from './game_page.mjs';

const [dir, lanehold, work] = process.argv.slice(2);
mkdirSync(work, { recursive: true });

await play('replay', dir, async ({ browser, base, lines, expect, fail }) => {
  const context = await browser.newContext({ ...phone, acceptDownloads: true });
  const page = await context.newPage();
  page.on('console', (m) => lines.push(`[${m.type()}] ${m.text()}`));
  const cdp = await context.newCDPSession(page);
  await start(page, base);
  await playToBattle(cdp, page);
  for (let i = 0; i < 6 && (await query(page, 'counts.Enemy')); i++) await tap(cdp, page, await where(page, 'class:Enemy'));
  // The back key ends the app; the tap on the page's "Tap to play again" starts it again, on the menu.
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => getComputedStyle(document.getElementById('lanehold-ended')).display !== 'none');
  await tap(cdp, page, { x: 195, y: 422 });
  await waitFor(page, 'objects["Canvas/MenuScreen"].activeInHierarchy', true);
  await tap(cdp, page, await where(page, 'Canvas/MenuScreen/StartButton'));

  const [download, text] = await Promise.all([page.waitForEvent('download'),
                                              page.evaluate(() => Module.lanehold.downloadRecording())]);
  expect('the download\'s name', download.suggestedFilename(), 'lanehold.lhr');
  const end = text.trim().split('\n').pop();
  if (!/^end \d+ [0-9a-f]{16}$/.test(end)) return fail(`the recording ends in '${end}'`);
  if (!text.includes('\nq\n') || !text.includes('\nl\n')) fail('the back key\'s quit and the new launch are not in the recording');
  const file = join(work, 'page.lhr');
  writeFileSync(file, text);
  const hash = end.split(' ')[2];
  const replay = (cmd, args) => {
    try {
      return execFileSync(cmd, args, { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] });
    } catch (e) {
      return `${e.stdout}${e.stderr}`;
    }
  };
  const desktop = replay(lanehold, ['run', '--replay', file, '--hash']);
  expect('the desktop\'s replay', desktop.trim(), `hash ${hash}`);
  const wasm = replay('node', ['--no-experimental-fetch', join(dir, 'lanehold_headless.js'), '--replay', file,
                               '--scene', new URL('../../assets/scene.json', import.meta.url).pathname]);
  expect('the node runner\'s replay', wasm.split('\n').filter((l) => l.startsWith('hash')), [`hash ${hash}`]);
  console.log(`replay: the page's ${text.length}-byte recording of ${end.split(' ')[1]} frames replays to ${hash} on the desktop and in wasm`);
});
