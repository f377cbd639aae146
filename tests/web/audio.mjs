// The browser's sound: before the player's first gesture no audio context exists, one-shots are dropped and a
// loop waits; a tap makes the context run, the waiting loop starts, clips are made once and scheduled on
// channels at the volumes and gains the game sends, and stops and pauses reach them.
// node tests/web/audio.mjs BUILD_WEB_DIR; exits 0 when every step held, 1 otherwise.
import { phone, play, recordConsole } from './browser.mjs';

const near = (a, b) => Math.abs(a - b) < 1e-3;

// As a phone's browser: no sound before a gesture.
await play('audio', process.argv[2], async ({ browser, base, lines, expect, fail }) => {
  const page = await (await browser.newContext(phone)).newPage();
  recordConsole(page, lines);
  await page.goto(base + 'audio_page.html');
  await page.waitForFunction(() => window.laneholdSound && Module.lanehold && Module.lanehold.audio, null, { timeout: 20000 });
  const call = (name, ...args) =>
    page.evaluate(([n, a]) => Module.ccall(n, null, a.map((v) => (typeof v === 'string' ? 'string' : 'number')), a), [name, args]);
  const state = () =>
    page.evaluate(() => {
      const a = Module.lanehold.audio;
      return { ...window.laneholdSound(), context: a.state(), clips: a.clips, scheduled: a.scheduled, playing: a.playing() };
    });
  const gains = () => page.evaluate(() => [0, 1, 2, 3].map((ch) => Module.lanehold.audio.gain(ch)));

  // Before a gesture: nothing heard, nothing made, no error; the music loop waits, a stopped loop does not.
  await call('page_play', 1, 'EnemyHit', 0.5, 0);
  await call('page_play', 2, 'music', 0.8, 1);
  await call('page_play', 3, 'shot', 1.0, 1);
  await call('page_stop', 3);
  await call('page_volume', 2, 0.6);
  const before = await state();
  expect('before a gesture', { ...before, synthMs: 0 },
         { plays: 3, dropped: 3, clipsMade: 0, waiting: 1, late: 0, synthMs: 0, context: 'none', clips: 0, scheduled: 0, playing: 0 });

  // The first tap: the context runs and the music starts at the volume last sent.
  const tapAt = Date.now();
  await page.touchscreen.tap(195, 420);
  await page.waitForFunction(() => Module.lanehold.audio.state() === 'running' && Module.lanehold.audio.scheduled > 0, null, { timeout: 10000 });
  const tapped = await state();
  expect('after the tap', { ...tapped, synthMs: 0 },
         { plays: 3, dropped: 3, clipsMade: 1, waiting: 0, late: 1, synthMs: 0, context: 'running', clips: 1, scheduled: 1, playing: 1 });
  const musicMs = tapped.synthMs;
  const runningMs = Date.now() - tapAt;
  let g = await gains();
  if (!near(g[0], 0.6)) fail(`the music plays at ${g[0]}, not 0.6`);
  const t0 = await page.evaluate(() => Module.lanehold.audio.time());
  await page.waitForTimeout(300);
  const t1 = await page.evaluate(() => Module.lanehold.audio.time());
  if (!(t1 - t0 > 0.1)) fail(`the context's clock went from ${t0} to ${t1} in 300 ms`);

  // Effects: "EnemyHit" and "hit" are one synth clip, made once; a loop of shots under the effects gain.
  await call('page_play', 4, 'hit', 0.5, 0);
  await call('page_play', 5, 'EnemyHit', 0.5, 0);
  await call('page_play', 6, 'shot', 0.8, 1);
  const played = await state();
  expect('clips made and scheduled', [played.clipsMade, played.clips, played.scheduled], [3, 3, 4]);
  await call('page_gains', 0.5, 0.25);
  g = await gains();
  // The hits may have ended by now; the music (channel 0) and the shots (channel 3) loop.
  if (!near(g[0], 0.3) || !near(g[3], 0.2)) fail(`under gains 0.5 and 0.25 the loops play at ${g[0]} and ${g[3]}`);

  // Stops: the music's channel falls silent, twice is harmless; a held context drops one-shots.
  await call('page_stop', 2);
  await call('page_stop', 2);
  g = await gains();
  expect('the music stopped', g[0], -1);
  await call('page_pause', 1);
  await page.waitForFunction(() => Module.lanehold.audio.state() === 'suspended', null, { timeout: 5000 });
  await call('page_play', 7, 'coin', 1.0, 0);
  const held = await state();
  expect('a one-shot while held', [held.dropped, held.scheduled], [4, 4]);
  await call('page_pause', 0);
  await page.waitForFunction(() => Module.lanehold.audio.state() === 'running', null, { timeout: 5000 });
  await call('page_stop_all');
  expect('after every voice stopped', (await state()).playing, 0);
  console.log(`audio: music playing ${runningMs} ms after the tap, ${musicMs.toFixed(0)} ms of it synthesising on the page's thread; ${(await state()).scheduled} sources scheduled`);
}, ['--autoplay-policy=user-gesture-required']);
