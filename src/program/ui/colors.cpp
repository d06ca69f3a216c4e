/*
 * Makes a colour pair current, either the caller's or one picked from menus. Both routes first
 * store the pair in g_colors and then share the code that sets it, which differs between graphics
 * and text screens.
 */
#include "program/ui/colors.h"

#include "machine/screen.h"
#include "program/state/shared_state.h"
#include "program/ui/menu.h"

namespace glw {

const std::array<const char*, 16> kColorNames = {
    "Black", "Blue",   "Green",   "Cyan",   "Red",   "Magenta",   "Brown",    "White",
    "Gray",  "LtBlue", "LtGreen", "LtCyan", "LtRed", "LtMagenta", "LtYellow", "HiWhite"};

ColorState g_colors;

void ChooseColors(int mode, int16_t& foreground, int16_t& background) {
  if (mode == 1) {
    int choice = -1;
    std::vector<std::string> names(kColorNames.begin(), kColorNames.end());
    ShowMenu("CHOOSE A FOREGROUND COLOR", names, 16, choice);
    // A choice still negative after the menu falls back to 7, and to 0 for the background below.
    g_colors.applied_foreground = static_cast<int16_t>(choice < 0 ? 7 : choice);
    if (g_shared.VgaGraphics) {
      g_colors.applied_background = 0;
    } else {
      // A name's index is its attribute number, so cutting the list to eight limits backgrounds to
      // 0 to 7.
      names.resize(8);
      ShowMenu("CHOOSE A BACKGROUND COLOR", names, 8, choice);
      g_colors.applied_background = static_cast<int16_t>(choice < 0 ? 0 : choice);
    }
    // Equal colours would make text invisible, so black on black becomes 7 on 0.
    if (g_colors.applied_foreground == g_colors.applied_background) {
      g_colors.applied_foreground = 7;
      g_colors.applied_background = 0;
    }
    foreground = g_colors.applied_foreground;
    background = g_colors.applied_background;
  } else {
    g_colors.applied_foreground = foreground;
    g_colors.applied_background = background;
  }
  if (g_shared.VgaGraphics) {
    // Patterns such as Symmetry change palette entries, so the palette is reset before the colour
    // is used.
    machine::ResetPalette();
    machine::SetColor(g_colors.applied_foreground);
    if (mode == 4) {
      machine::FillRect(0, 0, g_shared.ScreenWidth, g_shared.PatternHeight,
                        g_colors.applied_background);
    }
  } else {
    machine::SetColor(g_colors.applied_foreground, g_colors.applied_background);
    if (mode == 4) machine::ClearScreen();
  }
}

}  // namespace glw
