// A page's picture against the headless twin's: the count and first places of differing pixels,
// and both pictures saved for inspection.
import fs from 'node:fs';
import path from 'node:path';
import { colourPng, differencePng } from './png.mjs';

const kShownPlaces = 10;

// Returns "" when `actual` shows exactly `expected`, else a report.
export function comparePictures(name, expected, actual) {
  let report = '';
  if (expected.width !== actual.width || expected.height !== actual.height) {
    report = `${name}: the page shows ${actual.width}x${actual.height}, ` +
      `the headless twin ${expected.width}x${expected.height}`;
  } else {
    const places = [];
    let count = 0;
    for (let i = 0; i < expected.digits.length; ++i) {
      if (expected.digits[i] === actual.digits[i]) continue;
      ++count;
      if (places.length < kShownPlaces) {
        const x = i % expected.width;
        const y = Math.floor(i / expected.width);
        places.push(`(${x},${y}) twin ${expected.digits[i]} page ${actual.digits[i]}`);
      }
    }
    if (count === 0) return '';
    report = `${name}: ${count} of ${expected.digits.length} pixels differ from the headless ` +
      `twin; first at (x,y): ${places.join(', ')} ('-': no palette colour)`;
  }
  return report;
}

// NAME-expected.png, NAME-page.png and NAME-difference.png in `outDir`, for a person to look at.
export function savePictures(name, expected, actual, outDir) {
  fs.mkdirSync(outDir, { recursive: true });
  fs.writeFileSync(path.join(outDir, `${name}-expected.png`), colourPng(expected));
  if (actual.digits.length === actual.width * actual.height) {
    fs.writeFileSync(path.join(outDir, `${name}-page.png`), colourPng(actual));
  }
  if (expected.width === actual.width && expected.height === actual.height) {
    fs.writeFileSync(path.join(outDir, `${name}-difference.png`), differencePng(expected, actual));
  }
  return `pictures in ${outDir}/${name}-{expected,page,difference}.png`;
}
