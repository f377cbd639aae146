// The game's renderers on WebGL 2: render_page draws one frame of the 3D pass (boxes and a shadow) and the UI
// pass (a plate and a label) with the desktop's shaders; the frame must show all three, with no GL error.
// node tests/web/render.mjs BUILD_WEB_DIR [SCREENSHOT.png]; exits 0 when the frame holds, 1 otherwise.
import { open, phone, recordConsole } from './browser.mjs';

const [dir, shot] = process.argv.slice(2);
const { browser, base, close } = await open(dir);
const lines = [];
const problems = [];
try {
  const page = await (await browser.newContext(phone)).newPage();
  recordConsole(page, lines);
  await page.goto(base + 'render_page.html');
  await page.waitForFunction(() => window.laneholdRender, null, { timeout: 30000 });
  const r = await page.evaluate(() => window.laneholdRender);
  if (!r.ok) problems.push(`the frame failed: ${r.error}`);
  // The boxes cover a good part of the middle of the screen; a mesh pass that drew nothing changes none.
  if (!(r.sceneChanged > 0.02)) problems.push(`the boxes changed ${(100 * r.sceneChanged).toFixed(2)} % of the pixels`);
  // The shadow's soft disc under the row, from the shadow pass alone.
  if (!(r.shadowed > 0.01)) problems.push(`the shadow darkened ${(100 * r.shadowed).toFixed(2)} % of the pixels`);
  // The plate's colour (0.95, 0.78, 0.25) where no glyph lies.
  const want = [242, 199, 64];
  if (r.plate.length !== 3 || r.plate.some((c, i) => Math.abs(c - want[i]) > 6))
    problems.push(`the plate reads ${JSON.stringify(r.plate)}, not about ${JSON.stringify(want)}`);
  // "Lanehold" at 48 px: a few thousand dark pixels; an atlas that did not upload draws none, or a block.
  if (!(r.glyphPixels > 800 && r.glyphPixels < 12000)) problems.push(`the label has ${r.glyphPixels} dark pixels`);
  if (shot) await page.screenshot({ path: shot, scale: 'css' });
  console.log(`render: ${r.renderer}; boxes changed ${(100 * r.sceneChanged).toFixed(1)} % of the frame, the shadow ${(100 * r.shadowed).toFixed(1)} %, label ${r.glyphPixels} px`);
} catch (e) {
  problems.push(e.message);
} finally {
  await close();
}
if (problems.length) {
  console.error(problems.map((p) => `render: ${p}`).join('\n'));
  console.error(lines.join('\n'));
  process.exit(1);
}
