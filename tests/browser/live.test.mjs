// The page live, on the browser host and the browser's clock: the first
// start's settings form, keys as the PC's (the canvas matching the native
// headless dump of the same key script, the page's clock set to the
// headless one's), a setting kept over a reload, tones after the first key,
// Esc ending the run with the page saying so, and the saver.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';

import {
  canvasPixels, nativePixels, openPage, pageAndBrowserForTests, pause, pixelsAsRgb, RECORD_SIZE,
  settingsRecord, STORAGE_KEY, storedRecord, waitForPicture, waitForSaver, waitForState,
} from './support.mjs';

const CLOCK = { date: '06-15-2000', time: '20:00:00' };
const NATIVE_CLOCK = ['--start-time', '20:00:00.00', '--date', '06-15-2000'];

const served = pageAndBrowserForTests();

// The native picture after the key script, with the prompt of a waiting
// menu showing (it hides in every fourth second).
function nativeAfter(script, settings) {
  return pixelsAsRgb(nativePixels([...NATIVE_CLOCK, '--keys', `@1 ${script} @2.5 end`], settings));
}

async function livePage(query = '', options = {}) {
  const opened = await openPage(served.browser, { clock: CLOCK, ...options });
  await opened.page.goto(served.url + query);
  await waitForState(opened.page, 'running');
  return opened;
}

async function press(page, keys) {
  for (const key of keys) {
    await page.keyboard.press(key);
    await pause(150);
  }
}

describe('the page live', { concurrency: 3 }, () => {
  it('shows the settings form at a first start, runs on Enter, and Esc ends the run', async () => {
    const { page, problems } = await livePage();
    await waitForPicture(page, pixelsAsRgb(nativePixels([...NATIVE_CLOCK, '--keys', '@1.5 end'])));
    assert.equal(await storedRecord(page), null, 'settings were kept before the program saved any');
    const form = await canvasPixels(page);
    await press(page, ['Enter']);
    await pause(500);
    assert.ok(!(await canvasPixels(page)).rgb.equals(form.rgb), 'Enter did not start the run');
    await press(page, ['Escape']);
    await waitForState(page, 'ended');
    const status = await page.$eval('#status', (line) => line.textContent);
    assert.match(status, /The run has ended\. Reload the page/);
    const record = await storedRecord(page);
    assert.ok(record, 'the run ended without the settings kept');
    assert.equal(record.length, RECORD_SIZE);
    assert.equal(record.readInt16LE(0), 1, 'PatternNumber');
    assert.equal(record.readInt16LE(34), 10, 'TsrTimeout, as the form gave it');
    assert.deepEqual(problems, []);
    await page.close();
  });

  // The page's keys against the key script's names.
  const KEYS = [
    { name: 'F1 opens the options menu', page: ['F1'], script: 'F1' },
    { name: 'F8 opens the pattern picker', page: ['F8'], script: 'F8' },
    { name: 'PgUp slows down, as the menu then says', page: ['PageUp', 'F1'], script: 'PgUp F1' },
    { name: 'minus slows down too, and PgDn speeds up again',
      page: ['Minus', 'Minus', 'PageDown', 'F1'], script: '- - PgDn F1' },
  ];
  for (const keys of KEYS) {
    it(`${keys.name}, as in the headless run`, async () => {
      const settings = settingsRecord({ PatternNumber: 7 });
      const { page, problems } = await livePage('?pattern=7');
      await press(page, keys.page);
      await waitForPicture(page, nativeAfter(keys.script, settings));
      assert.deepEqual(problems, []);
      await page.close();
    });
  }

  it('keeps a setting chosen in the options menu over a reload', async () => {
    const { page, problems } = await livePage('?pattern=7');
    await press(page, ['F1']);
    await waitForPicture(page, nativeAfter('F1', settingsRecord({ PatternNumber: 7 })));
    await press(page, ['d', 'Escape']);  // Tale Fade off, and the menu closes and saves
    await page.waitForFunction((key) => localStorage.getItem(key) !== null, {}, STORAGE_KEY);
    const kept = await storedRecord(page);
    assert.equal(kept.readInt16LE(16), 0, 'TaleFade');
    assert.equal(kept.readInt16LE(0), 7, 'PatternNumber');
    await page.goto(served.url);  // no pattern asked: the kept settings
    await waitForState(page, 'running');
    await press(page, ['F1']);
    await waitForPicture(page, nativeAfter('F1', kept));
    assert.deepEqual(problems, []);
    await page.close();
  });

  it('sounds the tones after the first key', async () => {
    const { page, problems } = await livePage('?pattern=7');
    await press(page, ['F1']);
    await waitForPicture(page, nativeAfter('F1', settingsRecord({ PatternNumber: 7 })));
    await press(page, ['z']);  // no item of the menu: the error tone
    await page.waitForFunction(() => window.glimweft.tones.some((t) => t.hz === 0));
    const tones = await page.evaluate(() => window.glimweft.tones);
    assert.deepEqual(tones.slice(0, 2), [{ hz: 60, audible: true }, { hz: 0, audible: true }]);
    assert.equal(await page.evaluate(() => window.glimweft.audioState()), 'running');
    assert.deepEqual(problems, []);
    await page.close();
  });

  it('starts the saver after the idle time-out and gives the page back', async () => {
    const context = await served.browser.createBrowserContext();
    const settings = settingsRecord({ PatternNumber: 7, TsrTimeout: 2 });
    const setup = await context.newPage();
    await setup.goto(served.url + '?steps=1');  // any page of the origin, to reach its storage
    await setup.evaluate((key, text) => localStorage.setItem(key, text), STORAGE_KEY,
                         settings.toString('base64'));
    await setup.close();
    const { page, problems } = await openPage(served.browser, { clock: CLOCK, context });
    await page.goto(served.url + '?saver=1');
    await waitForSaver(page, 'waiting');
    await page.mouse.move(100, 100);
    // Input keeps it away: the pointer moves every 0.3 s for 2.5 s.
    for (let i = 0; i < 8; ++i) {
      await page.mouse.move(100 + 10 * (i % 2), 100);
      await pause(300);
      assert.equal(await page.evaluate(() => document.body.dataset.saver), 'waiting');
    }
    await waitForSaver(page, 'covering', 5000);
    await page.mouse.move(300, 300, { steps: 5 });  // a move of the pointer gives the page back
    await waitForSaver(page, 'waiting', 5000);
    await waitForSaver(page, 'covering', 5000);
    await press(page, ['x']);  // as any key does
    await waitForSaver(page, 'waiting', 5000);
    await waitForSaver(page, 'covering', 5000);
    await press(page, ['Escape', 'y']);  // Esc asks whether to end; Y ends
    await waitForState(page, 'ended');
    assert.ok((await storedRecord(page)).equals(settings), 'the saver changed the kept settings');
    assert.deepEqual(problems, []);
    await page.close();
  });
});
