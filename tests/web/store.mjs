// The browser's save survives a reload and a closed tab, and a damaged one is moved aside: store_page counts a visit and adds 25 money per
// load, and each load must find what the one before saved once its copy had finished.
// node tests/web/store.mjs BUILD_WEB_DIR; exits 0 when every load saw the counts go on, 1 otherwise.
import { open, phone, recordConsole } from './browser.mjs';

const dir = process.argv[2];
const { browser, base, close } = await open(dir);
const lines = [];
let failed = 0;
const expect = (what, got, want) => {
  if (JSON.stringify(got) === JSON.stringify(want)) return;
  failed++;
  console.error(`store: ${what}: got ${JSON.stringify(got)}, want ${JSON.stringify(want)}`);
};

try {
  const context = await browser.newContext(phone);
  const load = async (page) => {
    await page.waitForFunction(() => window.laneholdStore, null, { timeout: 20000 });
    // The write is complete once its copy to IndexedDB has finished.
    await page.waitForFunction(() => Module.lanehold.synced === Module.lanehold.requested, null, { timeout: 20000 });
    return page.evaluate(() => ({ ...window.laneholdStore, failures: Module.lanehold.failures }));
  };

  let page = await context.newPage();
  recordConsole(page, lines);
  await page.goto(base + 'store_page.html');
  expect('first load', await load(page), { visits: 1, money: 25, persistent: true, failures: 0 });

  await page.reload();
  expect('after a reload', await load(page), { visits: 2, money: 50, persistent: true, failures: 0 });

  // A closed tab, and the page opened again in a new one of the same browser profile.
  await page.close();
  page = await context.newPage();
  recordConsole(page, lines);
  await page.goto(base + 'store_page.html');
  expect('in a new tab', await load(page), { visits: 3, money: 75, persistent: true, failures: 0 });

  // A damaged save in the browser's storage: moved aside beside a clean save, nothing lost, no crash.
  await page.evaluate(() => {
    FS.writeFile('/data/save.db', 'this is not a save of ours, nor SQLite at all'.repeat(100));
    Module.lanehold.persist();
  });
  await page.waitForFunction(() => Module.lanehold.synced === Module.lanehold.requested);
  await page.reload();
  expect('after a damaged save', await load(page), { visits: 1, money: 25, persistent: true, failures: 0 });
  const files = await page.evaluate(() => FS.readdir('/data').filter((f) => f !== '.' && f !== '..').sort());
  expect('files beside the clean save', files.map((f) => f.replace(/corrupt-.*/, 'corrupt-*')), ['save.db', 'save.db.corrupt-*']);
  const kept = await page.evaluate(() => {
    const aside = FS.readdir('/data').find((f) => f.includes('corrupt'));
    return new TextDecoder().decode(FS.readFile('/data/' + aside)).slice(0, 20);
  });
  expect('the damaged file kept as it was', kept, 'this is not a save o');

  // Another profile has its own, empty storage.
  const other = await browser.newContext(phone);
  const fresh = await other.newPage();
  await fresh.goto(base + 'store_page.html');
  expect('another profile', await load(fresh), { visits: 1, money: 25, persistent: true, failures: 0 });
} catch (e) {
  failed++;
  console.error(`store: ${e.message}`);
} finally {
  await close();
}
if (failed) {
  console.error(lines.join('\n'));
  process.exit(1);
}
console.log('store: every load found the save of the one before');
