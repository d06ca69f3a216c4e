// How a text cell's PC colours look on a terminal: the colour pair and the
// attributes that stand for its foreground and background. Kept apart from
// ncurses so that it can be tested without a terminal.
#pragma once

#include <cstdint>

namespace glw::hosts::terminal {

// What the terminal can show.
enum class ColorDepth {
  kNone = 0,     // attributes only
  kEight = 8,    // colours 0 to 7; bright foregrounds are bold
  kSixteen = 16  // colours 0 to 15
};

// The colour depth for a terminal's colour and pair counts.
ColorDepth DepthForTerminal(int colors, int pairs);

// The terminal's colour number (ANSI order: black, red, green, yellow, blue,
// magenta, cyan, white, then the bright ones) of a PC colour 0 to 15.
int TerminalColor(int pc_color);

// Pairs are numbered fg x 8 + bg. Pair 0 stays unused: ncurses sends it as
// the terminal's own default colours, which need not be black; black on
// black is shown as a blank on the pair of white on black instead.
struct TerminalLook {
  int pair = 0;  // 0 only without colours
  bool bold = false;
  bool dim = false;
  bool reverse = false;
  bool blank = false;  // show a space whatever the character
};

TerminalLook LookOfCell(uint8_t fg, uint8_t bg, ColorDepth depth);

// The two colours of a pair, as terminal colour numbers.
void PairColors(int pair, ColorDepth depth, int& fg, int& bg);

// How many pairs the depth uses, pair 0 included.
inline int PairCount(ColorDepth depth) {
  return depth == ColorDepth::kSixteen ? 128 : depth == ColorDepth::kEight ? 64 : 0;
}

}  // namespace glw::hosts::terminal
