#include "hosts/terminal/terminal_colors.h"

namespace glw::hosts::terminal {

ColorDepth DepthForTerminal(int colors, int pairs) {
  if (colors >= 16 && pairs >= 128) return ColorDepth::kSixteen;
  if (colors >= 8 && pairs >= 64) return ColorDepth::kEight;
  return ColorDepth::kNone;
}

int TerminalColor(int pc_color) {
  // The PC counts blue, green, red as bits 0, 1, 2; a terminal red, green, blue.
  static constexpr int kAnsiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kAnsiOfPc[pc_color & 7] + (pc_color & 8);
}

TerminalLook LookOfCell(uint8_t fg, uint8_t bg, ColorDepth depth) {
  TerminalLook look;
  fg &= 15;
  bg &= 7;
  constexpr int kWhiteOnBlack = 7 * 8;
  switch (depth) {
    case ColorDepth::kSixteen:
      look.pair = fg * 8 + bg;
      break;
    case ColorDepth::kEight:
      look.pair = (fg & 7) * 8 + bg;
      look.bold = fg >= 8;
      if (fg == 8 && bg == 0) {
        // Gray on black would need pair 0; dim white is gray to the eye.
        look.pair = kWhiteOnBlack;
        look.bold = false;
        look.dim = true;
      }
      break;
    case ColorDepth::kNone:
      // A lit background with a dark foreground is the PC's inverse video.
      look.bold = fg >= 8;
      look.reverse = bg != 0 && (fg & 7) == 0;
      return look;
  }
  if (look.pair == 0) {
    look.pair = kWhiteOnBlack;
    look.blank = true;
  }
  return look;
}

void PairColors(int pair, ColorDepth depth, int& fg, int& bg) {
  int pc_fg = pair / 8;
  if (depth != ColorDepth::kSixteen) pc_fg &= 7;
  fg = TerminalColor(pc_fg);
  bg = TerminalColor(pair % 8);
}

}  // namespace glw::hosts::terminal
