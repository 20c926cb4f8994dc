// The call of one browser test: its options, its folder for pictures and files, and what it
// found wrong. The test driver (run.mjs) and the cases share it.
import fs from 'node:fs';
import path from 'node:path';
import { parseArgs } from 'node:util';

export const { values: options, positionals } = parseArgs({
  allowPositionals: true,
  options: {
    site: { type: 'string' },
    replay: { type: 'string' },
    colours: { type: 'string' },
    out: { type: 'string' },
    'reference-only': { type: 'boolean', default: false },
    'keep-pictures': { type: 'boolean', default: false },
  },
});

export function usage(message) {
  console.error(`web test: ${message}`);
  console.error('usage: node run.mjs TEST --site DIR --replay PATH --colours PATH --out DIR');
  process.exit(2);
}

export const testName = positionals[0];
if (positionals.length !== 1) usage('one test name wanted');
for (const option of ['replay', 'colours', 'out']) {
  if (!options[option]) usage(`--${option} missing`);
}
export const outDir = path.resolve(options.out, testName);
fs.rmSync(outDir, { recursive: true, force: true });
fs.mkdirSync(outDir, { recursive: true });

export const failures = [];
export const fail = (message) => {
  failures.push(message);
  console.log(`FAIL ${message}`);
};
export const pass = (message) => console.log(`ok   ${message}`);
