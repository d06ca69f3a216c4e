/*
 * Runs the display one turn at a time and lets the user choose what is drawn. A turn finds its
 * step function in a table through the pattern number in the settings, so a choice made in the
 * menu takes effect on the next turn with nothing else to switch. The two greeting patterns differ
 * only in the greeting index, which their shared step reads. The same table supplies the functions
 * that put the patterns' private state back to its start.
 */
#include "program/display/catalogue.h"

#include <string>
#include <vector>

#include "machine/host.h"
#include "machine/screen.h"
#include "program/display/drawing_state.h"
#include "program/display/greeting_cards.h"
#include "program/display/patterns.h"
#include "program/state/settings_record.h"
#include "program/state/shared_state.h"
#include "program/ui/colors.h"
#include "program/ui/menu.h"

namespace glw {

// Patterns 4 and 5 share the greeting cards' step; the picker sets the card.
const std::array<PatternEntry, kPatternCount> kPatterns = {{
    {"Blew Pie", BlewPieStep, ResetTextPatterns},
    {"Random Spots", RandomSpotsStep, ResetTextPatterns},
    {"Dizzy", DizzyStep, ResetTextPatterns},
    {"Greeting Cards", GreetingCardStep, ResetGreetingCards},
    {"Potpourri", GreetingCardStep, ResetGreetingCards},
    {"Tree", TreeStep, ResetTree},
    {"Meteor Squared", MeteorSquaredStep, ResetShapeWalkPatterns},
    {"The Third Shape", ThirdShapeStep, ResetShapeWalkPatterns},
    {"The Timed Tunnel", TimedTunnelStep, ResetShapeWalkPatterns},
    {"Rain on the Window", RainOnTheWindowStep, ResetScatterPatterns},
    {"Symmetry", SymmetryStep, ResetSymmetry},
    {"Lace", LaceStep, ResetMirrorWalkPatterns},
    {"Paint Splatter", PaintSplatterStep, ResetScatterPatterns},
    {"Finger Paint", FingerPaintStep, ResetMirrorWalkPatterns},
    {"Bubbles", BubblesStep, ResetMirrorWalkPatterns},
    {"Boxes", BoxesStep, ResetScatterPatterns},
    {"Filigree", FiligreeStep, ResetMirrorWalkPatterns},
    {"Roving Boxes", RovingBoxesStep, ResetBouncePatterns},
    {"Ledges", LedgesStep, ResetBouncePatterns},
    {"Sticks", SticksStep, ResetBouncePatterns},
}};

// The table counts from 0, so number 20 runs entry 19. A number outside 1 to 20 draws nothing, yet
// the banner, the delay and the notice to the host still run. The host is told last, once the
// turn's own wait is over.
void PatternStep() {
  int number = g_settings.PatternNumber;
  if (number >= 1 && number <= kPatternCount) kPatterns[static_cast<size_t>(number - 1)].step();
  BannerStep();
  if (g_settings.Slowdown > 0) StepDelay();
  machine::TheHost().PatternStepDone();
}

void PickPattern() {
  SettingsRecord& s = g_settings;
  if (s.PatternNumber < 1) s.PatternNumber = 1;
  std::vector<std::string> items;
  for (int number = 1; number <= kPatternCount; ++number) {
    // The tree needs colour; the patterns after it the graphics screen.
    if ((number == 6 && !g_shared.ColorDisplay) || (number > 6 && !g_shared.VgaGraphics)) continue;
    items.emplace_back(kPatterns[static_cast<size_t>(number - 1)].name);
  }
  const int count = static_cast<int>(items.size());
  while (true) {
    std::string title = "Selected: ";
    if (s.PatternNumber <= count) title += items[static_cast<size_t>(s.PatternNumber - 1)];
    ChooseColors(0, s.MenuForeground, s.MenuBackground);
    int choice = -1;
    ShowMenu(title, items, count, choice);
    machine::ClearScreen();
    if (choice < 0) return;
    // The chosen text names the pattern; every item is a catalogue name.
    for (int number = 1; number <= kPatternCount; ++number) {
      // Patterns left out of the menu shift those after them: with graphics but no colour, choice
      // 5 is pattern 7, not 6. The text is therefore compared, character by character, and as the
      // first match wins, the catalogue names must stay distinct.
      if (items[static_cast<size_t>(choice)] != kPatterns[static_cast<size_t>(number - 1)].name) {
        continue;
      }
      // The user's choice is what the file is to hold from now on.
      g_kept_settings.PatternNumber = 0;
      if (number == 4) {
        s.PatternNumber = 4;
        ChooseGreeting();
      } else if (number == 5) {
        s.PatternNumber = 5;
        // Index 8 makes GreetingText return a random saying; 0 to 7 would select a fixed banner.
        s.GreetingIndex = 8;
      } else {
        s.PatternNumber = static_cast<int16_t>(number);
      }
      return;
    }
  }
}

// Resets shared by several patterns run once for each; they are idempotent.
void ResetPatternStates() {
  for (const PatternEntry& pattern : kPatterns) pattern.reset();
}

}  // namespace glw
