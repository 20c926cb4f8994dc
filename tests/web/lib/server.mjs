// The built site served from its folder on a free port of the loopback interface by the site's
// own server (tools/serve_site.mjs, as `make web-serve` runs it), over http rather than file:
// for storage and wasm; and beside each game's page its copy for the tests, with the test
// hooks (test_hooks.js, which the site itself never has) loaded before the program.
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { fileOf, sendFile, serveSite as serveFiles } from '../../../tools/serve_site.mjs';

const kHooksFile = fileURLToPath(new URL('./test_hooks.js', import.meta.url));
export const kHooksPath = '/test_hooks.js';
// A game's page for the tests: GAME.test.html beside GAME.html.
const kTestPage = /^(.*)\.test\.html$/;

// The page with the hooks' script put just before the program's own (GAME.js, its name hashed
// or not), after the page's script, whose `Module` they set up; run when the program's would,
// with the program's own attributes (defer: once the page is read).
export function withHooks(html, game) {
  const program = new RegExp(`<script src="${game}(\\.[0-9a-f]{10})?\\.js"([^>]*)>`);
  if (!program.test(html)) throw new Error(`the page of ${game} loads no ${game}.js`);
  return html.replace(program, (tag, hash, attributes) =>
    `<script src="${kHooksPath.slice(1)}"${attributes}></script>\n${tag}`);
}

function testFiles(request, response, base) {
  const file = fileOf(base, request.url);
  if (file === null) return false;
  if (file === path.join(base, kHooksPath)) {
    sendFile(request, response, kHooksFile);
    return true;
  }
  const match = kTestPage.exec(path.basename(file));
  if (!match) return false;
  const page = path.join(path.dirname(file), `${match[1]}.html`);
  let html;
  try {
    html = withHooks(fs.readFileSync(page, 'utf8'), path.basename(match[1]));
  } catch (error) {
    response.writeHead(404, { 'Content-Type': 'text/plain; charset=utf-8' }).end(`${error.message}\n`);
    return true;
  }
  sendFile(request, response, file, { content: Buffer.from(html) });
  return true;
}

// Resolves with { url, close() }; `url` ends without a slash. `root` is a folder, or a function
// naming the folder for each request (a test that puts a new build in place).
export function serveSite(root) {
  return serveFiles(root, { extra: testFiles });
}
