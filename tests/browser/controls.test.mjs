// The page's own controls and its address: a settings file loaded (one of
// the wrong size refused with a message and nothing changed), the kept
// settings downloaded as GLWSETUP.BIN, a pattern asked for by the address
// (a bad one said so), full screen, and the exact mode's bad switches told
// as the program tells them.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';

import {
  openPage, pageAndBrowserForTests, pause, settingsRecord, STORAGE_KEY, storedRecord,
  waitForState,
} from './support.mjs';

const served = pageAndBrowserForTests();
let scratch;
before(() => {
  scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'glw-controls-'));
});
after(() => {
  if (scratch) fs.rmSync(scratch, { recursive: true, force: true });
});

function scratchFile(name, bytes) {
  const file = path.join(scratch, name);
  fs.writeFileSync(file, bytes);
  return file;
}

async function statusLine(page) {
  return page.$eval('#status', (line) => ({ text: line.textContent, error: line.classList.contains('error') }));
}

describe('the page controls', { concurrency: 3 }, () => {
  it('loads a settings file, and refuses one of the wrong size with nothing changed', async () => {
    const { page, problems } = await openPage(served.browser);
    await page.goto(served.url + '?pattern=7');
    await waitForState(page, 'running');
    const input = await page.$('#load');
    await input.uploadFile(scratchFile('short.bin', Buffer.alloc(273, 1)));
    await page.waitForFunction(() => document.getElementById('status').textContent.includes('273'));
    const refused = await statusLine(page);
    assert.ok(refused.error);
    assert.match(refused.text, /holds 274 bytes; short\.bin has 273\. Nothing was changed\./);
    assert.equal(await storedRecord(page), null);
    assert.equal(await page.evaluate(() => document.body.dataset.state), 'running');

    const record = settingsRecord({ PatternNumber: 12, Slowdown: 30 });
    const navigation = page.waitForNavigation();
    await input.uploadFile(scratchFile('GLWSETUP.BIN', record));
    await navigation;
    assert.equal(new URL(page.url()).searchParams.has('pattern'), false,
                 'the loaded file\'s own pattern should run, not the address\'s');
    await waitForState(page, 'running');
    assert.ok((await storedRecord(page)).equals(record));
    assert.deepEqual(problems, []);
    await page.close();
  });

  it('downloads the kept settings as GLWSETUP.BIN, and says when none are kept', async () => {
    const context = await served.browser.createBrowserContext();
    const downloads = fs.mkdtempSync(path.join(scratch, 'downloads-'));
    const { page, problems } = await openPage(served.browser, { context });
    const session = await page.createCDPSession();
    await session.send('Browser.setDownloadBehavior',
                       { behavior: 'allow', downloadPath: downloads, browserContextId: context.id });
    await page.goto(served.url + '?pattern=7');
    await waitForState(page, 'running');
    await page.click('#download');
    assert.match((await statusLine(page)).text, /No settings are kept yet/);

    const record = settingsRecord({ PatternNumber: 9, TaleFade: 0 });
    await page.evaluate((key, text) => localStorage.setItem(key, text), STORAGE_KEY,
                        record.toString('base64'));
    await page.click('#download');
    const file = path.join(downloads, 'GLWSETUP.BIN');
    for (let i = 0; i < 100 && !fs.existsSync(file); ++i) await pause(50);
    assert.ok(fs.existsSync(file), 'nothing was downloaded');
    assert.ok(fs.readFileSync(file).equals(record));
    assert.deepEqual(problems, []);
    await page.close();
  });

  it('says so when the address asks for a pattern there is not', async () => {
    const { page, problems } = await openPage(served.browser);
    await page.goto(served.url + '?pattern=21');
    await waitForState(page, 'running');
    const line = await statusLine(page);
    assert.ok(line.error);
    assert.match(line.text, /\?pattern= takes a pattern number from 1 to 20; "21" is not one/);
    assert.deepEqual(problems, []);
    await page.close();
  });

  it('tells the exact mode\'s bad switches as the program does', async () => {
    const { page, problems } = await openPage(served.browser);
    await page.goto(served.url + '?steps=0');
    await waitForState(page, 'exact-done');
    const line = await statusLine(page);
    assert.ok(line.error);
    assert.match(line.text, /GLIMWEFT\(tm\): bad value for --steps: 0/);
    assert.match(line.text, /ended with status 2/);
    assert.deepEqual(problems, []);
    await page.close();
  });

  it('goes full screen and back with Alt-Enter', async () => {
    const { page, problems } = await openPage(served.browser);
    await page.goto(served.url + '?pattern=7');
    await waitForState(page, 'running');
    for (const wanted of ['screen', null]) {
      await page.keyboard.down('Alt');
      await page.keyboard.press('Enter');
      await page.keyboard.up('Alt');
      await page.waitForFunction((id) => (document.fullscreenElement?.id ?? null) === id, {},
                                 wanted);
    }
    assert.equal(await page.evaluate(() => document.body.dataset.state), 'running',
                 'Alt-Enter ended the run');
    assert.deepEqual(problems, []);
    await page.close();
  });

  // As the window does: the largest whole scale that fits, centred, and a
  // screen too small for the picture shows it shrunk, at its shape.
  it('places the picture at a whole scale, centred, whatever the page\'s size', async () => {
    const { page, problems } = await openPage(served.browser);
    await page.goto(served.url + '?pattern=7');
    await waitForState(page, 'running');
    const SIZES = [
      { viewport: [1400, 1100], width: 1280, height: 960 },
      { viewport: [1000, 700], width: 640, height: 480 },
      { viewport: [500, 500], width: 500, height: 375 },
    ];
    for (const size of SIZES) {
      await page.setViewport({ width: size.viewport[0], height: size.viewport[1] });
      // Placed as wanted once the page has settled at its new size.
      const placement = () => page.evaluate(() => {
        const canvas = document.getElementById('canvas');
        const screen = document.getElementById('screen');
        return { width: parseFloat(canvas.style.width), height: parseFloat(canvas.style.height),
                 left: parseFloat(canvas.style.left), top: parseFloat(canvas.style.top),
                 areaWidth: screen.clientWidth, areaHeight: screen.clientHeight };
      });
      const wanted = (p) => p.width === size.width && p.height === size.height &&
                            Math.abs(p.left - (p.areaWidth - p.width) / 2) <= 1 &&
                            Math.abs(p.top - (p.areaHeight - p.height) / 2) <= 1;
      let placed = await placement();
      for (let i = 0; i < 100 && !wanted(placed); ++i) {
        await pause(50);
        placed = await placement();
      }
      assert.ok(wanted(placed), `at ${size.viewport}: ${JSON.stringify(placed)}`);
    }
    assert.deepEqual(problems, []);
    await page.close();
});
});
