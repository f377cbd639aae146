// What every browser play shares: the build folder served on 127.0.0.1, and Debian's chromium headless as a
// 390x844 touch phone (software WebGL 2 through SwiftShader: no GPU here).
import { chromium } from 'playwright-core';
import { serve } from '../../web/serve.mjs';

export const phone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

export async function open(dir) {
  const server = await serve(dir, 0);
  const base = `http://127.0.0.1:${server.address().port}/`;
  const browser = await chromium.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--disable-gpu', '--enable-unsafe-swiftshader', '--use-angle=swiftshader', '--no-sandbox'],
  });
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
