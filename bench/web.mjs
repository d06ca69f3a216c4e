// The web page's costs in headless Chromium (the system's, as the browser
// tests drive it): the size of what a visit loads, as served and
// compressed; the time from the start of a load to the first picture; and
// the processor the renderer uses for Symmetry and Blew Pie against the
// floor of a browser saver, a plain canvas page that redraws a 640 x 480
// picture every frame (bench/web/floor.html), both measured in the same run.
//
//   node bench/web.mjs [PAGE_DIR]     (default build-web; make web builds it)
//
// GLW_BENCH_SECONDS sets each processor measurement (default 10). Symmetry
// keeps one random grid for up to a minute and costs what its grid costs:
// its figure is the mean of five starts, each with its own grid, each
// against a floor measured just before it.
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import zlib from 'node:zlib';

const here = path.dirname(fileURLToPath(import.meta.url));
if (process.argv.length < 3) process.argv.push(path.join(here, '../build-web'));
const { openPage, pageDir, pause, servePage, startBrowser } = await import(
  '../tests/browser/support.mjs');

const SECONDS = Number(process.env.GLW_BENCH_SECONDS || 10);
const VIEWPORT = { width: 1300, height: 1060 };  // the screen at twice its size
const LOADS = 7;
const TARGET_RATIO = 1.5;

function sizes() {
  const rows = [];
  for (const name of ['glimweft.wasm', 'glimweft.js', 'glimweft-page.js', 'index.html']) {
    const bytes = fs.readFileSync(path.join(pageDir, name));
    rows.push({
      name, bytes: bytes.length,
      gzip: zlib.gzipSync(bytes, { level: 9 }).length,
      brotli: zlib.brotliCompressSync(bytes, {
        params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 11 } }).length,
    });
  }
  const total = rows.reduce((sum, row) => ({ name: 'all', bytes: sum.bytes + row.bytes,
                                             gzip: sum.gzip + row.gzip,
                                             brotli: sum.brotli + row.brotli }),
                            { bytes: 0, gzip: 0, brotli: 0 });
  return [...rows, total];
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

// The processor of every process of the browser, by kind, in seconds.
async function processorTimes(browser) {
  const session = await browser.target().createCDPSession();
  const { processInfo } = await session.send('SystemInfo.getProcessInfo');
  await session.detach();
  const times = {};
  for (const process of processInfo) times[process.type] = (times[process.type] || 0) + process.cpuTime;
  return times;
}

async function firstPicture(chrome, url) {
  const { page } = await openPage(chrome.browser);
  await page.setViewport(VIEWPORT);
  await page.goto(url);
  await page.waitForFunction(() => window.glimweft && window.glimweft.firstPictureMs !== null,
                             { polling: 10 });
  const ms = await page.evaluate(() => window.glimweft.firstPictureMs);
  await page.browserContext().close();
  return ms;
}

// One page alone in the browser for SECONDS, after three seconds in which
// its WebAssembly is compiled again, optimised: the renderers' processor,
// and the browser's and GPU process's (the display compositor), as shares
// of one core.
async function processorUse(chrome, url) {
  const { page, problems } = await openPage(chrome.browser);
  await page.setViewport(VIEWPORT);
  await page.goto(url);
  await page.waitForFunction(() => window.glimweft && window.glimweft.firstPictureMs !== null);
  await pause(3000);
  const before = await processorTimes(chrome.browser);
  await pause(SECONDS * 1000);
  const after = await processorTimes(chrome.browser);
  await page.browserContext().close();
  if (problems.length) throw new Error(problems.join('; '));
  const share = (type) => ((after[type] || 0) - (before[type] || 0)) / SECONDS;
  return { renderer: share('renderer'), others: share('browser') + share('GPU') };
}

const percent = (share) => `${(100 * share).toFixed(1)} %`;

const server = await servePage({ '/floor.html': path.join(here, 'web/floor.html') });
const chrome = await startBrowser();
try {
  console.log(`The web page (${pageDir}) in ${chrome.browser.process().spawnfile}, ` +
              `${(await chrome.browser.version())}, headless, ${VIEWPORT.width} x ${VIEWPORT.height}`);
  console.log('\nSize of a visit (bytes)      as served      gzip -9   brotli 11');
  for (const row of sizes()) {
    console.log(`  ${row.name.padEnd(24)} ${String(row.bytes).padStart(12)} ${String(row.gzip).padStart(12)}` +
                ` ${String(row.brotli).padStart(11)}`);
  }

  const loads = [];
  for (let i = 0; i < LOADS; ++i) loads.push(await firstPicture(chrome, server.url + '?pattern=11'));
  console.log(`\nLoad to first picture (Symmetry, median of ${LOADS} fresh loads): ` +
              `${median(loads).toFixed(0)} ms (${Math.min(...loads).toFixed(0)} to ` +
              `${Math.max(...loads).toFixed(0)} ms)`);

  console.log(`\nProcessor over ${SECONDS} s        renderer   browser + GPU   renderer / floor` +
              ` (target <= ${TARGET_RATIO})`);
  const mean = (values) => values.reduce((sum, v) => sum + v, 0) / values.length;
  const floors = [];
  const rows = [];
  for (const [name, pattern, starts] of [['Symmetry', 11, 5], ['Blew Pie', 1, 1]]) {
    const uses = [];
    const ratios = [];
    for (let i = 0; i < starts; ++i) {
      const floor = await processorUse(chrome, server.url + 'floor.html');
      const use = await processorUse(chrome, `${server.url}?pattern=${pattern}`);
      floors.push(floor);
      uses.push(use);
      ratios.push(use.renderer / floor.renderer);
    }
    rows.push({ name: starts > 1 ? `${name} (mean of ${starts})` : name, ratios,
                renderer: mean(uses.map((u) => u.renderer)), others: mean(uses.map((u) => u.others)) });
  }
  console.log(`  ${'plain canvas, every frame'.padEnd(28)} ${percent(mean(floors.map((f) => f.renderer))).padStart(8)}` +
              ` ${percent(mean(floors.map((f) => f.others))).padStart(15)}`);
  for (const row of rows) {
    const ratio = mean(row.ratios);
    const range = row.ratios.length > 1
      ? ` (${Math.min(...row.ratios).toFixed(2)} to ${Math.max(...row.ratios).toFixed(2)})` : '';
    console.log(`  ${row.name.padEnd(28)} ${percent(row.renderer).padStart(8)} ${percent(row.others).padStart(15)}` +
                ` ${ratio.toFixed(2).padStart(18)}${range}${ratio > TARGET_RATIO ? '  over the target' : ''}`);
  }
} finally {
  await chrome.close();
  await server.close();
}
