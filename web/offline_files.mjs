// What makes the built page installable and playable offline, written beside it once the page is linked:
// the manifest, the icons at 192 and 512 pixels, and sw.js with this build's cache name (a digest of every
// file it caches) and its list of files.
// node web/offline_files.mjs WEB_SOURCE_DIR BUILD_DIR
import { createHash } from 'node:crypto';
import { copyFileSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { png } from './icons.mjs';

const [web, out] = process.argv.slice(2);
if (!web || !out) {
  console.error('usage: node web/offline_files.mjs WEB_SOURCE_DIR BUILD_DIR');
  process.exit(2);
}
copyFileSync(join(web, 'manifest.webmanifest'), join(out, 'manifest.webmanifest'));
for (const size of [192, 512]) writeFileSync(join(out, `icon-${size}.png`), png(size));

const files = ['index.html', 'index.js', 'index.wasm', 'index.data', 'manifest.webmanifest', 'icon-192.png', 'icon-512.png'];
const digest = createHash('sha256');
for (const f of files) digest.update(f).update(readFileSync(join(out, f)));
const worker = readFileSync(join(web, 'sw.js'), 'utf8')
  .replace('@BUILD@', digest.digest('hex').slice(0, 16))
  .replace('@FILES@', JSON.stringify(['./', ...files.map((f) => `./${f}`)]));
writeFileSync(join(out, 'sw.js'), worker);
