// The page's home-screen icons, drawn here rather than kept as binaries: a gold keep with its gate over a
// lane on the theme colour, full bleed (the manifest marks them "any maskable": the keep stays inside the
// central 80 % a launcher may mask to). png(SIZE): the icon as a PNG file's bytes.
import { deflateSync } from 'node:zlib';

const background = [0x15, 0x23, 0x33];
const stone = [0xe8, 0xc3, 0x5a];
const lane = [0x6b, 0x4e, 0x2e];

// The colour at (x, y) in 0..1 of the icon, y downwards.
function colour(x, y) {
  const inside = (x0, y0, x1, y1) => x >= x0 && x < x1 && y >= y0 && y < y1;
  // The gate: an arch in the wall's middle, the lane running out of it to the bottom edge.
  const gate = inside(0.43, 0.52, 0.57, 0.74) || Math.hypot(x - 0.5, y - 0.52) < 0.07;
  if (gate) return background;
  if (inside(0.44 - (y - 0.74) * 0.5, 0.74, 0.56 + (y - 0.74) * 0.5, 1.0)) return lane;
  // The wall with its merlons, and the keep above it with its own.
  const merlon = (x0, x1, top, w) => inside(x0, top, x1, top + 0.06) && Math.floor((x - x0) / w) % 2 === 0;
  if (inside(0.2, 0.44, 0.8, 0.74) || merlon(0.2, 0.8, 0.38, 0.6 / 7)) return stone;
  if (inside(0.36, 0.28, 0.64, 0.44) || merlon(0.36, 0.64, 0.22, 0.28 / 5)) return stone;
  return background;
}

const table = new Int32Array(256).map((_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c;
});
function crc32(bytes) {
  let c = -1;
  for (const b of bytes) c = table[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ -1) >>> 0;
}
function chunk(type, data) {
  const out = Buffer.alloc(12 + data.length);
  out.writeUInt32BE(data.length, 0);
  out.write(type, 4, 'latin1');
  data.copy(out, 8);
  out.writeUInt32BE(crc32(out.subarray(4, 8 + data.length)), 8 + data.length);
  return out;
}

export function png(size) {
  const rows = Buffer.alloc(size * (1 + size * 3));
  for (let y = 0; y < size; y++) {
    const row = y * (1 + size * 3);
    for (let x = 0; x < size; x++) rows.set(colour((x + 0.5) / size, (y + 0.5) / size), row + 1 + x * 3);
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(size, 0);
  header.writeUInt32BE(size, 4);
  header[8] = 8;  // bits per channel
  header[9] = 2;  // RGB
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), chunk('IHDR', header),
                        chunk('IDAT', deflateSync(rows, { level: 9 })), chunk('IEND', Buffer.alloc(0))]);
}

