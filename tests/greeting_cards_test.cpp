// The greeting cards: texts, the no-repeat rule, the card's place and
// frame, erasing, the flight of squares with its ticks and colours, the
// two-second timer and the clock passing midnight, checked cell by cell
// against a model that replays the documented draws.
#include "program/display/greeting_cards.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "cell_model.h"
#include "common/numbers.h"
#include "machine/clock.h"
#include "machine/host.h"
#include "machine/random.h"
#include "machine/screen.h"
#include "program/control/main_sequence.h"
#include "program/control/settings.h"
#include "program/display/catalogue.h"
#include "program/display/drawing_state.h"
#include "program/state/shared_state.h"
#include "test_support.h"

namespace glw {
namespace {

using test::CellModel;
using test::HeadlessTest;

// Indexed by GreetingIndex 0 to 7. The comparison is exact, so the spacing inside the texts
// matters.
const char* const kBannerTexts[] = {
    "H A P P Y   B I R T H D A Y",
    "H A P P Y   A N N I V E R S A R Y",
    "ROSES ARE RED, VIOLETS ARE BLUE, THIS VALENTINE IS FOR YOU",
    "BEST WISHES FOR A HEALTHY, HAPPY, AND PROSPEROUS NEW YEAR",
    "H A P P Y   H A N U K K A H",
    "M E R R Y   C H R I S T M A S",
    "H A P P Y   F A T H E R' S   D A Y",
    "H A P P Y   M O T H E R' S   D A Y",
};
// Positions 0 to 42. Positions 5 and 8 hold the same text, so a rule about positions cannot be
// checked by comparing texts alone.
const char* const kSayingTexts[] = {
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

// Advances the shared generator, so the order of calls in the model is part of what is being
// tested.
double R() {
  return static_cast<double>(machine::NextRandom());
}

int64_t Now() {
  return machine::TheHost().TimeOfDayMicros();
}

// What the model knows of the card between steps.
struct CardModel {
  // While false, the next step moves at once, whatever next_time holds.
  bool started = false;
  // A top of 0 means no card yet, as placed cards start at row 5 or lower. The width is that of
  // the padded text, without the frame.
  int top = 0, left = 0, width = 0;
  // -1 equals no position, so the first pick is accepted whatever it is.
  int last_pick = -1;
  float next_time = 0;
  int foreground = 7;  // the settings' Foreground, the last card's colour
};

std::string ModelText(CardModel& c, int index) {
  // Callers must pass 0 to 8: any index outside 0 to 7 is treated as a saying here, whereas
  // GreetingText returns an empty text for -1 or 9.
  if (index >= 0 && index < 8) return kBannerTexts[index];
  int k = 0;
  // A repeated position costs a further draw, which shifts all the draws that follow it.
  do {
    k = machine::RandomInRange(0, 42);
  } while (k == c.last_pick);
  c.last_pick = k;
  return kSayingTexts[k];
}

void ModelFrame(CellModel& m, int top, int left, int width, bool blank) {
  // The width counts both sides, so width - 2 cells lie between them. Blank mode writes spaces
  // over the same cells, and the frame spans five rows, top to top + 4.
  std::string h = blank ? " " : "\xC4", v = blank ? " " : "\xB3";
  auto row = [&](const char* l, const char* r) {
    std::string line = blank ? " " : l;
    for (int i = 0; i < width - 2; ++i) line += h;
    return line + (blank ? " " : r);
  };
  m.Put(top, left, row("\xDA", "\xBF"));
  for (int r = top + 1; r <= top + 3; ++r) {
    m.Put(r, left, v);
    m.Put(r, left + width - 1, v);
  }
  m.Put(top + 4, left, row("\xC0", "\xD9"));
}

struct MoveResult {
  // One tick for each square, both ends included: dist + 1 for a flight, 0 without one.
  int ticks = 0;
  int dist = -1;  // -1: no flight
};

// One moving step as the screen should show it; takes the draws itself.
MoveResult ModelMove(CellModel& m, CardModel& c, int index, bool color) {
  // The draws must come in the program's order: text, row, column, trail colours, card colour.
  // Swapping two of them would give other values and another picture from the same seed.
  MoveResult result;
  if (c.top > 0) {
    // The old card goes first, in whatever colour is current. The frame is four cells wider than
    // the text: two sides and a gap at each end. The blanks for the text rows come last and so
    // decide where the cursor stands afterwards.
    ModelFrame(m, c.top, c.left, c.width + 4, true);
    for (int i = 0; i < 4; ++i) m.Put(c.top + i + 1, c.left + 2, std::string(c.width, ' '));
  }
  // The padding adds three cells, so a text of 27 characters has a width of 30.
  std::string line = " " + ModelText(c, index) + "  ";
  int width = static_cast<int>(line.size());
  // Halves round to the even number: a width of 15 gives 7.5 and so 8, while 17 gives 8.5 and also
  // 8.
  int half = RoundHalfEven(width / 2.0);
  int old_top = c.top, old_left = c.left;
  // Gives rows 5 to 15, so the card's bottom edge lies at row 19 at the lowest.
  c.top = static_cast<int>(std::floor(R() * 11)) + 5;
  // Gives columns 1 to 75 - width. A width of 30 allows 1 to 45, and the right side of the frame
  // then stands at column 78 at most.
  c.left = static_cast<int>(std::floor(R() * (75 - width))) + 1;
  c.width = width;
  if (old_top > 0) {
    int dr = c.top - old_top, dc = c.left - old_left;
    // Truncated to whole cells: a move of 1 row and 3 columns is sqrt(10) = 3.16, so 3. At 0 the
    // flight is skipped, which also avoids dividing by zero below.
    int dist = static_cast<int>(std::sqrt(dr * dr + dc * dc));
    result.dist = dist;
    if (dist > 0) {
      float step_row = static_cast<float>(dr) / static_cast<float>(dist);
      float step_col = static_cast<float>(dc) / static_cast<float>(dist);
      auto square = [&](int i, int& r, int& col) {
        // The cast truncates towards zero, so upward and downward moves lag alike. The start is
        // the middle of the old card's rows, but the column offset uses half the new text's width.
        r = 3 + old_top + static_cast<int>(i * static_cast<double>(step_row));
        col = half + 1 + old_left + static_cast<int>(i * static_cast<double>(step_col));
      };
      if (!color) m.fg = c.foreground;
      int r = 0, col = 0;
      for (int i = 0; i <= dist; ++i) {
        ++result.ticks;
        // Trail colours run from 8 to 14. The last square takes the previous card's colour without
        // a draw, so a colour flight costs exactly dist draws.
        if (color) m.fg = i == dist ? c.foreground : static_cast<int>(std::floor(R() * 7)) + 8;
        square(i, r, col);
        m.Put(r, col, "\xFE");
      }
      // The trail is removed only after the last square has been shown, and the removal takes no
      // ticks.
      for (int i = 0; i <= dist; ++i) {
        square(i, r, col);
        m.Put(r, col, " ");
      }
    }
  }
  if (color) {
    // Black and dark grey are refused, and each refusal costs another draw. The screen colour is
    // set after the loop, so the trail above still used the old one.
    do {
      c.foreground = RoundHalfEven(R() * 15);
    } while (c.foreground == 0 || c.foreground == 8);
    m.fg = c.foreground;
  } else {
    c.foreground = 7;
  }
  ModelFrame(m, c.top, c.left, width + 4, false);
  // One blank goes above and one below the text; the rest of the inside is not cleared and keeps
  // what was on the screen.
  m.Put(c.top + 1, c.left + 2, " ");
  m.Put(c.top + 2, c.left + 2, line);
  m.Put(c.top + 3, c.left + 2, " ");
  m.SetCursor(c.top + 4, c.left + 2);
  return result;
}

class GreetingCardsTest : public HeadlessTest {
 protected:
  void OnScreen(const char* command_line) {
    // The command line must be set before the display is, and the model copies the screen only
    // after that, so both start from the same cells.
    g_shared.CommandLine = command_line;
    SetUpDisplay();
    model_ = CellModel::OfScreen();
    card_ = CardModel{};
  }
  void WaitSeconds(double seconds) {
    // Rounding keeps a product that falls just short of a whole microsecond from losing one.
    Host().Wait(static_cast<int64_t>(std::llround(seconds * 1e6)));
  }
  // Runs the model and then the real step from the same seed; checks the
  // screen, the draws taken and the ticks of the flight. Returns the model's result.
  MoveResult CheckedStep() {
    MoveResult result;
    float now = machine::ClockSeconds();
    // The same test the program has to make: the first step moves at once, later ones once the
    // deadline has passed.
    bool moves = !card_.started || machine::DeadlinePassed(now, card_.next_time);
    uint32_t seed_before = machine::g_random.RandomSeed;
    if (moves) result = ModelMove(model_, card_, g_settings.GreetingIndex, g_shared.ColorDisplay);
    uint32_t seed_after = machine::g_random.RandomSeed;
    // The model ran first and used up draws, so the seed is put back for the real step. When no
    // move is due the model takes none, and the real step must leave the seed alone too.
    machine::g_random.RandomSeed = seed_before;
    int64_t start = Now();
    GreetingCardStep();
    EXPECT_EQ(machine::g_random.RandomSeed, seed_after);
    EXPECT_TRUE(model_.Matches());
    // The first square waits for the next tick boundary and each later one adds a tick, hence the
    // - 1: six squares end five boundaries after the first. Without a flight no time may pass.
    int64_t expected_end =
        result.ticks == 0
            ? start
            : machine::TickBoundaryMicros(machine::NextTickAfter(start) + result.ticks - 1);
    EXPECT_EQ(Now(), expected_end) << "flight of " << result.ticks << " ticks";
    if (moves) {
      // Read after the real step, so the two seconds count from the end of the flight, not from
      // its start.
      card_.next_time = machine::ClockSeconds() + 2;
      card_.started = true;
      EXPECT_EQ(g_settings.Foreground, card_.foreground);
    }
    return result;
  }
  // The seed whose next draws put a card of this width at this place.
  static uint32_t SeedForPlace(int top, int left, int width) {
    // Tries the 24-bit seeds in order, drawing row then column as a move does. It suits banners
    // only, since a saying would take a draw first. The search changes the global seed, so callers
    // must assign the result.
    for (uint32_t seed = 1; seed < (1u << 24); ++seed) {
      machine::g_random.RandomSeed = seed;
      if (static_cast<int>(std::floor(R() * 11)) + 5 != top) continue;
      if (static_cast<int>(std::floor(R() * (75 - width))) + 1 == left) return seed;
    }
    ADD_FAILURE() << "no seed for " << top << ", " << left;
    return 0;
  }

  CellModel model_;
  CardModel card_;
};

TEST_F(GreetingCardsTest, BannersAndTheEmptyText) {
  for (int i = 0; i < 8; ++i) EXPECT_EQ(GreetingText(i), kBannerTexts[i]) << i;
  uint32_t seed = machine::g_random.RandomSeed;
  // An index outside the table must give an empty text and, as the next check shows, take no draw.
  for (int index : {-1, 9, 100, -32768}) EXPECT_EQ(GreetingText(index), "") << index;
  EXPECT_EQ(machine::g_random.RandomSeed, seed);
}

TEST_F(GreetingCardsTest, SayingsNeverRepeatAPosition) {
  CardModel c;
  machine::g_random.RandomSeed = 0x2468AC;
  std::vector<std::string> want;
  for (int i = 0; i < 1000; ++i) want.push_back(ModelText(c, 8));
  uint32_t seed_after = machine::g_random.RandomSeed;
  machine::g_random.RandomSeed = 0x2468AC;
  std::vector<bool> seen(43, false);
  std::string previous;
  for (int i = 0; i < 1000; ++i) {
    std::string text = GreetingText(8);
    ASSERT_EQ(text, want[static_cast<size_t>(i)]) << i;
    // The text shared by positions 5 and 8 may rightly appear twice running, so it is left out of
    // this check.
    if (text != kSayingTexts[5]) {
      EXPECT_NE(text, previous) << i;
    }
    for (int k = 0; k < 43; ++k) {
      if (text == kSayingTexts[k]) seen[static_cast<size_t>(k)] = true;
    }
    previous = text;
  }
  EXPECT_EQ(machine::g_random.RandomSeed, seed_after);
  for (int k = 0; k < 43; ++k) EXPECT_TRUE(seen[static_cast<size_t>(k)]) << k;
}

TEST_F(GreetingCardsTest, RepeatedDrawIsDrawnAgain) {
  // Find a seed whose first two draws pick the same position: the second
  // call must take a third draw.
  uint32_t seed = 1;
  for (;; ++seed) {
    machine::g_random.RandomSeed = seed;
    int a = machine::RandomInRange(0, 42);
    // The third draw must differ from the first, or the second call would go on to a fourth and
    // the seed comparison would fail.
    if (machine::RandomInRange(0, 42) == a && machine::RandomInRange(0, 42) != a) break;
  }
  machine::g_random.RandomSeed = seed;
  int first = machine::RandomInRange(0, 42);
  machine::RandomInRange(0, 42);
  int third = machine::RandomInRange(0, 42);
  uint32_t after_three = machine::g_random.RandomSeed;
  machine::g_random.RandomSeed = seed;
  EXPECT_EQ(GreetingText(8), kSayingTexts[first]);
  std::string second = GreetingText(8);
  EXPECT_EQ(machine::g_random.RandomSeed, after_three);
  EXPECT_EQ(second, kSayingTexts[third]);
}

struct ReplayCase {
  const char* command_line;
  int greeting_index;
  uint32_t seed;
  int steps;
};

TEST_F(GreetingCardsTest, StepsMatchTheReplayedDraws) {
  // Waits between steps, in seconds: under two seconds, exactly two (not
  // later than the deadline) and a hundredth more, and long pauses.
  const double kWaits[] = {0.5, 1.0, 0.6, 2.0, 0.01, 2.0, 3.0, 1.99, 0.02, 7.5, 0, 2.01};
  const ReplayCase cases[] = {
      {"/MONTYPE=7", 0, 0x13579B, 40},  {"/MONTYPE=7", 5, 0x00BEEF, 40},
      {"/MONTYPE=7", 8, 0xC0FFEE, 120}, {"/MONTYPE=3", 2, 0x13579B, 40},
      {"/MONTYPE=3", 8, 0x31415F, 120}, {"/MONTYPE=1", 8, 0x271828, 60},
  };
  for (const ReplayCase& c : cases) {
    SCOPED_TRACE(std::string(c.command_line) + " greeting " + std::to_string(c.greeting_index) +
                 " seed " + std::to_string(c.seed));
    // Installed afresh for each case, as step 0 expects no earlier card to fly from.
    Install({});
    OnScreen(c.command_line);
    g_settings.GreetingIndex = static_cast<int16_t>(c.greeting_index);
    machine::g_random.RandomSeed = c.seed;
    int flights = 0;
    for (int step = 0; step < c.steps; ++step) {
      MoveResult r = CheckedStep();
      if (step == 0) {
        EXPECT_EQ(r.dist, -1) << "the first card flies from nowhere";
      }
      flights += r.dist > 0;
      // After a mismatch the model and the screen have parted, and further steps would only repeat
      // the failure.
      if (HasFailure()) return;
      // The waits add up until a move: 0.5 and 1.0 leave the card standing, and the 0.6 after them
      // brings the total to 2.1 and lets it move.
      WaitSeconds(kWaits[step % std::size(kWaits)]);
    }
    // Keeps the test from passing on steps that merely stood still.
    EXPECT_GT(flights, c.steps / 4);
  }
}

TEST_F(GreetingCardsTest, FirstStepDrawsTheCardAtOnce) {
  OnScreen("/MONTYPE=7");
  // 45 is the furthest left edge a width of 30 allows; the frame then fills columns 45 to 78,
  // which is the substring of 34 from offset 44.
  machine::g_random.RandomSeed = SeedForPlace(5, 45, 30);
  GreetingCardStep();
  EXPECT_EQ(Host().ElapsedMicros(), 0);
  std::string line = " H A P P Y   B I R T H D A Y  ";
  EXPECT_EQ(RowText(5).substr(44, 34), "\xDA" + std::string(32, '\xC4') + "\xBF");
  EXPECT_EQ(RowText(6).substr(44, 34),
            "\xB3"
            " " +
                std::string(31, ' ') + "\xB3");
  EXPECT_EQ(RowText(7).substr(44, 34), "\xB3 " + line + " \xB3");
  EXPECT_EQ(RowText(9).substr(44, 34), "\xC0" + std::string(32, '\xC4') + "\xD9");
  EXPECT_EQ(RowText(7).substr(78), "  ");
  // Column 47 holds the text's leading blank, which must carry the card's colour although nothing
  // shows there.
  EXPECT_EQ(machine::CellAt(7, 47).fg, g_settings.Foreground);
  EXPECT_EQ(machine::CellAt(5, 45).fg, g_settings.Foreground);
}

TEST_F(GreetingCardsTest, FlightLengthInTicks) {
  struct Case {
    const char* command_line;
    // Distances are cut to whole cells: 3 rows and 4 columns give 5, 1 and 3 give 3, 10 and 44
    // give 45. An unchanged place gives 0 and no flight.
    int from_top, from_left, to_top, to_left, dist;
  } cases[] = {
      {"/MONTYPE=7", 5, 10, 8, 14, 5},  {"/MONTYPE=3", 5, 10, 8, 14, 5},
      {"/MONTYPE=1", 5, 10, 8, 14, 5},  {"/MONTYPE=7", 5, 10, 5, 10, 0},
      {"/MONTYPE=7", 6, 20, 7, 23, 3},  {"/MONTYPE=7", 15, 45, 5, 1, 45},
      {"/MONTYPE=3", 15, 1, 5, 45, 45}, {"/MONTYPE=7", 9, 30, 14, 30, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command_line) + " to " + std::to_string(c.to_top) + "," +
                 std::to_string(c.to_left));
    Install({});
    OnScreen(c.command_line);
    machine::g_random.RandomSeed = SeedForPlace(c.from_top, c.from_left, 30);
    CheckedStep();
    WaitSeconds(2.5);
    // Something else drew in another colour meanwhile: the erasing uses it,
    // the trail does not.
    machine::SetColor(3);
    model_.fg = 3;
    machine::g_random.RandomSeed = SeedForPlace(c.to_top, c.to_left, 30);
    MoveResult r = CheckedStep();
    EXPECT_EQ(r.dist, c.dist);
    EXPECT_EQ(r.ticks, c.dist == 0 ? 0 : c.dist + 1);
    // The trail was removed: the only squares left are none at all.
    for (int row = 1; row <= machine::g_screen.rows; ++row) {
      EXPECT_EQ(RowText(row).find('\xFE'), std::string::npos) << row;
    }
  }
}

TEST_F(GreetingCardsTest, SquaresStandAtTheExactProductOfTheSingleSteps) {
  // From (15, 20) to (5, 12): Dist 12, StepRow the single nearest -10 / 12,
  // -0.833333313..., a little short of -5 / 6. Square 6 thus stands at row
  // 2 + 15 + trunc(-4.99999988) + 1 = 14, column 15 + 20 + trunc(-4.0000001)
  // + 1 = 32; square 7 at row 13, column 32. Rounding 6 x StepRow to a single
  // would give -5 and put square 6 on row 13, leaving row 14 untouched there.
  OnScreen("/MONTYPE=3");
  machine::g_random.RandomSeed = SeedForPlace(15, 20, 30);
  GreetingCardStep();
  WaitSeconds(2.5);
  // The old card begins at row 15 and the new one ends at row 9, so the flight alone can touch
  // these two rows, and each x that is gone marks a square's place.
  for (int row : {13, 14}) {
    machine::SetCursor(row, 1);
    machine::WriteText(std::string(80, 'x'));
  }
  machine::g_random.RandomSeed = SeedForPlace(5, 12, 30);
  GreetingCardStep();
  EXPECT_EQ(RowText(14).substr(30, 4), "x  x");  // columns 31 to 34: squares 6 and 5
  EXPECT_EQ(RowText(14)[31], ' ');
  // Square 7 stands here: row 18 - 5 = 13, column 36 - 4 = 32.
  EXPECT_EQ(RowText(13)[31], ' ');
  EXPECT_EQ(RowText(13)[32], 'x');
}

TEST_F(GreetingCardsTest, SquaresBeyondTheLastColumnGoWhereTheCursorStands) {
  // A short saying low and far right, then the longest one higher up: the
  // first squares of the flight lie beyond column 80 and are written at the
  // cursor instead, below the trail, where their blanks do not reach.
  OnScreen("/MONTYPE=7");
  g_settings.GreetingIndex = 8;
  uint32_t first = 1;
  for (;; ++first) {
    machine::g_random.RandomSeed = first;
    // Position 33 is 12 characters long, so its width is 15 and the column draw is scaled by 75 -
    // 15 = 60.
    if (machine::RandomInRange(0, 42) != 33) continue;
    if (std::floor(R() * 11) + 5 < 13) continue;
    if (std::floor(R() * 60) + 1 >= 55) break;
  }
  machine::g_random.RandomSeed = first;
  CheckedStep();
  ASSERT_GE(card_.left, 55);
  ASSERT_GE(card_.top, 13);
  WaitSeconds(3);
  uint32_t second = 1;
  for (;; ++second) {
    machine::g_random.RandomSeed = second;
    // Position 31 differs from the card now shown, so its first draw is accepted and the row draw
    // follows directly. Its width is 68 and half of that 34, so the flight starts at column 35 +
    // 55 = 90 or beyond.
    if (machine::RandomInRange(0, 42) == 31 && std::floor(R() * 11) + 5 <= 8) break;
  }
  int old_top = card_.top, old_left = card_.left;
  machine::g_random.RandomSeed = second;
  MoveResult r = CheckedStep();
  // The left edge goes from at least 55 to at most 75 - 68 = 7, so the flight covers 48 columns or
  // more.
  EXPECT_GT(r.dist, 40);
  // Squares left over where the cursor stood after the erasing, right of the
  // old card's last erased line.
  int strays = 0;
  // The last erased line covers columns left + 2 to left + 16 of row top + 4, so the cursor is
  // left at left + 17.
  for (int col = old_left + 17; col <= 80; ++col)
    strays += machine::CellAt(old_top + 4, col).ch == 254;
  EXPECT_GT(strays, 0) << old_top << "," << old_left << " to " << card_.top << "," << card_.left
                       << "\n"
                       << ScreenDump();
  EXPECT_EQ(RowText(card_.top + 2).substr(static_cast<size_t>(card_.left + 1), 66),
            " " + std::string(kSayingTexts[31]));
}

TEST_F(GreetingCardsTest, DeadlineJustBeforeMidnightStillPasses) {
  struct Case {
    int64_t start_micros;
    double first_wait, second_wait;
    bool moves_first, moves_second;
  } cases[] = {
      {(23 * 3600 + 59 * 60 + 59) * 1'000'000LL, 0.5, 1.0, false, true},
      {(23 * 3600 + 59 * 60 + 58) * 1'000'000LL + 500'000, 1.0, 1.0, false, true},
      {(23 * 3600 + 59 * 60 + 57) * 1'000'000LL, 2.0, 0.01, false, true},
      {(12 * 3600) * 1'000'000LL, 1.0, 0.5, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start_micros);
    hosts::headless::HeadlessOptions options;
    options.start_time_micros = c.start_micros;
    Install(options);
    OnScreen("/MONTYPE=7");
    machine::g_random.RandomSeed = 0x5A5A5A;
    CheckedStep();
    WaitSeconds(c.first_wait);
    uint32_t seed = machine::g_random.RandomSeed;
    CheckedStep();
    // A move takes draws and a waiting step takes none, so a changed seed is the sign of a move.
    EXPECT_EQ(machine::g_random.RandomSeed != seed, c.moves_first);
    WaitSeconds(c.second_wait);
    seed = machine::g_random.RandomSeed;
    CheckedStep();
    EXPECT_EQ(machine::g_random.RandomSeed != seed, c.moves_second);
  }
}

TEST_F(GreetingCardsTest, EscInTheMenuKeepsTheGreeting) {
  for (int index : {0, 3, 7, 8}) {
    Install(WithKeys("Esc"));
    OnScreen("/MONTYPE=3");
    g_settings.GreetingIndex = static_cast<int16_t>(index);
    ChooseGreeting();
    EXPECT_EQ(g_settings.GreetingIndex, index);
  }
}

TEST_F(GreetingCardsTest, ChoosingTheFourthBannerSetsIndexThreeAndLeavesTheMenuShown) {
  Install(WithKeys("d"));
  OnScreen("/MONTYPE=3");
  // Starts from another index, so that the 3 below can come only from the key.
  g_settings.GreetingIndex = 8;
  ChooseGreeting();
  EXPECT_EQ(g_settings.GreetingIndex, 3);
  EXPECT_NE(RowText(2).find("Choose a Greeting Card Message"), std::string::npos);
  EXPECT_NE(RowText(8).find("D - BEST WISHES FOR A HEALTHY"), std::string::npos) << ScreenDump();
}

TEST_F(GreetingCardsTest, PickingGreetingCardsAsksForTheBanner) {
  Install(WithKeys("d b"));  // "Greeting Cards", then the second banner
  OnScreen("/MONTYPE=3");
  // One call reads both keys: the first picks the pattern, the second answers the greeting menu
  // that follows.
  PickPattern();
  EXPECT_EQ(g_settings.PatternNumber, 4);
  EXPECT_EQ(g_settings.GreetingIndex, 1);
}

TEST_F(GreetingCardsTest, PatternsFourAndFiveDispatchToTheCards) {
  struct Case {
    int pattern, greeting_index;
  } cases[] = {{4, 6}, {5, 8}};
  for (const Case& c : cases) {
    Install({});
    OnScreen("/MONTYPE=7");
    g_drawing.BannerStage = 99;
    g_settings.PatternNumber = static_cast<int16_t>(c.pattern);
    g_settings.GreetingIndex = static_cast<int16_t>(c.greeting_index);
    machine::g_random.RandomSeed = 0x424242;
    // The model runs by hand here because CheckedStep calls the card step directly, while this
    // test has to reach it through PatternStep. The seed is then put back so that both take the
    // same draws.
    ModelMove(model_, card_, c.greeting_index, true);
    machine::g_random.RandomSeed = 0x424242;
    PatternStep();
    EXPECT_TRUE(model_.Matches());
  }
}

}  // namespace
}  // namespace glw
