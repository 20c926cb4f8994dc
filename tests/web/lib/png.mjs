// Colour numbers written as an RGB PNG, for a person to look at when pictures differ.
import zlib from 'node:zlib';

const kPalette = [
  0x000000, 0x0000aa, 0x00aa00, 0x00aaaa, 0xaa0000, 0xaa00aa, 0xaa5500, 0xaaaaaa,
  0x555555, 0x5555ff, 0x55ff55, 0x55ffff, 0xff5555, 0xff55ff, 0xffff55, 0xffffff,
];
const kNoColour = 0xff8000; // a pixel that showed none of the 16 colours

const kCrcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = kCrcTable[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const body = Buffer.concat([Buffer.from(type, 'ascii'), data]);
  const length = Buffer.alloc(4);
  length.writeUInt32BE(data.length);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(body));
  return Buffer.concat([length, body, crc]);
}

// `rgbAt(i)` gives pixel i's colour as 0xRRGGBB.
function encode(width, height, rgbAt) {
  const raw = Buffer.alloc((width * 3 + 1) * height);
  for (let y = 0; y < height; ++y) {
    const row = y * (width * 3 + 1);
    for (let x = 0; x < width; ++x) {
      const rgb = rgbAt(y * width + x);
      raw[row + 1 + x * 3] = rgb >> 16;
      raw[row + 2 + x * 3] = (rgb >> 8) & 0xff;
      raw[row + 3 + x * 3] = rgb & 0xff;
    }
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 8; // bit depth
  header[9] = 2; // RGB
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('IDAT', zlib.deflateSync(raw)),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

const digitRgb = (digit) => (digit === '-' ? kNoColour : kPalette[parseInt(digit, 16)]);

export function colourPng({ width, height, digits }) {
  return encode(width, height, (i) => digitRgb(digits[i]));
}

// White where the two pictures differ, the expected one dimmed elsewhere.
export function differencePng(expected, actual) {
  return encode(expected.width, expected.height, (i) =>
    expected.digits[i] === actual.digits[i] ? (digitRgb(expected.digits[i]) >> 2) & 0x3f3f3f : 0xffffff);
}

// A picture of 3 bytes (R, G, B) a pixel.
export function rgbPng(width, height, bytes) {
  return encode(width, height, (i) => (bytes[3 * i] << 16) | (bytes[3 * i + 1] << 8) | bytes[3 * i + 2]);
}
