// What every browser play shares: the build folder served on 127.0.0.1, and Debian's chromium headless as a
// 390x844 touch phone (software WebGL 2 through SwiftShader: no GPU here).
import { chromium } from 'playwright-core';
import { serve } from '../../web/serve.mjs';

export const phone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

// Debian's chromium, headless; `args`: more chromium switches for one play.
export function launch(args = []) {
  return chromium.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--disable-gpu', '--enable-unsafe-swiftshader', '--use-angle=swiftshader', '--no-sandbox', ...args],
  });
}

// A browser profile of its own in `profile` (what a player's browser is, unlike the private contexts of
// newContext: installing a page needs one), with `device`'s screen.
export function launchProfile(profile, device, args = []) {
  return chromium.launchPersistentContext(profile, {
    ...device,
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--disable-gpu', '--enable-unsafe-swiftshader', '--use-angle=swiftshader', '--no-sandbox', ...args],
  });
}

export async function open(dir, args = []) {
  const server = await serve(dir, 0);
  const base = `http://127.0.0.1:${server.address().port}/`;
  const browser = await launch(args);
  const close = async () => {
    await browser.close();
    server.close();
  };
  return { browser, base, close };
}

// Every console line of a page, kept for the failure message.
export function recordConsole(page, lines) {
  page.on('console', (m) => lines.push(`[${m.type()}] ${m.text()}`));
  page.on('pageerror', (e) => lines.push(`[pageerror] ${e.message}`));
}

// One browser play named `name`: `body({ browser, base, lines, expect, fail })` runs against the served
// folder (`lines` collects the pages' console for the failure message). A failed expectation or a thrown
// error is printed; after any, the pages' lines follow and the process exits 1.
export async function play(name, dir, body, args = []) {
  const { browser, base, close } = await open(dir, args);
  const lines = [];
  let failures = 0;
  const fail = (message) => {
    failures++;
    console.error(`${name}: ${message}`);
  };
  const expect = (what, got, want) => {
    if (JSON.stringify(got) !== JSON.stringify(want)) fail(`${what}: got ${JSON.stringify(got)}, want ${JSON.stringify(want)}`);
  };
  try {
    await body({ browser, base, lines, expect, fail });
  } catch (e) {
    fail(e.message);
  } finally {
    await close();
  }
  if (failures) {
    console.error(lines.join('\n'));
    process.exit(1);
  }
}
