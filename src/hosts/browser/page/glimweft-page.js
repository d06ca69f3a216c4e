// GLIMWEFT(tm) in a web page. This script reads the page's address, puts
// the settings file in place in the program's in-memory file system and
// starts the program (glimweft.js and glimweft.wasm, loaded after it):
//
// - live, on the browser host: the canvas shows the screen, the page's keys
//   are the PC's, tones go through Web Audio (after the first key or click,
//   as browsers allow), and the settings file is kept in the page's local
//   storage whenever the program writes it. ?pattern=N runs pattern N;
//   ?saver runs the saver ("/T"), which starts the pattern after the idle
//   time-out without input in the page.
// - exact, on the headless host's virtual clock: ?steps=, ?start-time=,
//   ?date=, ?keys=, ?pace= and ?limit= have the meaning of the headless
//   switches; the run writes its dumps, the canvas shows the screen it left,
//   and window.glimweft.exact holds the dumps' bytes.
//
// In both, the program's display switches: ?b is "/B" and ?montype=N is
// "/MONTYPE=N" (the text screen instead of the graphics one), and
// ?square-pixels shows the text screen with square pixels instead of at
// 4:3, as the window's --square-pixels does.
//
// Module.glwPage is what the browser host calls (browser_page.h, through
// library_page.js).
'use strict';

(function () {
  const RECORD_SIZE = 274;
  const SETTINGS_FILE = 'GLWSETUP.BIN';
  const STORAGE_KEY = 'glimweft.' + SETTINGS_FILE;
  const EXACT_SWITCHES = ['steps', 'start-time', 'date', 'keys', 'pace', 'limit'];
  // A move of the pointer shorter than this (in CSS pixels) is a tremor.
  const POINTER_SLACK = 4;
  const TONE_VOLUME = 0.05;

  const params = new URLSearchParams(location.search);
  const exact = EXACT_SWITCHES.some((name) => params.has(name));
  // A switch of the address: there, and not "=0".
  const switchOn = (name) => params.has(name) && params.get(name) !== '0';
  const saverMode = switchOn('saver');
  const squarePixels = switchOn('square-pixels');

  const body = document.body;
  const statusLine = document.getElementById('status');
  const screenElement = document.getElementById('screen');
  const canvas = document.getElementById('canvas');
  const context = canvas.getContext('2d', { alpha: false });
  const waiting = document.getElementById('waiting');

  // What tests and benchmarks read.
  const glimweft = (window.glimweft = {
    mode: exact ? 'exact' : saverMode ? 'saver' : 'live',
    firstPictureMs: null,
    exitStatus: null,
    exact: null,
    tones: [],  // each tone the program asked for, and whether it could sound
  });

  function say(text) {
    statusLine.classList.remove('error');
    statusLine.textContent = text;
  }
  function sayError(text) {
    statusLine.classList.add('error');
    statusLine.textContent = text;
  }

  // ---- the settings record ----------------------------------------------

  // The record of a first start, as the program makes it on a colour
  // display (the same table as tools/settings_record.py): the fields, 16-bit
  // little-endian, then 8 zero bytes and 230 blanks.
  function defaultRecord() {
    const fields = [1, 0, 0, 1, 5, -1, 7, 15, -1, 0, 10, 15, 7, 0, 7, 1, 0, 10];
    const record = new Uint8Array(RECORD_SIZE).fill(32);
    const view = new DataView(record.buffer);
    fields.forEach((value, i) => view.setInt16(2 * i, value, true));
    record.fill(0, 2 * fields.length, 2 * fields.length + 8);
    return record;
  }

  function storedRecord() {
    let text = null;
    try {
      text = localStorage.getItem(STORAGE_KEY);
    } catch (error) {
      return null;  // storage refused (a private window, a sandbox)
    }
    if (text === null) return null;
    const bytes = Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
    return bytes.length === RECORD_SIZE ? bytes : null;
  }

  function storeRecord(bytes) {
    try {
      localStorage.setItem(STORAGE_KEY, btoa(String.fromCharCode(...bytes)));
      return true;
    } catch (error) {
      sayError('The settings could not be kept in this browser: ' + error.message);
      return false;
    }
  }

  // ?pattern=N: 1 to 20, else null (with a message).
  function patternAsked() {
    if (!params.has('pattern')) return null;
    const text = params.get('pattern');
    const number = /^\d{1,2}$/.test(text) ? Number(text) : 0;
    if (number >= 1 && number <= 20) return number;
    sayError('?pattern= takes a pattern number from 1 to 20; "' + text.slice(0, 20) +
             '" is not one, so the stored pattern runs.');
    return null;
  }

  function withPattern(record, number) {
    const changed = Uint8Array.from(record);
    new DataView(changed.buffer).setInt16(0, number, true);  // PatternNumber
    return changed;
  }

  // The program writes the file anew (a new file renamed over the old): a
  // new node, or a new time on the same one, is a save to keep.
  let keptNode = null;
  function settingsNode(path) {
    try {
      const stat = Module.FS.stat(path);
      return stat.ino + ':' + stat.mtime.getTime() + ':' + stat.size;
    } catch (error) {
      return null;  // none yet, or removed as broken
    }
  }
  function keepSettings(path) {
    const node = settingsNode(path);
    if (node === null || node === keptNode) return;
    keptNode = node;
    try {
      const bytes = Module.FS.readFile(path);
      if (bytes.length === RECORD_SIZE) storeRecord(bytes);
    } catch (error) {
      sayError('The settings the program saved could not be read: ' + error.message);
    }
  }

  // ---- the page's controls ------------------------------------------------

  function setUpControls() {
    const fullScreen = document.getElementById('full-screen');
    fullScreen.addEventListener('click', () => {
      fullScreen.blur();
      toggleFullScreen();
    });
    const saver = document.getElementById('saver');
    saver.checked = saverMode;
    saver.disabled = exact;
    saver.addEventListener('change', () => {
      const next = new URLSearchParams(location.search);
      if (saver.checked) next.set('saver', '1');
      else next.delete('saver');
      location.search = next.toString();
    });
    const download = document.getElementById('download');
    download.addEventListener('click', () => {
      download.blur();
      const record = storedRecord();
      if (!record) {
        say('No settings are kept yet: the program saves them when a run ends or when the ' +
            'options menu closes.');
        return;
      }
      const link = document.createElement('a');
      link.href = URL.createObjectURL(new Blob([record], { type: 'application/octet-stream' }));
      link.download = SETTINGS_FILE;
      link.click();
      setTimeout(() => URL.revokeObjectURL(link.href), 0);
    });
    const load = document.getElementById('load');
    load.addEventListener('change', async () => {
      const file = load.files[0];
      load.value = '';
      load.blur();
      if (!file) return;
      const bytes = new Uint8Array(await file.arrayBuffer());
      if (bytes.length !== RECORD_SIZE) {
        sayError('A settings file holds ' + RECORD_SIZE + ' bytes; ' + file.name + ' has ' +
                 bytes.length + '. Nothing was changed.');
        return;
      }
      if (!storeRecord(bytes)) return;
      say('Settings loaded from ' + file.name + '; the program starts again with them.');
      const next = new URLSearchParams(location.search);
      next.delete('pattern');  // the file's own pattern
      location.search = next.toString();
    });
  }

  function toggleFullScreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
      return;
    }
    if (!screenElement.requestFullscreen) {
      say('This browser has no full screen for a page.');
      return;
    }
    screenElement.requestFullscreen().then(() => {
      // Esc belongs to the program; the browser leaves full screen when it is held.
      if (navigator.keyboard && navigator.keyboard.lock) {
        navigator.keyboard.lock(['Escape']).catch(() => {});
      }
    }, (error) => say('Full screen was refused: ' + error.message));
  }

  // ---- input ----------------------------------------------------------

  const keys = [];
  let lastInputMs = performance.now();
  let covering = false;
  let travelled = 0;  // how far the pointer moved since the program last looked
  let wakeUp = null;  // ends the program's sleep

  function input() {
    lastInputMs = performance.now();
  }

  // A key or a click: the gesture after which the browser allows sound.
  function gesture() {
    input();
    startSound();
  }

  function wake() {
    if (wakeUp) wakeUp(true);
  }

  function toolbarControl(target) {
    return target instanceof Element && target.closest('#bar') !== null;
  }

  function modifiersOf(event) {
    return (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0) |
           (event.metaKey ? 8 : 0) | (event.getModifierState('AltGraph') ? 16 : 0);
  }

  function onKeyDown(event) {
    gesture();
    if (event.isComposing || (!covering && toolbarControl(event.target))) return;
    keys.push({ key: event.key, code: event.code, modifiers: modifiersOf(event) });
    // The browser keeps its own keys (F11, F12, Ctrl and Meta with a key);
    // the rest are the program's alone.
    const browsers = event.ctrlKey || event.metaKey || event.key === 'F11' || event.key === 'F12';
    if (!browsers) event.preventDefault();
    wake();
  }

  // A move the browser makes up (the page changed under a still pointer)
  // has no movement.
  function onPointerMove(event) {
    input();
    travelled += Math.hypot(event.movementX || 0, event.movementY || 0);
    if (covering && travelled >= POINTER_SLACK) wake();
  }

  function takePointerMoved() {
    const moved = travelled >= POINTER_SLACK;
    travelled = 0;
    return moved;
  }

  // ---- sound ----------------------------------------------------------

  let audio = null;
  function startSound() {
    if (audio && audio.context.state === 'suspended') audio.context.resume().catch(() => {});
    if (audio || !window.AudioContext) return;
    const audioContext = new AudioContext();
    const oscillator = audioContext.createOscillator();
    const gain = audioContext.createGain();
    oscillator.type = 'square';
    gain.gain.value = 0;
    oscillator.connect(gain).connect(audioContext.destination);
    oscillator.start();
    audio = { context: audioContext, oscillator, gain };
    glimweft.audioState = () => audioContext.state;
  }

  function tone(hz) {
    glimweft.tones.push({ hz, audible: audio !== null });
    if (glimweft.tones.length > 100) glimweft.tones.shift();
    if (!audio) return;  // no gesture yet: the browser allows no sound
    const at = audio.context.currentTime;
    if (hz > 0) audio.oscillator.frequency.setValueAtTime(hz, at);
    audio.gain.gain.setValueAtTime(hz > 0 ? TONE_VOLUME : 0, at);
  }

  // ---- the screen ---------------------------------------------------------

  // The screen area is the whole device pixels its element covers: the
  // bar above it may end within a pixel, and a picture placed from there
  // would be resampled across pixels, blurred. The picture is placed on them.
  let area = null;
  let areaChanged = true;
  function measureArea() {
    const ratio = window.devicePixelRatio || 1;
    const box = screenElement.getBoundingClientRect();
    const slack = 1 / 128;  // of the layout's own rounding
    const left = Math.ceil(box.left * ratio - slack);
    const top = Math.ceil(box.top * ratio - slack);
    const next = {
      width: Math.max(0, Math.floor(box.right * ratio + slack) - left),
      height: Math.max(0, Math.floor(box.bottom * ratio + slack) - top),
      left, top, ratio,
      boxLeft: box.left,
      boxTop: box.top,
    };
    if (!area || ['width', 'height', 'left', 'top', 'ratio'].some((k) => next[k] !== area[k])) {
      areaChanged = true;
    }
    area = next;
  }

  function screenArea() {
    if (!area) measureArea();
    const answer = { width: area.width, height: area.height, changed: areaChanged };
    areaChanged = false;
    return answer;
  }

  function placePicture(x, y, width, height) {
    if (!area) measureArea();
    const ratio = area.ratio;
    canvas.style.left = (area.left + x) / ratio - area.boxLeft + 'px';
    canvas.style.top = (area.top + y) / ratio - area.boxTop + 'px';
    canvas.style.width = width / ratio + 'px';
    canvas.style.height = height / ratio + 'px';
  }

  function setCanvasLines(lines) {
    canvas.height = lines;
  }

  // The program's frame, in its memory; the view is made again for another
  // frame and when the memory grows (its buffer is then a new one).
  let frameImage = null;
  function putParts(bytes, lines, rects) {
    if (!frameImage || frameImage.data.buffer !== bytes.buffer ||
        frameImage.data.byteOffset !== bytes.byteOffset ||
        frameImage.data.length !== bytes.length) {
      frameImage = new ImageData(
          new Uint8ClampedArray(bytes.buffer, bytes.byteOffset, bytes.length), 640, lines);
    }
    for (let i = 0; i < rects.length; i += 4) {
      context.putImageData(frameImage, 0, 0, rects[i], rects[i + 1], rects[i + 2], rects[i + 3]);
    }
    if (glimweft.firstPictureMs === null) {
      glimweft.firstPictureMs = performance.now();
      if (body.dataset.state === 'loading') body.dataset.state = 'running';
      if (!statusLine.classList.contains('error')) say('');
    }
  }

  // ---- the saver --------------------------------------------------------

  function saver(state, seconds) {
    covering = state === 2;
    body.classList.toggle('saver-waiting', state === 1);
    body.classList.toggle('saver-covering', covering);
    body.dataset.saver = ['page', 'waiting', 'covering'][state];
    if (state === 1) {
      // The next pop-up starts from a blank screen, not the last one's picture.
      context.fillStyle = '#000';
      context.fillRect(0, 0, canvas.width, canvas.height);
      waiting.textContent = 'The saver is on: the pattern starts after ' + seconds.toFixed(1) +
                            ' seconds without input in this page. Any key or a move of ' +
                            'the pointer gives the page back; Esc and Y end it.';
    }
    if (covering) screenElement.focus();
  }

  // ---- the program's sleep and its end ----------------------------------

  // A save is kept within a quarter of a second (and at the end).
  const KEEP_EVERY_MS = 250;
  let settingsPath = null;
  let keptAtMs = 0;
  function wait(ms, done) {
    if (settingsPath && performance.now() - keptAtMs >= KEEP_EVERY_MS) {
      keptAtMs = performance.now();
      keepSettings(settingsPath);
    }
    let timer = 0;
    const finish = (woken) => {
      if (wakeUp !== finish) return;
      wakeUp = null;
      clearTimeout(timer);
      done(woken);
    };
    wakeUp = finish;
    if (keys.length > 0) {
      setTimeout(() => finish(true), 0);
      return;
    }
    timer = setTimeout(() => finish(false), ms);
  }

  function ended() {
    if (settingsPath) keepSettings(settingsPath);
    tone(0);
    // The exit status is known once the program's exit has run.
    setTimeout(() => {
      glimweft.exitStatus = typeof EXITSTATUS === 'number' ? EXITSTATUS : null;
      body.dataset.state = 'ended';
      body.classList.remove('saver-waiting', 'saver-covering');
      const status = glimweft.exitStatus;
      const line = 'The run has ended' + (status ? ' with status ' + status : '') +
                   '. Reload the page to run it again.';
      if (status) sayError((statusLine.textContent ? statusLine.textContent + '\n' : '') + line);
      else say(line);
    }, 0);
  }

  // ---- starting the program ---------------------------------------------

  // The program's own switches for the display it runs on.
  function displaySwitches() {
    const switches = [];
    if (switchOn('b')) switches.push('/B');
    if (params.has('montype')) switches.push('/MONTYPE=' + params.get('montype'));
    return switches;
  }

  function prepareLive() {
    Module.FS.mkdir('/settings');
    settingsPath = '/settings/' + SETTINGS_FILE;
    const pattern = patternAsked();
    let record = storedRecord();
    if (pattern !== null) record = withPattern(record || defaultRecord(), pattern);
    if (record) Module.FS.writeFile(settingsPath, record);
    keptNode = settingsNode(settingsPath);  // kept once the program writes it
    return ['--settings-dir', '/settings'].concat(squarePixels ? ['--square-pixels'] : [],
                                                  displaySwitches(), saverMode ? ['/T'] : []);
  }

  function prepareExact() {
    Module.FS.mkdir('/exact');
    const pattern = patternAsked();
    if (pattern !== null) Module.FS.writeFile('/exact/' + SETTINGS_FILE, withPattern(defaultRecord(), pattern));
    const args = ['--headless', '--settings-dir', '/exact', '--dump-pixels', '/exact/screen.pgm',
                  '--dump-cells', '/exact/screen.txt'];
    for (const name of EXACT_SWITCHES) {
      if (params.has(name)) args.push('--' + name, params.get(name));
    }
    return args.concat(displaySwitches());
  }

  function readIfThere(path, encoding) {
    try {
      return Module.FS.readFile(path, encoding ? { encoding } : {});
    } catch (error) {
      return null;
    }
  }

  function runExact(args) {
    say('Running the exact run on the virtual clock' + '\u2026');
    body.dataset.state = 'running';
    // Let the line show before the run takes the page's thread.
    setTimeout(() => {
      // A run on the virtual clock never sleeps: it has ended when this returns.
      const status = Module.callMain(args);
      glimweft.exitStatus = status;
      glimweft.exact = {
        status,
        pixels: readIfThere('/exact/screen.pgm'),
        cells: readIfThere('/exact/screen.txt', 'utf8'),
      };
      Module._glw_show_screen(squarePixels ? 1 : 0);
      body.dataset.state = 'exact-done';
      if (status === 0) say('The exact run has ended with status 0.');
      else sayError((statusLine.textContent ? statusLine.textContent + '\n' : '') +
                    'The exact run has ended with status ' + status + '.');
    }, 0);
  }

  function start() {
    setUpControls();
    measureArea();
    new ResizeObserver(measureArea).observe(screenElement);
    window.addEventListener('resize', measureArea);
    if (exact) {
      runExact(prepareExact());
      return;
    }
    window.addEventListener('keydown', onKeyDown);
    window.addEventListener('pointermove', onPointerMove);
    window.addEventListener('pointerdown', gesture);
    for (const type of ['wheel', 'touchstart']) {
      window.addEventListener(type, input, { passive: true });
    }
    screenElement.focus();
    say('Starting' + '\u2026');
    Module.callMain(prepareLive());
  }

  window.Module = {
    noInitialRun: true,
    print: (line) => say(line),
    printErr: (line) => sayError(line),
    onRuntimeInitialized: start,
    onAbort: (what) => sayError('The program stopped: ' + what),
    glwPage: {
      wait,
      nextKey: () => keys.shift() || null,
      lastInputMs: () => lastInputMs,
      takePointerMoved,
      screenArea,
      setCanvasLines,
      placePicture,
      putParts,
      tone,
      toggleFullScreen,
      saver,
      ended,
    },
  };
})();
