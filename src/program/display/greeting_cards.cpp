// The greeting cards: a framed card with a banner or a saying that stays at
// least two seconds, then is erased and drawn again at a random place, the
// jump shown by a trail of squares flying from the old place to the new one,
// one per clock tick. Every screen action here is safe on its own: a cursor
// position off the screen leaves the cursor where it stands, so a square
// whose column lies beyond the screen is written wherever the cursor is.
#include "program/display/greeting_cards.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "common/numbers.h"
#include "machine/clock.h"
#include "machine/random.h"
#include "machine/screen.h"
#include "program/display/drawing_state.h"
#include "program/state/settings_record.h"
#include "program/state/shared_state.h"
#include "program/ui/boxes.h"
#include "program/ui/menu.h"

namespace glw {
namespace {

constexpr int kBannerCount = 8;
constexpr int kSayingsIndex = 8;
constexpr int kSayingSlots = 44;
constexpr int16_t kLastSaying = 42;

constexpr std::array<const char*, kBannerCount> kBanners = {
    "H A P P Y   B I R T H D A Y",
    "H A P P Y   A N N I V E R S A R Y",
    "ROSES ARE RED, VIOLETS ARE BLUE, THIS VALENTINE IS FOR YOU",
    "BEST WISHES FOR A HEALTHY, HAPPY, AND PROSPEROUS NEW YEAR",
    "H A P P Y   H A N U K K A H",
    "M E R R Y   C H R I S T M A S",
    "H A P P Y   F A T H E R' S   D A Y",
    "H A P P Y   M O T H E R' S   D A Y",
};

constexpr std::array<const char*, kLastSaying + 1> kSayings = {
    "Wear it twice - it dry cleans nice.",
    "If in doubt - throw it out.",
    "You can't SCHEDULE creativity!",
    "Laugh, and the world laughs with you...",
    "Life is a bowl of cherries.",
    "You CAN teach an old dog new tricks!",
    "Ask me about my vow of silence.",
    "A Rose is a Rose is a Rose, I suppose...",
    "You CAN teach an old dog new tricks!",
    "Hotter'n a two-dollar pistol!",
    "Smile! People will wonder what you've been up to.",
    "You can beat your head against a dead horse, but...",
    "It's IN there!",
    "Are you going to be late for your meeting?",
    "When's your Anniversary?",
    "Did you mail it?",
    "Don't forget to vote!",
    "Don't dribk and driive!",
    "Wait a minute... I think my mouse is dirty!",
    "Is it legal for a BUG to get a FIX??",
    "Artistic license",
    "I'm baaack!",
    "The dawn patrol takes no prisoners!",
    "A clean ship is a happy ship, but you can't FIND anything!",
    "Just say NO!",
    "Tarbo Plinthar?",
    "You can't make a wall drink water.",
    "A penny saved is a penny earned.",
    "Even a stopped clock is right, twice a day.",
    "It's not right, but that's the way it is.",
    "When in doubt, RTFM!",
    "Think of all the free things you can buy with the money you save!",
    "If you snooze, you lose!",
    "Grow or die.",
    "Do you have done, everything you SHOULD have done?",
    "This is reality, Zub!",
    "This is reality, Quel!",
    "This is reality, Fip!",
    "This is reality, Morv!",
    "This is reality, Kez!",
    "Do you have a 'terminal room' in your facility?",
    "Everybody's ignorant, only on different subjects.",
    "YYURYYUBOICURYYFOURME",
};

constexpr uint8_t kFlightSquare = 254;

struct GreetingCardsState {
  // GreetingText
  bool TableBuilt = false;
  int16_t LastPick = 0;
  std::array<std::string, kSayingSlots> Sayings;
  // GreetingCardStep
  bool Started = false;
  std::array<std::string, 4> CardLines;
  int16_t LastLine = 0;
  int16_t HalfLines = 0;
  int16_t BoxTop = 0;  // 0: no card is shown
  int16_t BoxLeft = 0;
  int16_t BoxWidth = 0;
  int16_t HalfWidth = 0;
  float NextTime = 0;  // clock seconds after which the card moves
  int16_t OldTop = 0;
  int16_t OldLeft = 0;
  int16_t Dist = 0;
  float StepRow = 0;
  float StepCol = 0;
};

GreetingCardsState cards;

void DrawCard(int style, bool with_text) {
  GreetingCardsState& s = cards;
  DrawBox(s.BoxTop, s.BoxLeft, s.LastLine + 2, s.BoxWidth + 4, style);
  for (int i = 0; i <= s.LastLine; ++i) {
    machine::SetCursor(s.BoxTop + i + 1, s.BoxLeft + 2);
    if (with_text) {
      machine::WriteText(s.CardLines[static_cast<size_t>(i)]);
    } else {
      machine::WriteText(std::string(static_cast<size_t>(s.BoxWidth), ' '));
    }
  }
}

// Where flight square i stands, one row below the message line's centre.
// The steps are kept as singles, but i times a step is taken exactly: a step
// that came out a hair short of dr / Dist can leave a square one cell short.
void SquarePosition(int i, int& row, int& col) {
  GreetingCardsState& s = cards;
  int tr = s.OldTop + static_cast<int>(std::trunc(i * static_cast<double>(s.StepRow)));
  int tc = s.OldLeft + static_cast<int>(std::trunc(i * static_cast<double>(s.StepCol)));
  row = s.HalfLines + tr + 1;
  col = s.HalfWidth + tc + 1;
}

void FlyToNewPlace() {
  GreetingCardsState& s = cards;
  int dr = s.BoxTop - s.OldTop;
  int dc = s.BoxLeft - s.OldLeft;
  s.Dist = static_cast<int16_t>(std::trunc(std::sqrt(static_cast<double>(dr * dr + dc * dc))));
  if (s.Dist == 0) return;
  s.StepRow = static_cast<float>(dr) / static_cast<float>(s.Dist);
  s.StepCol = static_cast<float>(dc) / static_cast<float>(s.Dist);
  if (!g_shared.ColorDisplay) machine::SetColor(g_settings.Foreground);
  int row = 0, col = 0;
  for (int i = 0; i <= s.Dist; ++i) {
    machine::WaitTicks(1);
    if (g_shared.ColorDisplay) {
      if (i == s.Dist) {
        machine::SetColor(g_settings.Foreground);
      } else {
        machine::SetColor(Floor16(static_cast<double>(machine::NextRandom()) * 7) + 8);
      }
    }
    SquarePosition(i, row, col);
    machine::SetCursor(row, col);
    machine::WriteChar(kFlightSquare);
  }
  for (int i = 0; i <= s.Dist; ++i) {
    SquarePosition(i, row, col);
    machine::SetCursor(row, col);
    machine::WriteText(" ");
  }
}

}  // namespace

std::string GreetingText(int index) {
  GreetingCardsState& s = cards;
  if (!s.TableBuilt) {
    for (size_t i = 0; i < kSayings.size(); ++i) s.Sayings[i] = kSayings[i];
    s.TableBuilt = true;
    s.LastPick = -1;
  }
  if (index >= 0 && index < kBannerCount) return kBanners[static_cast<size_t>(index)];
  if (index != kSayingsIndex) return "";  // only a damaged settings file holds one
  int16_t k = 0;
  do {
    k = machine::RandomInRange(0, kLastSaying);
  } while (k == s.LastPick);
  s.LastPick = k;
  return s.Sayings[static_cast<size_t>(k)];
}

void ChooseGreeting() {
  std::vector<std::string> items;
  for (int i = 0; i < kBannerCount; ++i) items.push_back(GreetingText(i));
  int choice = -1;
  ShowMenu("Choose a Greeting Card Message", items, kBannerCount, choice);
  if (choice >= 0 && choice < kBannerCount) g_settings.GreetingIndex = static_cast<int16_t>(choice);
}

void GreetingCardStep() {
  GreetingCardsState& s = cards;
  if (!s.Started) {
    s.Started = true;
    s.CardLines[0] = " ";
    s.CardLines[2] = " ";
    s.LastLine = 3;
    s.HalfLines = 2;
    s.BoxTop = 0;
    s.BoxLeft = 0;
    s.NextTime = machine::ClockSeconds() - 1;  // the first card is drawn at once
  }
  // A deadline set just before midnight lies beyond every reading after it.
  if (!machine::DeadlinePassed(machine::ClockSeconds(), s.NextTime)) return;
  if (s.BoxTop > 0) DrawCard(0, false);
  s.CardLines[1] = " " + GreetingText(g_settings.GreetingIndex) + "  ";
  s.BoxWidth = static_cast<int16_t>(s.CardLines[1].size());
  s.HalfWidth = RoundHalfEven(s.BoxWidth / 2.0);
  s.OldTop = s.BoxTop;
  s.OldLeft = s.BoxLeft;
  s.BoxTop = Floor16(static_cast<double>(machine::NextRandom()) * (16 - s.LastLine - 2)) + 5;
  s.BoxLeft = Floor16(static_cast<double>(machine::NextRandom()) * (80 - s.BoxWidth - 5)) + 1;
  if (s.OldTop > 0) FlyToNewPlace();
  PickDrawColor();
  DrawCard(1, true);
  s.NextTime = machine::ClockSeconds() + 2;
}

void ResetGreetingCards() {
  cards = {};
}

}  // namespace glw
