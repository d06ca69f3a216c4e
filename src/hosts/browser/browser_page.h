// The web page as the browser host calls it: the functions of
// page/library_page.js, which hand over to the page's own script
// (page/glimweft-page.js). Sizes and places are in device pixels, times in
// milliseconds of the page's monotonic clock (performance.now(), the clock
// MonotonicMicros reads there).
#pragma once

#include <cstdint>

extern "C" {

// Sleeps up to ms, in the page's event loop, or until the page has new
// input; 1 when input woke it.
int glw_page_wait(double ms);

// Takes the oldest key-down the page holds: its `key` and `code` as UTF-8
// (cut to the buffers) and its modifier bits (browser_keys.h); 0 for none.
int glw_page_next_key(char* key, int key_size, char* code, int code_size, int* modifiers);
// When the page last had input (a key, the pointer moved or pressed, a
// wheel, a touch).
double glw_page_last_input_ms();
// Whether the pointer has moved over the screen since the last call.
int glw_page_pointer_moved();

// The size of the area the screen is shown in; 1 when it changed since the
// last call.
int glw_page_screen_area(int* width, int* height);
// The canvas holds this many lines of 640 pixels (which clears it): the
// picture's own, or more where its rows are repeated to show it at 4:3.
void glw_page_canvas_lines(int lines);
// Where the picture goes in the screen area, and at what size.
void glw_page_place_picture(int x, int y, int width, int height);
// Copies the rectangles (x, y, w, h: four ints each) of the frame (640
// words a line, frame_lines lines, in canvas byte order) into the canvas.
void glw_page_put_parts(const uint32_t* frame, int frame_lines, const int* rects, int count);

// The speaker: a square wave of hz, 0 for silence.
void glw_page_tone(int hz);
// Alt-Enter: the page asks the browser for full screen, or leaves it.
void glw_page_toggle_full_screen();
// The saver: 0 the page is shown, 1 the saver waits for the page to be
// idle, 2 the pattern covers the page.
void glw_page_saver(int state, double timeout_seconds);
// The program is ending.
void glw_page_ended();
}
