// Serves the built site (make web-serve) as it should be served anywhere:
//
//   node tools/serve_site.mjs [--site build-web] [--port 8000] [--host 127.0.0.1]
//
// - the types browsers insist on (application/wasm for the code, text/javascript, ...);
// - the brotli or gzip copy beside a file (made by tools/finish_site.mjs) when the browser
//   accepts it, with Vary: Accept-Encoding;
// - a file whose name carries its content hash (game.0123456789.js) may be kept for a year
//   without asking again (immutable); every other one (the pages, the manifests, the service
//   worker) is asked again each time (no-cache), answered by 304 Not Modified when unchanged.
import crypto from 'node:crypto';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { parseArgs } from 'node:util';

export const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.ico': 'image/x-icon',
  '.txt': 'text/plain; charset=utf-8',
};
export const kHashedName = /\.[0-9a-f]{10}\.[a-z0-9]+$/;
export const kImmutable = 'public, max-age=31536000, immutable';
export const kRevalidate = 'no-cache';
const kEncodings = [
  ['br', '.br'],
  ['gzip', '.gz'],
];

// The encodings a request's Accept-Encoding allows (q=0 refuses one).
function accepted(header) {
  const allowed = new Set();
  for (const part of (header ?? '').split(',')) {
    const [token, ...parameters] = part.trim().toLowerCase().split(';');
    const q = parameters.map((p) => p.trim()).find((p) => p.startsWith('q='));
    if (token && !(q && Number(q.slice(2)) === 0)) allowed.add(token);
  }
  return allowed;
}

// The file a request's path names below `base`, or null outside it.
export function fileOf(base, url) {
  let pathname;
  try {
    pathname = decodeURIComponent(new URL(url, 'http://x').pathname);
  } catch {
    return null;
  }
  if (pathname.includes('\0')) return null;
  const file = path.join(base, path.normalize(pathname));
  if (file !== base && !file.startsWith(base + path.sep)) return null;
  return file;
}

// Sends `file` (or its compressed copy) for `request`; `content` replaces what is read from it.
export function sendFile(request, response, file, { content = null } = {}) {
  fs.stat(file, (error, stats) => {
    if (!error && stats.isDirectory() && content === null) {
      sendFile(request, response, path.join(file, 'index.html'));
      return;
    }
    if (error && content === null) {
      response.writeHead(404, { 'Content-Type': 'text/plain; charset=utf-8' }).end('not found\n');
      return;
    }
    const extension = path.extname(file).toLowerCase();
    const headers = {
      'Content-Type': kTypes[extension] ?? 'application/octet-stream',
      'Cache-Control': kHashedName.test(file) ? kImmutable : kRevalidate,
      'X-Content-Type-Options': 'nosniff',
    };
    let body = content;
    let sent = file;
    if (body === null) {
      const allowed = accepted(request.headers['accept-encoding']);
      for (const [encoding, suffix] of kEncodings) {
        if (fs.existsSync(file + suffix)) {
          headers.Vary = 'Accept-Encoding';
          if (allowed.has(encoding) && !headers['Content-Encoding']) {
            headers['Content-Encoding'] = encoding;
            sent = file + suffix;
          }
        }
      }
      try {
        body = fs.readFileSync(sent);
      } catch {
        response.writeHead(404, { 'Content-Type': 'text/plain; charset=utf-8' }).end('not found\n');
        return;
      }
    }
    headers.ETag = `"${crypto.createHash('sha256').update(body).digest('hex').slice(0, 20)}"`;
    if (request.headers['if-none-match'] === headers.ETag) {
      response.writeHead(304, headers).end();
      return;
    }
    headers['Content-Length'] = body.length;
    response.writeHead(200, headers);
    response.end(request.method === 'HEAD' ? undefined : body);
  });
}

// Resolves with { url, server, close() }; `url` ends without a slash. `extra(request, response,
// base)` may answer a request itself (returns true) before the site's files are looked at.
// `root(request)` may name another folder from one request to the next (a new build).
export function serveSite(root, { port = 0, host = '127.0.0.1', extra = null } = {}) {
  const rootOf = typeof root === 'function' ? root : () => root;
  const server = http.createServer((request, response) => {
    const base = path.resolve(rootOf(request));
    if (request.method !== 'GET' && request.method !== 'HEAD') {
      response.writeHead(405, { Allow: 'GET, HEAD' }).end();
      return;
    }
    if (extra && extra(request, response, base)) return;
    const file = fileOf(base, request.url);
    if (file === null) {
      response.writeHead(404, { 'Content-Type': 'text/plain; charset=utf-8' }).end('not found\n');
      return;
    }
    sendFile(request, response, file);
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => {
      const address = server.address();
      resolve({
        url: `http://${host}:${address.port}`,
        server,
        close: () => new Promise((done) => {
          server.closeAllConnections();
          server.close(done);
        }),
      });
    });
  });
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  const { values: options } = parseArgs({
    options: {
      site: { type: 'string', default: 'build-web' },
      port: { type: 'string', default: '8000' },
      host: { type: 'string', default: '127.0.0.1' },
    },
  });
  if (!fs.existsSync(path.join(options.site, 'index.html'))) {
    console.error(`serve_site: no site in ${options.site} (make web builds it)`);
    process.exit(2);
  }
  try {
    await serveSite(options.site, { port: Number(options.port), host: options.host });
  } catch (error) {
    console.error(`serve_site: cannot serve on ${options.host}:${options.port}: ${error.message}`);
    process.exit(1);
  }
  console.log(`The games are on http://${options.host}:${options.port}/ (Ctrl+C stops serving)`);
}
