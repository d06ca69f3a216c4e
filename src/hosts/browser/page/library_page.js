// The page's functions as the browser host calls them (browser_page.h).
// Each one hands over to the page's own script (glimweft-page.js), which
// keeps them in Module.glwPage; what reads or writes the program's memory
// stays here.
mergeInto(LibraryManager.library, {
  // Asyncify unwinds the program's stack here and winds it up again when
  // the page wakes it; the wake-up runs as a callback of the program's own,
  // so that the program ending inside it (exit) is the end of the run and
  // nothing else.
  glw_page_wait__deps: ['$Asyncify', '$callUserCallback'],
  glw_page_wait: function(ms) {
    return Asyncify.handleSleep(function(wakeUp) {
      Module.glwPage.wait(ms, function(woken) {
        callUserCallback(function() {
          wakeUp(woken ? 1 : 0);
        });
      });
    });
  },

  glw_page_next_key: function(key, keySize, code, codeSize, modifiers) {
    var event = Module.glwPage.nextKey();
    if (!event) return 0;
    stringToUTF8(event.key, key, keySize);
    stringToUTF8(event.code, code, codeSize);
    HEAP32[modifiers >> 2] = event.modifiers;
    return 1;
  },

  glw_page_last_input_ms: function() {
    return Module.glwPage.lastInputMs();
  },

  glw_page_pointer_moved: function() {
    return Module.glwPage.takePointerMoved() ? 1 : 0;
  },

  glw_page_screen_area: function(width, height) {
    var area = Module.glwPage.screenArea();
    HEAP32[width >> 2] = area.width;
    HEAP32[height >> 2] = area.height;
    return area.changed ? 1 : 0;
  },

  glw_page_canvas_lines: function(lines) {
    Module.glwPage.setCanvasLines(lines);
  },

  glw_page_place_picture: function(x, y, width, height) {
    Module.glwPage.placePicture(x, y, width, height);
  },

  // The frame's bytes are handed over in place, without a copy.
  glw_page_put_parts: function(frame, lines, rects, count) {
    Module.glwPage.putParts(HEAPU8.subarray(frame, frame + 640 * 4 * lines), lines,
                            HEAP32.subarray(rects >> 2, (rects >> 2) + 4 * count));
  },

  glw_page_tone: function(hz) {
    Module.glwPage.tone(hz);
  },

  glw_page_toggle_full_screen: function() {
    Module.glwPage.toggleFullScreen();
  },

  glw_page_saver: function(state, seconds) {
    Module.glwPage.saver(state, seconds);
  },

  glw_page_ended: function() {
    Module.glwPage.ended();
  },
});
