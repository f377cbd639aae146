// Analytics in the browser: each event's line of analytics.jsonl also reaches the console (console.info, the
// same text), and Module.lanehold.downloadAnalytics() hands the player the file, every line in order.
// node tests/web/analytics.mjs BUILD_WEB_DIR; exits 0 when the console and the download hold the lines.
import { readFile } from 'node:fs/promises';
import { phone, play } from './browser.mjs';

await play('analytics', process.argv[2], async ({ browser, base, lines, expect }) => {
  const info = [];
  // Console messages reach node on their own; wait for `n` of them a little before judging.
  const infoLines = async (n) => {
    for (let i = 0; i < 50 && info.length < n; i++) await new Promise((r) => setTimeout(r, 20));
    return info.length;
  };
  const page = await (await browser.newContext({ ...phone, acceptDownloads: true })).newPage();
  page.on('console', (m) => {
    lines.push(`[${m.type()}] ${m.text()}`);
    if (m.type() === 'info') info.push(m.text());
  });
  page.on('pageerror', (e) => lines.push(`[pageerror] ${e.message}`));
  await page.goto(base + 'analytics_page.html');
  await page.waitForFunction(() => window.laneholdAnalytics, null, { timeout: 20000 });

  const download = async () => {
    const [d, returned] = await Promise.all([page.waitForEvent('download'), page.evaluate(() => Module.lanehold.downloadAnalytics())]);
    return { name: d.suggestedFilename(), text: await readFile(await d.path(), 'utf8'), returned };
  };

  // The page's first event: its text carries quotes, a line break and a non-ASCII letter.
  expect('console lines after the first event', await infoLines(1), 1);
  const first = JSON.parse(info[0] ?? '{}');
  expect('the first line', first, { name: 'web_check', params: { text: 'say "hi"\n\u00fcber', count: 2 }, run: 'page-run' });

  await page.evaluate(() => Module.ccall('page_report', null, ['string'], ['level_start']));
  expect('console lines after the second event', await infoLines(2), 2);
  const got = await download();
  expect('the download', { name: got.name, lines: got.text.split('\n') }, { name: 'analytics.jsonl', lines: [...info, ''] });
  expect('what the page was handed', got.returned, got.text);
  console.log(`analytics: ${info.length} events in the console and in the ${got.text.length}-byte download`);
});
