// Turns the staged browser site into the one that is served:
//
//   node tools/finish_site.mjs --stage DIR [--files LIST] --site DIR
//
// LIST names the files of the staging folder that make the site, one a line; without it, all.
// - Scripts, the scripts written into pages, the pages and the styles lose what only their
//   readers need (comments, spaces, long local names): Debian's terser (node-terser) does that
//   to the scripts; a page or a style loses its comments and the spaces around its lines.
// - A page's stylesheet link marked data-inline (<link rel="stylesheet" href="x.css" data-inline>)
//   is replaced by the style itself: the page is shown without waiting for another file.
// - Every file but the pages (*.html), the manifests (*.webmanifest) and the service worker gets
//   the first 10 hex digits of its SHA-256 in its name (game.js -> game.0123456789.js), and
//   every reference to it in the other files (pages, scripts, styles, manifests) follows. A
//   server may let browsers keep such a file for ever: a new build has new names.
// - The service worker (service_worker.js) gets the build: every file of the site with its
//   hash, so it keeps exactly one build, whole.
// - Text files and the code (.wasm) get a brotli (.br) and a gzip (.gz) copy beside them, for
//   a server that sends what the browser accepts (tools/serve_site.mjs does).
//
// The new site is made beside the old one and put in its place at the end, so a server reading
// it meanwhile never sees half of a build.
import crypto from 'node:crypto';
import fs from 'node:fs';
import Module, { createRequire } from 'node:module';
import path from 'node:path';
import { parseArgs } from 'node:util';
import zlib from 'node:zlib';

const { values: options } = parseArgs({
  options: { stage: { type: 'string' }, files: { type: 'string' }, site: { type: 'string' } },
});
if (!options.stage || !options.site) {
  console.error('usage: node tools/finish_site.mjs --stage DIR [--files LIST] --site DIR');
  process.exit(2);
}
const stage = path.resolve(options.stage);
const site = path.resolve(options.site);

const kServiceWorker = 'service_worker.js';
const kHashDigits = 10;
const kTextTypes = new Set(['.html', '.js', '.css', '.webmanifest', '.json', '.svg', '.txt']);
const kCompressed = new Set([...kTextTypes, '.wasm']);

const sha256 = (bytes) => crypto.createHash('sha256').update(bytes).digest('hex');
const isText = (name) => kTextTypes.has(path.extname(name));
const keepsItsName = (name) => /\.(html|webmanifest)$/.test(name) || name === kServiceWorker;

function filesIn(dir, prefix = '') {
  const names = [];
  for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
    const name = prefix + entry.name;
    if (entry.isDirectory()) names.push(...filesIn(path.join(dir, entry.name), `${name}/`));
    else if (entry.isFile()) names.push(name);
  }
  return names.sort();
}

const escaped = (text) => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
// A reference is the file's path from the site's root, standing alone: in quotes, in url( ),
// or followed by a query or a fragment.
const referencePattern = (name) => new RegExp(`(?<=["'(])${escaped(name)}(?=["')?#])`, 'g');

// Debian's Node.js modules lie in /usr/share/nodejs, where a Node.js of another build does not
// look for them, nor for what terser itself needs from there.
function loadTerser() {
  const kDebianModules = '/usr/share/nodejs';
  const paths = (process.env.NODE_PATH ?? '').split(path.delimiter).filter(Boolean);
  if (!paths.includes(kDebianModules)) {
    process.env.NODE_PATH = [...paths, kDebianModules].join(path.delimiter);
    Module._initPaths();
  }
  try {
    return createRequire(import.meta.url)('terser');
  } catch (error) {
    console.error(`finish_site: terser is missing (Debian's node-terser; make web installs it): ${error.message}`);
    process.exit(1);
  }
}
const terser = loadTerser();
const kMinifyOptions = { ecma: 2020, compress: { passes: 2 }, mangle: true, format: { comments: false } };
async function minified(code, name) {
  try {
    return (await terser.minify(code, kMinifyOptions)).code;
  } catch (error) {
    console.error(`finish_site: ${name} cannot be minified: ${error.message}`);
    process.exit(1);
  }
}
// A page without its comments, its own scripts minified as the site's scripts are.
async function minifiedPage(html, name) {
  let page = html.replace(/<!--[\s\S]*?-->\n?/g, '');
  const inline = /(<script>)([\s\S]*?)(<\/script>)/g;
  const scripts = await Promise.all([...page.matchAll(inline)].map((match) => minified(match[2], name)));
  let index = 0;
  page = page.replace(inline, (whole, open, code, close) => `${open}${scripts[index++]}${close}`);
  return page;
}

// The site's styles hold no strings or urls with comment marks in them.
const minifiedStyle = (css) => css.replace(/\/\*[\s\S]*?\*\//g, '').replace(/\s*\n\s*/g, '\n').trim() + '\n';

const names = options.files === undefined ? filesIn(stage)
  : [...new Set(fs.readFileSync(options.files, 'utf8').split('\n').filter(Boolean))].sort();
const absent = names.filter((name) => !fs.existsSync(path.join(stage, name)));
if (absent.length > 0) {
  console.error(`finish_site: missing in ${stage}: ${absent.join(', ')}`);
  process.exit(1);
}
const contents = new Map();
for (const name of names) {
  const bytes = fs.readFileSync(path.join(stage, name));
  const extension = path.extname(name);
  if (extension === '.js') contents.set(name, Buffer.from(await minified(bytes.toString('utf8'), name)));
  else if (extension === '.html') contents.set(name, Buffer.from(await minifiedPage(bytes.toString('utf8'), name)));
  else if (extension === '.css') contents.set(name, Buffer.from(minifiedStyle(bytes.toString('utf8'))));
  else contents.set(name, bytes);
}
// The styles a page takes in, as they are on the site.
const inlineStyle = /<link rel="stylesheet" href="([^"]+)" data-inline>/g;
for (const name of names.filter((name) => name.endsWith('.html'))) {
  const page = contents.get(name).toString('utf8').replace(inlineStyle, (link, style) => {
    if (!contents.has(style)) {
      console.error(`finish_site: ${name} takes in ${style}, which is not on the site`);
      process.exit(1);
    }
    return `<style>${contents.get(style).toString('utf8').trim()}</style>`;
  });
  contents.set(name, Buffer.from(page, 'utf8'));
}
const patterns = new Map(names.map((name) => [name, referencePattern(name)]));
const refersTo = (text, name) => {
  const pattern = patterns.get(name);
  pattern.lastIndex = 0;
  return pattern.test(text);
};

// The files are renamed leaves first: a file's hash covers the new names of what it refers to.
const renamed = new Map();
const pending = new Set(names.filter((name) => !keepsItsName(name)));
function rewrite(name) {
  if (!isText(name)) return contents.get(name);
  let text = contents.get(name).toString('utf8');
  for (const [from, to] of renamed) {
    if (from !== name) text = text.replace(patterns.get(from), to);
  }
  return Buffer.from(text, 'utf8');
}
while (pending.size > 0) {
  const ready = [...pending].filter((name) => !isText(name) || ![...pending].some(
    (other) => other !== name && refersTo(contents.get(name).toString('utf8'), other)));
  if (ready.length === 0) {
    console.error(`finish_site: these files refer to each other in a circle: ${[...pending].join(', ')}`);
    process.exit(1);
  }
  for (const name of ready) {
    const bytes = rewrite(name);
    const extension = path.extname(name);
    const hashed = `${name.slice(0, -extension.length)}.${sha256(bytes).slice(0, kHashDigits)}${extension}`;
    contents.set(name, bytes);
    renamed.set(name, hashed);
    pending.delete(name);
  }
}
const output = new Map();
for (const name of names) {
  if (name === kServiceWorker) continue;
  output.set(renamed.get(name) ?? name, keepsItsName(name) ? rewrite(name) : contents.get(name));
}

// The build the service worker keeps: every file and its hash; its version changes with any,
// and with the service worker's own code, so a new one never fills the cache the old one uses.
const files = [...output.keys()].sort().map((name) => ({ name, sha256: sha256(output.get(name)) }));
const workerCode = contents.get(kServiceWorker) ?? Buffer.alloc(0);
const version = sha256([...files.map((file) => `${file.name} ${file.sha256}`), sha256(workerCode)].join('\n'))
  .slice(0, 16);
if (contents.has(kServiceWorker)) {
  const build = `const build = ${JSON.stringify({ version, files })};\n`;
  output.set(kServiceWorker, Buffer.concat([Buffer.from(build), contents.get(kServiceWorker)]));
}

const fresh = `${site}.new`;
fs.rmSync(fresh, { recursive: true, force: true });
for (const [name, bytes] of output) {
  const file = path.join(fresh, name);
  fs.mkdirSync(path.dirname(file), { recursive: true });
  fs.writeFileSync(file, bytes);
  if (!kCompressed.has(path.extname(name))) continue;
  const brotli = zlib.brotliCompressSync(bytes, {
    params: {
      [zlib.constants.BROTLI_PARAM_QUALITY]: zlib.constants.BROTLI_MAX_QUALITY,
      [zlib.constants.BROTLI_PARAM_SIZE_HINT]: bytes.length,
    },
  });
  const gzip = zlib.gzipSync(bytes, { level: zlib.constants.Z_BEST_COMPRESSION });
  if (brotli.length < bytes.length) fs.writeFileSync(`${file}.br`, brotli);
  if (gzip.length < bytes.length) fs.writeFileSync(`${file}.gz`, gzip);
}
const old = `${site}.old`;
fs.rmSync(old, { recursive: true, force: true });
if (fs.existsSync(site)) fs.renameSync(site, old);
fs.renameSync(fresh, site);
fs.rmSync(old, { recursive: true, force: true });
console.log(`site ${version}: ${output.size} files in ${site}`);
