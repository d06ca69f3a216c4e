#include "program/display/catalogue.h"

#include <string>
#include <vector>

#include "machine/backend.h"
#include "machine/screen.h"
#include "program/cards/greeting_cards.h"
#include "program/control/settings.h"
#include "program/display/drawing_state.h"
#include "program/display/patterns.h"
#include "program/state/shared_state.h"
#include "program/ui/colors.h"
#include "program/ui/menu.h"

namespace glw {

const std::array<const char*, kPatternCount> kPatternNames = {
    "Blew Pie", "Random Spots",   "Dizzy",           "Greeting Cards",   "Potpourri",
    "Tree",     "Meteor Squared", "The Third Shape", "The Timed Tunnel", "Rain on the Window",
    "Symmetry", "Lace",           "Paint Splatter",  "Finger Paint",     "Bubbles",
    "Boxes",    "Filigree",       "Roving Boxes",    "Ledges",           "Sticks"};

namespace {

using StepRoutine = void (*)();
constexpr std::array<StepRoutine, kPatternCount> kStepRoutines = {
    BlewPieStep,  RandomSpotsStep,   DizzyStep,         GreetingCardStep, GreetingCardStep,
    TreeStep,     MeteorSquaredStep, ThirdShapeStep,    TimedTunnelStep,  RainOnTheWindowStep,
    SymmetryStep, LaceStep,          PaintSplatterStep, FingerPaintStep,  BubblesStep,
    BoxesStep,    FiligreeStep,      RovingBoxesStep,   LedgesStep,       SticksStep};

}  // namespace

void PatternStep() {
  int number = g_settings.PatternNumber;
  if (number >= 1 && number <= kPatternCount) kStepRoutines[number - 1]();
  BannerStep();
  if (g_settings.Slowdown > 0) StepDelay();
  platform::TheBackend().PatternStepDone();
}

void PickPattern() {
  SettingsRecord& s = g_settings;
  if (s.PatternNumber < 1) s.PatternNumber = 1;
  std::vector<std::string> items(kPatternNames.begin(), kPatternNames.begin() + 5);
  if (g_shared.ColorDisplay) items.push_back(kPatternNames[5]);
  if (g_shared.VgaGraphics)
    items.insert(items.end(), kPatternNames.begin() + 6, kPatternNames.end());
  const int count = static_cast<int>(items.size());
  while (true) {
    std::string title = "Selected: ";
    if (s.PatternNumber <= count) title += items[static_cast<size_t>(s.PatternNumber - 1)];
    ChooseColors(0, s.MenuForeground, s.MenuBackground);
    int choice = -1;
    ShowMenu(title, items, count, choice);
    platform::ClearScreen();
    if (choice < 0) return;
    // The chosen text names the pattern; every item is a catalogue name.
    for (int number = 1; number <= kPatternCount; ++number) {
      if (items[static_cast<size_t>(choice)] != kPatternNames[number - 1]) continue;
      if (number == 4) {
        s.PatternNumber = 4;
        ChooseGreeting();
      } else if (number == 5) {
        s.PatternNumber = 5;
        s.GreetingIndex = 8;
      } else {
        s.PatternNumber = static_cast<int16_t>(number);
      }
      return;
    }
  }
}

void ResetPatternStates() {
  ResetTextPatterns();
  ResetTree();
  ResetShapeWalkPatterns();
  ResetScatterPatterns();
  ResetSymmetry();
  ResetMirrorWalkPatterns();
  ResetBouncePatterns();
  ResetGreetingCards();
}

}  // namespace glw
