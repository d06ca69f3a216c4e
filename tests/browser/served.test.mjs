// The README's way to the page: served by `python3 -m http.server -d DIR`,
// it runs every pattern live, with no console error and nothing fetched
// from elsewhere.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { after, before, describe, it } from 'node:test';

import { canvasPixels, openPage, pageDir, pause, startBrowser, waitForState } from './support.mjs';

let server, url, chrome;
before(async () => {
  server = spawn('python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1', '-d', pageDir],
                 { stdio: ['ignore', 'pipe', 'ignore'] });
  url = await new Promise((resolve, reject) => {
    let said = '';
    server.stdout.on('data', (data) => {
      said += data;
      const port = /port (\d+)/.exec(said);
      if (port) resolve(`http://127.0.0.1:${port[1]}/`);
    });
    server.on('exit', (status) => reject(new Error(`http.server ended with status ${status}`)));
  });
  chrome = await startBrowser();
});
after(async () => {
  await chrome?.close();
  server?.kill();
});

describe('the page served by python3 -m http.server', { concurrency: 4 }, () => {
  for (let pattern = 1; pattern <= 20; ++pattern) {
    it(`runs pattern ${pattern}`, async () => {
      const { page, problems } = await openPage(chrome.browser);
      await page.goto(`${url}?pattern=${pattern}`);
      await waitForState(page, 'running');
      const first = await canvasPixels(page);
      let drawing = false;
      for (let i = 0; i < 50 && !drawing; ++i) {
        await pause(100);
        drawing = !(await canvasPixels(page)).rgb.equals(first.rgb);
      }
      assert.ok(drawing, 'the picture never changed');
      assert.deepEqual(problems, []);
      await page.close();
    });
  }
});
