// `make serve`: the browser build's folder over HTTP on 127.0.0.1 (or the host given), with the MIME types a
// page of WebAssembly needs (application/wasm lets the browser compile while it downloads), gzip for a
// browser that takes it (the game's wasm, script and data shrink to about a third).
// node web/serve.mjs DIR [PORT [HOST]]; port 0 picks a free one. Printed: "serving DIR at http://HOST:PORT/".
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { gzipSync } from 'node:zlib';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
  '.png': 'image/png',
  '.ttf': 'font/ttf',
};

const compressible = new Set(['.html', '.js', '.mjs', '.wasm', '.data', '.json', '.webmanifest']);

export function serve(dir, port = 0, host = '127.0.0.1') {
  const root = resolve(dir);
  const packed = new Map();  // file -> { mtimeMs, body }: each file is compressed once per change
  const gzipped = async (file, body) => {
    const { mtimeMs } = await stat(file);
    const kept = packed.get(file);
    if (kept && kept.mtimeMs === mtimeMs) return kept.body;
    const zipped = gzipSync(body, { level: 6 });
    packed.set(file, { mtimeMs, body: zipped });
    return zipped;
  };
  const server = createServer(async (req, res) => {
    let path;
    try {
      path = decodeURIComponent(new URL(req.url, 'http://127.0.0.1').pathname);
    } catch {
      res.writeHead(400).end();
      return;
    }
    if (path.endsWith('/')) path += 'index.html';
    const file = normalize(join(root, path));
    if (file !== root && !file.startsWith(root + sep)) {
      res.writeHead(403).end();
      return;
    }
    try {
      let body = await readFile(file);
      const headers = { 'Content-Type': types[extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-cache' };
      if (compressible.has(extname(file)) && /\bgzip\b/.test(req.headers['accept-encoding'] || '')) {
        body = await gzipped(file, body);
        headers['Content-Encoding'] = 'gzip';
        headers['Vary'] = 'Accept-Encoding';
      }
      headers['Content-Length'] = body.length;
      res.writeHead(200, headers);
      res.end(req.method === 'HEAD' ? undefined : body);
    } catch {
      res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found\n');
    }
  });
  return new Promise((done, fail) => {
    server.once('error', fail);
    server.listen(port, host, () => done(server));
  });
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const dir = process.argv[2] || 'build-web';
  const host = process.argv[4] || '127.0.0.1';
  const server = await serve(dir, Number(process.argv[3] || 8080), host);
  console.log(`serving ${dir} at http://${host}:${server.address().port}/`);
}
