// Makes Emscripten's JavaScript glue of a page smaller, in place:
//
//   node tools/minify_glue.mjs FILE
//
// Emscripten's own pass only takes out the blanks. Terser (Debian's node-terser) also shortens
// the names inside its functions; the names at the top, which the page and the game's own
// JavaScript call (Module, FS, IDBFS, UTF8ToString, ...), stay as they are.
import fs from 'node:fs';
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
let terser;
try {
  terser = require('terser');
} catch {
  console.error('minify_glue: terser is missing: install the Debian package node-terser '
                + '(and set NODE_PATH=/usr/share/nodejs)');
  process.exit(2);
}

const [file] = process.argv.slice(2);
if (!file) {
  console.error('usage: node tools/minify_glue.mjs FILE');
  process.exit(2);
}
const source = fs.readFileSync(file, 'utf8');
const result = await terser.minify(source, {
  compress: { passes: 2 },
  mangle: true,
  toplevel: false,
  format: { comments: false },
});
fs.writeFileSync(file, result.code);
