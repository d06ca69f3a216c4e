/*
 * Runs one step of the pattern whose number the settings hold. PatternStep looks the number up in
 * a table of step routines, then gives the banner its turn, waits if a slowdown is set, and tells
 * the backend last that the step is done. ResetPatternStates calls the reset routines of the
 * pattern groups one after another.
 */
#include "display/catalogue.h"

#include "cards/greeting_cards.h"
#include "control/settings.h"
#include "display/drawing_state.h"
#include "display/patterns.h"
#include "platform/backend.h"

namespace glw {

const std::array<const char*, kPatternCount> kPatternNames = {
    "Blew Pie", "Random Spots",   "Dizzy",           "Greeting Cards",   "Potpourri",
    "Tree",     "Meteor Squared", "The Third Shape", "The Timed Tunnel", "Rain on the Window",
    "Symmetry", "Lace",           "Paint Splatter",  "Finger Paint",     "Bubbles",
    "Boxes",    "Filigree",       "Roving Boxes",    "Ledges",           "Sticks"};

namespace {

using StepRoutine = void (*)();
// Entry n - 1 belongs to pattern n, in the order of kPatternNames. Patterns 4 and 5 both run
// GreetingCardStep, which is passed nothing to tell them apart.
constexpr std::array<StepRoutine, kPatternCount> kStepRoutines = {
    BlewPieStep,  RandomSpotsStep,   DizzyStep,         GreetingCardStep, GreetingCardStep,
    TreeStep,     MeteorSquaredStep, ThirdShapeStep,    TimedTunnelStep,  RainOnTheWindowStep,
    SymmetryStep, LaceStep,          PaintSplatterStep, FingerPaintStep,  BubblesStep,
    BoxesStep,    FiligreeStep,      RovingBoxesStep,   LedgesStep,       SticksStep};

}  // namespace

void PatternStep() {
  int number = g_settings.PatternNumber;
  // A number out of range draws no pattern, but the rest of the step still runs.
  if (number >= 1 && number <= kPatternCount) kStepRoutines[number - 1]();
  BannerStep();
  if (g_settings.Slowdown > 0) StepDelay();
  platform::TheBackend().PatternStepDone();
}

void PickPattern() {}  // arrives with the menus work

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
