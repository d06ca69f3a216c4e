// The page shows the screen as the window does: at the largest whole scale
// that fits, the text screen (640 x 400) at 4:3, its rows repeated to fill
// the height, each line showing the row under its centre, unless
// ?square-pixels asks for square pixels; the 640 x 480 graphics screen is
// 4:3 already and the same either way. What the browser shows, at whole-pixel
// sharpness: a screenshot of the canvas's place, pixel for pixel, against the
// native headless snapshot of the same run enlarged by that rule.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';

import {
  decodePng, nativeDump, openPage, servePage, settingsRecord, startBrowser,
  waitForState,
} from './support.mjs';

const CLOCK = { 'start-time': '20:00:00.00', date: '06-15-2000' };
const STEPS = 3000;
const TEXT = { pattern: 1, display: { montype: '5' }, tail: ['/MONTYPE=5'] };  // Blew Pie, colour text
const GRAPHICS = { pattern: 11, display: {}, tail: [] };

// The viewport, and the size the picture is shown at in the area left under
// the page's bar (some 60 pixels of its height).
const CASES = [
  { name: 'the text screen at 4:3, twice: each row on 2 or 3 lines', screen: TEXT,
    viewport: [1300, 1100], shown: [1280, 960], repeats: [2, 3] },
  { name: 'the text screen at 4:3, three times: each row on 3 or 4 lines', screen: TEXT,
    viewport: [2000, 1560], shown: [1920, 1440], repeats: [3, 4] },
  { name: 'the text screen at 4:3, once: every fifth row twice', screen: TEXT,
    viewport: [1000, 600], shown: [640, 480], repeats: [1, 2] },
  { name: 'the text screen with square pixels, three times', screen: TEXT, square: true,
    viewport: [2000, 1400], shown: [1920, 1200], repeats: [3] },
  { name: 'the text screen with square pixels, twice where 4:3 fits twice too', screen: TEXT,
    square: true, viewport: [1300, 1100], shown: [1280, 800], repeats: [2] },
  { name: 'the graphics screen, twice', screen: GRAPHICS, viewport: [1300, 1100],
    shown: [1280, 960], repeats: [2] },
  { name: 'the graphics screen with square pixels: the same', screen: GRAPHICS, square: true,
    viewport: [1300, 1100], shown: [1280, 960], repeats: [2] },
];

let server, chrome;
before(async () => {
  server = await servePage();
  chrome = await startBrowser();
});
after(async () => {
  await chrome?.close();
  await server?.close();
});

// The row under the centre of each of `lines` lines showing `height` rows.
function rowOfLine(line, height, lines) {
  return Math.floor(((2 * line + 1) * height) / (2 * lines));
}

// The picture (RGB, 640 a line) enlarged to width x lines: each column the
// scale's times, each line the row under its centre.
function enlarged(picture, width, lines) {
  const scale = width / picture.width;
  const out = Buffer.alloc(width * lines * 3);
  for (let line = 0; line < lines; ++line) {
    const row = rowOfLine(line, picture.height, lines);
    for (let x = 0; x < width; ++x) {
      picture.rgb.copy(out, (line * width + x) * 3, (row * picture.width + Math.floor(x / scale)) * 3,
                       (row * picture.width + Math.floor(x / scale)) * 3 + 3);
    }
  }
  return out;
}

// Where two pictures `width` pixels a line first differ, and how many lines differ.
function difference(a, b, width) {
  if (a.length !== b.length) return `lengths ${a.length} and ${b.length}`;
  const stride = width * 3;
  const lines = [];
  for (let line = 0; line * stride < a.length; ++line) {
    if (a.compare(b, line * stride, (line + 1) * stride, line * stride, (line + 1) * stride) !== 0) {
      lines.push(line);
    }
  }
  if (lines.length === 0) return 'none';
  let x = 0;
  while (a[lines[0] * stride + x] === b[lines[0] * stride + x]) ++x;
  return `${lines.length} lines differ, the first at x ${Math.floor(x / 3)}, y ${lines[0]}`;
}

// How many lines the rows show on, as a set: what the case's name says.
function repetitions(height, lines) {
  const counts = new Array(height).fill(0);
  for (let line = 0; line < lines; ++line) ++counts[rowOfLine(line, height, lines)];
  return [...new Set(counts)].sort();
}

describe('the page shows the screen at 4:3 as the window does', { concurrency: 3 }, () => {
  for (const c of CASES) {
    it(c.name, async () => {
      const { screen } = c;
      const switches = { ...CLOCK, steps: String(STEPS) };
      const settings = settingsRecord({ PatternNumber: screen.pattern });
      const snapshot = nativeDump(
          [...Object.entries(switches).flatMap(([k, v]) => [`--${k}`, v]), ...screen.tail],
          settings, '--snapshot');
      const { page, problems } = await openPage(chrome.browser);
      try {
        await page.setViewport({ width: c.viewport[0], height: c.viewport[1] });
        const query = new URLSearchParams({ pattern: String(screen.pattern), ...switches,
                                            ...screen.display });
        if (c.square) query.set('square-pixels', '');
        await page.goto(server.url + '?' + query.toString());
        await waitForState(page, 'exact-done', 60000);
        const place = await page.$eval('#canvas', (canvas) => {
          const r = canvas.getBoundingClientRect();
          return { x: r.x, y: r.y, width: r.width, height: r.height };
        });
        assert.deepEqual([place.width, place.height], c.shown, 'the size the picture is shown at');
        assert.ok(Number.isInteger(place.x) && Number.isInteger(place.y),
                  `the picture is not on whole pixels: ${JSON.stringify(place)}`);
        const shot = await decodePng(page, Buffer.from(await page.screenshot({ clip: place })));
        const picture = await decodePng(page, snapshot);
        assert.equal(picture.width, 640);
        assert.equal(picture.height, screen === TEXT ? 400 : 480);
        const expected = enlarged(picture, place.width, place.height);
        assert.deepEqual(repetitions(picture.height, place.height), c.repeats);
        assert.ok(shot.rgb.equals(expected),
                  `the page does not show the snapshot enlarged by the rule: ${
                    difference(shot.rgb, expected, place.width)}`);
        assert.deepEqual(problems, []);
      } finally {
        await page.close();
      }
    });
  }
});

// Live, on the browser host: the same shapes, with ?square-pixels given to
// the host as the window's switch, and the picture placed again on whole
// pixels when the page changes size.
describe('the page live shows the text screen at 4:3 unless asked for square pixels', () => {
  const LIVE = [
    { query: '', viewport: [1300, 1100], shown: [1280, 960] },
    { query: '&square-pixels', viewport: [1300, 1100], shown: [1280, 800] },
    { query: '', viewport: [2000, 1560], shown: [1920, 1440] },
  ];
  for (const c of LIVE) {
    it(`?montype=5${c.query} at ${c.viewport.join(' x ')}: ${c.shown.join(' x ')}`, async () => {
      const { page, problems } = await openPage(chrome.browser);
      try {
        await page.goto(`${server.url}?pattern=${TEXT.pattern}&montype=5${c.query}`);
        await waitForState(page, 'running');
        await page.setViewport({ width: c.viewport[0], height: c.viewport[1] });
        const placed = () => page.$eval('#canvas', (canvas) => {
          const r = canvas.getBoundingClientRect();
          return [r.width, r.height, Number.isInteger(r.x) && Number.isInteger(r.y)];
        });
        await page.waitForFunction((wanted) => {
          const r = document.getElementById('canvas').getBoundingClientRect();
          return r.width === wanted[0] && r.height === wanted[1];
        }, { timeout: 10000, polling: 50 }, c.shown).catch(() => {});
        assert.deepEqual(await placed(), [...c.shown, true]);
        assert.deepEqual(problems, []);
      } finally {
        await page.close();
      }
    });
  }
});
