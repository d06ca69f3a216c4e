// The page's exact mode: a run of the headless host on the virtual clock,
// given by the address, leaves the very pixels the native program's
// headless run of the same switches dumps, byte for byte, for every
// pattern; the canvas shows them through their palette; and the page
// loads with no console error and fetches nothing from elsewhere.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';

import {
  canvasPixels, firstDifference, nativePixels, openPage, pageAndBrowserForTests, pixelsAsRgb,
  settingsRecord, waitForState,
} from './support.mjs';

const CLOCK = { 'start-time': '20:00:00.00', date: '06-15-2000' };
const STEPS = 3000;

// Every pattern for STEPS steps, and key scripts through the menus.
const RUNS = [];
for (let pattern = 1; pattern <= 20; ++pattern) {
  RUNS.push({ name: `pattern ${pattern}`, pattern, switches: { ...CLOCK, steps: STEPS } });
}
RUNS.push({ name: 'the pattern picker (F8)', pattern: 7,
            switches: { ...CLOCK, keys: '@1 F8 @2 end' } });
RUNS.push({ name: 'the colour chooser of the options menu', pattern: 11,
            switches: { ...CLOCK, keys: '@0.5 F1 @1 G @1.5 Right Down @2 end' } });

const served = pageAndBrowserForTests();

async function exactRun(run) {
  const { page, problems } = await openPage(served.browser);
  try {
    const query = new URLSearchParams({ pattern: String(run.pattern), ...run.switches });
    await page.goto(served.url + '?' + query.toString());
    await waitForState(page, 'exact-done', 60000);
    const result = await page.evaluate(() => {
      const { status, pixels } = window.glimweft.exact;
      let text = '';
      for (let i = 0; pixels && i < pixels.length; i += 0x8000) {
        text += String.fromCharCode(...pixels.subarray(i, i + 0x8000));
      }
      return { status, pixels: pixels && btoa(text) };
    });
    const canvas = await canvasPixels(page);
    return { ...result, canvas, problems };
  } finally {
    await page.close();
  }
}

function switchesOf(run) {
  return Object.entries(run.switches).flatMap(([name, value]) => [`--${name}`, String(value)]);
}

describe('the exact mode matches the native headless run', { concurrency: 4 }, () => {
  for (const run of RUNS) {
    it(run.name, async () => {
      const expected = nativePixels(switchesOf(run), settingsRecord({ PatternNumber: run.pattern }));
      const got = await exactRun(run);
      assert.deepEqual(got.problems, []);
      assert.equal(got.status, 0, 'the exact run ended with a status');
      assert.ok(got.pixels, 'the exact run wrote no pixel dump');
      const pixels = Buffer.from(got.pixels, 'base64');
      assert.ok(pixels.equals(expected),
                `the dumps differ: ${firstDifference(pixels, expected)} (as bytes of the file)`);
      assert.equal(got.canvas.width, 640);
      assert.equal(got.canvas.height, 480);
      const shown = pixelsAsRgb(expected);
      assert.ok(got.canvas.rgb.equals(shown),
                `the canvas is not the dump through its palette: ${firstDifference(got.canvas.rgb, shown)}`);
    });
  }
});
