// What the browser tests (and bench/web.mjs) share: the page served from its
// build directory by a server of their own, the system's Chromium in
// headless mode driven by puppeteer-core, the native program's headless
// runs to compare with, and the pictures of both as pixels.
//
//   node tests/browser/NAME.test.mjs PAGE_DIR NATIVE_BINARY SOURCE_DIR
//
// A missing tool (the page, Chromium, the npm package, python3) is a skip:
// exit status 77.
import { execFileSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { after, before } from 'node:test';
import { fileURLToPath, pathToFileURL } from 'node:url';

export const [pageDir, nativeBinary, sourceDir] = process.argv.slice(2).map((p) => path.resolve(p));
export const here = path.dirname(fileURLToPath(import.meta.url));
export const RECORD_SIZE = 274;
export const STORAGE_KEY = 'glimweft.GLWSETUP.BIN';

function skip(reason) {
  console.log(`note: ${reason}`);
  process.exit(77);
}

function onPath(names) {
  for (const name of names) {
    const found = spawnSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' });
    if (found.status === 0 && found.stdout.trim()) return found.stdout.trim();
  }
  return null;
}

if (!pageDir) {
  console.error('usage: node NAME.test.mjs PAGE_DIR [NATIVE_BINARY SOURCE_DIR]');
  process.exit(2);
}
for (const file of ['index.html', 'glimweft.js', 'glimweft.wasm', 'glimweft-page.js']) {
  if (!fs.existsSync(path.join(pageDir, file))) skip(`the web page is not built (${pageDir}/${file})`);
}
export const chromium = onPath(['chromium', 'chromium-browser', 'google-chrome']);
if (!chromium) skip('Chromium is missing');
if (sourceDir && !onPath(['python3'])) skip('python3 is missing');
const puppeteerEntry = path.join(here, 'node_modules/puppeteer-core/lib/esm/puppeteer/puppeteer-core.js');
if (!fs.existsSync(puppeteerEntry)) skip('puppeteer-core is not installed (tools/setup.sh installs it)');
const { default: puppeteer } = await import(pathToFileURL(puppeteerEntry).href);

// ---- the page's server ------------------------------------------------------

const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };

// Serves the page's files, and any others named (address path: file), and
// nothing else.
export async function servePage(others = {}) {
  const files = new Map(Object.entries(others));
  for (const name of fs.readdirSync(pageDir)) {
    const full = path.join(pageDir, name);
    if (fs.statSync(full).isFile()) files.set('/' + name, full);
  }
  const server = http.createServer((request, response) => {
    const url = new URL(request.url, 'http://page');
    const file = files.get(url.pathname === '/' ? '/index.html' : url.pathname);
    if (!file) {
      response.writeHead(404);
      response.end();
      return;
    }
    response.writeHead(200, {
      'content-type': TYPES[path.extname(file)] || 'application/octet-stream',
      'cache-control': 'no-store',
    });
    fs.createReadStream(file).pipe(response);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    close: () => new Promise((resolve) => server.close(resolve)),
  };
}

// ---- the browser ------------------------------------------------------------

export async function startBrowser() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'glw-browser-profile-'));
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
                '--disable-background-networking', '--disable-component-update', '--disable-sync',
                '--autoplay-policy=user-gesture-required',
                // A container's /dev/shm is too small for the renderer.
                '--disable-dev-shm-usage'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  // puppeteer gives the fresh profile as --user-data-dir; the flags above
  // make it headless and keep it off the (closed) network.
  const browser = await puppeteer.launch({
    executablePath: chromium, headless: false, userDataDir: profile, args,
    defaultViewport: { width: 1300, height: 1060 },
  });
  const pid = browser.process().pid;
  return {
    browser,
    async close() {
      try {
        await browser.close();
      } catch (error) {
        // the browser went away on its own
      }
      try {
        process.kill(pid, 'SIGKILL');
      } catch (error) {
        // ended already
      }
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}

// The page served and a browser for one test file, started before its
// tests and closed after them (hooks of the calling file): the url and
// browser are set by the time its first test runs.
export function pageAndBrowserForTests() {
  const served = { url: null, browser: null };
  let server, chrome;
  before(async () => {
    server = await servePage();
    chrome = await startBrowser();
    served.url = server.url;
    served.browser = chrome.browser;
  });
  after(async () => {
    await chrome?.close();
    await server?.close();
  });
  return served;
}

// A page that records every console error, uncaught error and failed or
// foreign request, for the test to find none of. In a context of its own
// (the default: a fresh local storage) or the one given.
export async function openPage(browser, { clock, context } = {}) {
  const page = await (context || (await browser.createBrowserContext())).newPage();
  const problems = [];
  page.on('console', (message) => {
    if (message.type() === 'error') problems.push(`console error: ${message.text()}`);
  });
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  page.on('requestfailed', (request) => problems.push(`request failed: ${request.url()}`));
  page.on('request', (request) => {
    if (!request.url().startsWith('http://127.0.0.1:') && !request.url().startsWith('data:')) {
      problems.push(`request elsewhere: ${request.url()}`);
    }
  });
  if (clock) await setClock(page, clock);
  return { page, problems };
}

// The page's wall clock starts at the time of day on the date (UTC), as the
// headless switches --start-time and --date set the virtual one, and runs on
// from there.
export async function setClock(page, { date, time }) {
  const [month, day, year] = date.split('-').map(Number);
  const [hours, minutes, seconds] = time.split(':').map(Number);
  const start = Date.UTC(year, month - 1, day, hours, minutes, 0) + seconds * 1000;
  await page.emulateTimezone('UTC');
  await page.evaluateOnNewDocument((startMs) => {
    const RealDate = Date;
    const origin = performance.now();
    const now = () => startMs + (performance.now() - origin);
    class PageDate extends RealDate {
      constructor(...args) {
        if (args.length === 0) super(now());
        else super(...args);
      }
      static now() {
        return now();
      }
    }
    window.Date = PageDate;
  }, start);
}

export async function waitForState(page, state, timeout = 20000) {
  await page.waitForFunction((wanted) => document.body.dataset.state === wanted,
                             { timeout, polling: 50 }, state);
}

export async function waitForSaver(page, state, timeout = 20000) {
  await page.waitForFunction((wanted) => document.body.dataset.saver === wanted,
                             { timeout, polling: 50 }, state);
}

// The canvas as RGB bytes, with its size.
export async function canvasPixels(page) {
  const { width, height, base64 } = await page.evaluate(() => {
    const canvas = document.getElementById('canvas');
    const rgba = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let text = '';
    for (let i = 0; i < rgba.length; i += 4) {
      text += String.fromCharCode(rgba[i], rgba[i + 1], rgba[i + 2]);
    }
    return { width: canvas.width, height: canvas.height, base64: btoa(text) };
  });
  return { width, height, rgb: Buffer.from(base64, 'base64') };
}

export async function storedRecord(page) {
  const text = await page.evaluate((key) => localStorage.getItem(key), STORAGE_KEY);
  return text === null ? null : Buffer.from(text, 'base64');
}

// ---- the native program -----------------------------------------------------

// A settings file made by the repository's own tool: the default record with
// the fields changed.
export function settingsRecord(fields) {
  const file = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'glw-record-')), 'GLWSETUP.BIN');
  execFileSync('python3', [path.join(sourceDir, 'tools/settings_record.py'), file,
                           ...Object.entries(fields).map(([k, v]) => `${k}=${v}`)]);
  const bytes = fs.readFileSync(file);
  fs.rmSync(path.dirname(file), { recursive: true, force: true });
  return bytes;
}

// The native headless run of the switches, with the settings file (or none):
// the bytes of the dump it writes (its option, --dump-pixels or --snapshot).
export function nativeDump(switches, settings, dump = '--dump-pixels') {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'glw-native-'));
  try {
    if (settings) fs.writeFileSync(path.join(work, 'GLWSETUP.BIN'), settings);
    const run = spawnSync(nativeBinary, ['--headless', ...switches, dump, 'screen.dump'],
                          { cwd: work, encoding: 'utf8', timeout: 60000 });
    if (run.status !== 0) {
      throw new Error(`${nativeBinary} ${switches.join(' ')}: status ${run.status} ${run.stderr}`);
    }
    return fs.readFileSync(path.join(work, 'screen.dump'));
  } finally {
    fs.rmSync(work, { recursive: true, force: true });
  }
}

// Its pixel dump's bytes.
export function nativePixels(switches, settings) {
  return nativeDump(switches, settings);
}

// A PNG (a snapshot, a screenshot) as RGB bytes, with its size, decoded by
// the page's browser as it is, without colour conversion.
export async function decodePng(page, png) {
  const { width, height, base64 } = await page.evaluate(async (text) => {
    const bytes = Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
    const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }),
                                           { colorSpaceConversion: 'none', premultiplyAlpha: 'none' });
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const context = canvas.getContext('2d');
    context.drawImage(bitmap, 0, 0);
    const rgba = context.getImageData(0, 0, bitmap.width, bitmap.height).data;
    const rgb = new Uint8Array(bitmap.width * bitmap.height * 3);
    for (let i = 0, o = 0; i < rgba.length; i += 4, o += 3) rgb.set(rgba.subarray(i, i + 3), o);
    let out = '';
    for (let i = 0; i < rgb.length; i += 0x8000) out += String.fromCharCode(...rgb.subarray(i, i + 0x8000));
    return { width: bitmap.width, height: bitmap.height, base64: btoa(out) };
  }, png.toString('base64'));
  return { width, height, rgb: Buffer.from(base64, 'base64') };
}

// A pixel dump as a person sees it: each attribute through the palette of
// its header, a 6-bit intensity v becoming (v x 255 + 31) / 63.
export function pixelsAsRgb(pgm) {
  const text = pgm.subarray(0, 200).toString('latin1');
  const match = /^P5\n# palette((?: \d+){16})\n640 480\n15\n/.exec(text);
  if (!match) throw new Error('not a pixel dump: ' + JSON.stringify(text.slice(0, 60)));
  const palette = match[1].trim().split(' ').map(Number);
  const scale = (v) => Math.floor(((v & 63) * 255 + 31) / 63);
  const colours = palette.map((v) => [scale(v), scale(v >> 8), scale(v >> 16)]);
  const attributes = pgm.subarray(match[0].length);
  const rgb = Buffer.alloc(attributes.length * 3);
  attributes.forEach((a, i) => rgb.set(colours[a & 15], 3 * i));
  return rgb;
}

// Where two pictures of 640 pixels a line first differ, for the message.
export function firstDifference(a, b) {
  const length = Math.min(a.length, b.length);
  for (let i = 0; i < length; ++i) {
    if (a[i] !== b[i]) {
      const pixel = Math.floor(i / 3);
      return `first difference at x ${pixel % 640}, y ${Math.floor(pixel / 640)}`;
    }
  }
  return a.length === b.length ? 'none' : `lengths ${a.length} and ${b.length}`;
}

// Waits until the canvas shows the picture (RGB bytes); the last difference
// when it never does.
export async function waitForPicture(page, expected, timeout = 15000) {
  const until = Date.now() + timeout;
  let last = null;
  while (Date.now() < until) {
    const shown = await canvasPixels(page);
    if (shown.rgb.equals(expected)) return;
    last = firstDifference(shown.rgb, expected);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  throw new Error(`the canvas never showed the expected picture (${last})`);
}

export function pause(ms) {
  return new Promise((resolve) => setTimeout(resolve, ms));
}
