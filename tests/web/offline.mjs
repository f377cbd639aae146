// The game's page installed and played offline: the first visit leaves every file of the page in the
// service worker's cache and chromium's install check accepts the page (manifest, icons, worker); with the
// server gone and the browser offline, the page reloads, starts and plays, and the save is what it was; a
// new build then replaces the cache (the old one deleted when the new worker takes over) and the save
// stays. The page's files are served from a copy, so that the play can make the new build.
// node tests/web/offline.mjs BUILD_WEB_DIR; exits 0 when the play holds, 1 otherwise.
import { appendFileSync, copyFileSync, mkdtempSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { execFileSync } from 'node:child_process';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { serve } from '../../web/serve.mjs';
import { launchProfile, phone, recordConsole } from './browser.mjs';
import { press, query, skipTutorial, start, waitFor } from './game_page.mjs';

const dir = process.argv[2];
const web = join(dirname(fileURLToPath(import.meta.url)), '..', '..', 'web');
const copy = mkdtempSync(join(tmpdir(), 'lanehold-offline-'));
for (const f of readdirSync(dir)) {
  if (/^(index\.(html|js|wasm|data)|sw\.js|manifest\.webmanifest|icon-\d+\.png)$/.test(f)) copyFileSync(join(dir, f), join(copy, f));
}
let server = await serve(copy, 0);
const port = server.address().port;
const base = `http://127.0.0.1:${port}/`;
const stop = () => new Promise((done) => {
  server.closeAllConnections();
  server.close(done);
});

const context = await launchProfile(join(copy, 'profile'), phone);
const lines = [];
const problems = [];
const check = (ok, what) => {
  if (!ok) problems.push(what);
  return ok;
};
const caches = (page) => page.evaluate(async () => {
  const names = (await caches.keys()).filter((n) => n.startsWith('lanehold-'));
  return Promise.all(names.map(async (n) => ({ name: n, files: (await (await caches.open(n)).keys()).length })));
});
// The save as the play compares it: every key but the time of the last launch, which each start writes.
const save = async (page) => {
  const { LastSession, ...kept } = await query(page, 'store');
  return JSON.stringify(kept);
};
const saved = (page) => page.waitForFunction(() => Module.lanehold.synced >= Module.lanehold.requested, null, { timeout: 20000 });

try {
  const page = context.pages()[0] || (await context.newPage());
  recordConsole(page, lines);
  const cdp = await context.newCDPSession(page);

  // The first visit: the worker installs and caches the page's files; the page is installable.
  await start(page, base);
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 20000 });
  const first = await caches(page);
  check(first.length === 1 && first[0].files === 8, `after the first visit the caches are ${JSON.stringify(first)}, not one of 8 files`);
  const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
  check(installabilityErrors.length === 0, `chromium will not install the page: ${JSON.stringify(installabilityErrors)}`);
  const manifest = await cdp.send('Page.getAppManifest');
  check(manifest.errors.length === 0, `the manifest has errors: ${JSON.stringify(manifest.errors)}`);
  await waitFor(page, 'objects["Canvas/DailyBonusWindow/Window"].activeInHierarchy', true);
  await press(cdp, page, 'Canvas/DailyBonusWindow/Window/Panel/Close');
  await waitFor(page, 'objects["Canvas/DailyBonusWindow/Window"].activeInHierarchy', false);
  await saved(page);
  const online = await save(page);

  // No network: the server is gone and the browser offline. The page starts from the cache and plays: the
  // tutorial, two steps and skipped.
  await stop();
  await context.setOffline(true);
  await page.reload();
  await start(page, base);
  check((await save(page)) === online, 'offline, the save is not the one made online');
  await skipTutorial(cdp, page);
  await saved(page);
  const played = await save(page);
  check(played !== online, 'the tutorial played offline saved nothing');
  await page.reload();
  await start(page, base);
  await waitFor(page, 'objects["Canvas/MenuScreen"].activeInHierarchy', true);
  check((await save(page)) === played, 'what was played offline was not kept over a reload');

  // A new build (another page, so another digest): its worker takes over and deletes the old cache; the
  // save is untouched.
  appendFileSync(join(copy, 'index.html'), '<!-- another build -->\n');
  execFileSync(process.execPath, [join(web, 'offline_files.mjs'), web, copy]);
  await context.setOffline(false);
  server = await serve(copy, port);
  const oldCache = first[0].name;
  await page.reload();
  await start(page, base);
  for (const end = Date.now() + 30000; Date.now() < end;) {
    const now = await caches(page);
    if (now.length === 1 && now[0].name !== oldCache) break;
    await page.waitForTimeout(200);
  }
  const after = await caches(page);
  check(after.length === 1 && after[0].name !== oldCache && after[0].files === 8,
        `after a new build the caches are ${JSON.stringify(after)} (the old one: ${oldCache})`);
  check((await save(page)) === played, 'the new build lost the save');
  console.log(`offline: the page started and played offline from ${oldCache}; a new build replaced it with ${after[0] && after[0].name}`);
} catch (e) {
  problems.push(e.message);
} finally {
  await context.close();
  await stop();
  rmSync(copy, { recursive: true, force: true });
}
if (problems.length) {
  console.error(problems.map((p) => `offline: ${p}`).join('\n'));
  console.error(lines.join('\n'));
  process.exit(1);
}
