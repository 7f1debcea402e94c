// The interface benchmarks' page server (bench/ui_webkit.sh): the built mock
// page from a folder on 127.0.0.1, and pack covers under "/soundpack-images/"
// the way the program serves them: the file as packs carry it (a 128 px PNG
// of about 65 KB, noise that does not compress), or, for "?size=N", the
// picture at N px.
//   node bench/ui_page_server.mjs DIST PORT
import fs from "node:fs";
import http from "node:http";
import path from "node:path";
import zlib from "node:zlib";

const [root, port] = process.argv.slice(2);
const types = { ".html": "text/html", ".js": "text/javascript", ".ttf": "font/ttf" };

const crc_table = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
const crc32 = (bytes) => {
  let c = 0xffffffff;
  for (const b of bytes) c = crc_table[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
};
const chunk = (type, data) => {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, "latin1");
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, crc]);
};

/** An RGBA PNG of `size` px filled with noise from a fixed seed. */
function noise_png(size) {
  let seed = 12345;
  const rows = Buffer.alloc(size * (size * 4 + 1));
  for (let y = 0; y < size; y++) {
    const at = y * (size * 4 + 1);
    for (let x = 0; x < size * 4; x++) {
      seed = (Math.imul(seed, 1103515245) + 12345) >>> 0;
      rows[at + 1 + x] = seed >>> 24;
    }
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(size, 0);
  header.writeUInt32BE(size, 4);
  header.set([8, 6, 0, 0, 0], 8);
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), chunk("IHDR", header),
    chunk("IDAT", zlib.deflateSync(rows)), chunk("IEND", Buffer.alloc(0))]);
}

const covers = new Map();
const cover = (size) => covers.get(size) ?? covers.set(size, noise_png(size)).get(size);

http.createServer((req, res) => {
  const url = new URL(req.url, "http://x");
  if (url.pathname.startsWith("/soundpack-images/")) {
    const size = Number(url.searchParams.get("size") ?? 128);
    res.writeHead(200, { "content-type": "image/png", "cache-control": "public, max-age=3600" }).end(cover(Math.min(size, 128)));
    return;
  }
  let file = path.join(root, path.normalize(url.pathname));
  if (!file.startsWith(root + "/") || !path.extname(file)) file = path.join(root, "index.html");
  fs.readFile(file, (err, body) => {
    if (err) { res.writeHead(404).end(); return; }
    res.writeHead(200, { "content-type": types[path.extname(file)] ?? "application/octet-stream" }).end(body);
  });
}).listen(Number(port), "127.0.0.1");
