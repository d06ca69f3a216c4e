// The entry form: a framed page of labelled 30-position fields, edited in
// overtype mode. Untyped positions hold FieldFiller; the form draws its own
// blinking "_" cursor (the hardware cursor is hidden) in two 0.2-second
// halves, so a waiting form shows where typing will go. Esc, or Enter on the
// last field, ends it; the values always come back, trimmed and upper case.
#include "program/ui/entry_form.h"

#include <algorithm>

#include "common/numbers.h"
#include "common/text.h"
#include "machine/clock.h"
#include "machine/screen.h"
#include "machine/speaker.h"
#include "program/state/shared_state.h"
#include "program/ui/boxes.h"
#include "program/ui/keys.h"

namespace glw {
namespace {

// A character distinct from the space, so the form can show which positions are untyped; it is
// turned into spaces before the values go back.
constexpr char kFieldFiller = '\xB0';  // code 176
constexpr int kFieldWidth = 30;
constexpr int kFirstColumn = 49;
constexpr int kLastColumn = 78;  // column 79 stands just past the last position
constexpr int kLabelWidth = 45;

void PlayErrorTone() {
  machine::PlayTone(2000, 1);
}

// Works on a copy, so measuring a field does not strip the filler from the value being edited.
std::string WithoutFiller(const std::string& value) {
  std::string copy = value;
  TranslateChars(copy, std::string_view(&kFieldFiller, 1), " ");
  return copy;
}

void WriteAt(int row, int column, std::string_view text) {
  machine::SetCursor(row, column);
  machine::WriteText(text);
}

}  // namespace

void EntryForm(std::string_view title, std::string_view subtitle, int count,
               const std::vector<std::string>& labels, std::vector<std::string>& values) {
  const int rows = g_shared.ScreenRows;
  // The smallest of the four limits also keeps every index inside labels and values. It can be 0
  // or less, in which case the page is drawn but nothing is edited.
  const int n =
      std::min({count, rows - 8, static_cast<int>(labels.size()), static_cast<int>(values.size())});

  machine::ShowCursor(false);
  machine::ClearScreen();
  DrawBox(1, 1, rows - 1, 80, 2);
  WriteAt(2, 3, title.substr(0, 76));
  const size_t m = std::min<size_t>(subtitle.size(), 76);
  // Centres on the 80-column page: 20 characters start at column 31 and end at 50.
  WriteAt(4, RoundHalfEven(41 - static_cast<double>(m) / 2), subtitle.substr(0, m));
  if (n > 1) {
    WriteAt(rows - 3, 10, "Press RETURN to move to the next field.  Press ESC when done.");
  } else if (n == 1) {
    WriteAt(rows - 3, 30, "Press ESC when done.");
  }

  for (int i = 0; i < n; ++i) {
    const std::string& label = labels[static_cast<size_t>(i)];
    size_t w = std::min<size_t>(label.size(), kLabelWidth);
    // Label and dots always make 50 characters, columns 3 to 52. The field starts at 49 and is
    // written afterwards, so it covers the last four dots; the order matters.
    WriteAt(6 + i, 3, label.substr(0, w) + std::string(kLabelWidth - w + 5, '.'));
    std::string& value = values[static_cast<size_t>(i)];
    value = TrimText(value);
    // Padding to 30 gives every column from 49 to 78 a character in the value, which the editing
    // below indexes without checking.
    if (value.size() < kFieldWidth) value.append(kFieldWidth - value.size(), kFieldFiller);
    WriteAt(6 + i, kFirstColumn, value);
  }

  int field = 0;
  int column = kFirstColumn;
  auto value_at = [&](int f) -> std::string& { return values[static_cast<size_t>(f)]; };
  // Filler becomes spaces once a field is left with Tab or Enter.
  auto settle_field = [&] {
    // Characters are replaced one for one, so the value keeps its length and stays indexable.
    value_at(field) = WithoutFiller(value_at(field));
    WriteAt(6 + field, kFirstColumn, value_at(field));
  };

  bool editing = n > 0;
  while (editing) {
    int16_t key = PollKey();
    // Taken before the switch: a case that changes field affects the row only from the next pass.
    const int row = 6 + field;
    switch (key) {
      case key::kEsc:
        editing = false;
        break;
      case key::kLeft:
        if (column > kFirstColumn) {
          --column;
        } else {
          PlayErrorTone();
        }
        break;
      case key::kRight:
        if (column < kLastColumn) {
          ++column;
        } else {
          PlayErrorTone();
        }
        break;
      // Up and Down wrap around and keep the column, and they leave the filler in the field as it
      // is.
      case key::kUp:
        field = field == 0 ? n - 1 : field - 1;
        break;
      case key::kDown:
        field = field == n - 1 ? 0 : field + 1;
        break;
      // Goes just past the last typed character: "ABC" gives p = 3 and column 52. If the cursor is
      // already there, or in the last column, it jumps to the end of the last field instead. A
      // full field would give 79, so the column is capped at 78.
      case key::kEnd: {
        int p = LastNonBlank(WithoutFiller(value_at(field)));
        if (column == kFirstColumn + p || column == kLastColumn) {
          field = n - 1;
          p = LastNonBlank(WithoutFiller(value_at(field)));
        }
        column = std::min(kFirstColumn + p, kLastColumn);
        break;
      }
      // Works in two stages: first to the start of the field, then, if already there, to the first
      // field with the column unchanged.
      case key::kHome:
        if (column != kFirstColumn) {
          column = kFirstColumn;
        } else if (field != 0) {
          field = 0;
        } else {
          PlayErrorTone();
        }
        break;
      case key::kTab:
        settle_field();
        field = field == n - 1 ? 0 : field + 1;
        column = kFirstColumn;
        break;
      case key::kEnter:
        settle_field();
        if (field == n - 1) {
          editing = false;
        } else {
          ++field;
          column = kFirstColumn;
        }
        break;
      // Clears the position to the left without pulling later characters back. From column 79 this
      // clears the last position, index 29.
      case key::kBackspace:
        if (column > kFirstColumn) {
          --column;
          value_at(field)[static_cast<size_t>(column - kFirstColumn)] = kFieldFiller;
          WriteAt(row, column, std::string_view(&kFieldFiller, 1));
        } else {
          PlayErrorTone();
        }
        break;
      // No key is waiting, so one blink is drawn. The character under the cursor is put back from
      // the value, which stays untouched. Column 79 has no position behind it and gets no cursor.
      case 0:
        if (column <= kLastColumn) {
          const char under = value_at(field)[static_cast<size_t>(column - kFirstColumn)];
          WriteAt(row, column, "_");
          machine::TimedWait(0.2f);
          WriteAt(row, column, std::string_view(&under, 1));
          machine::TimedWait(0.2f);
        }
        break;
      default:
        if (key >= 32 && key <= 127) {
          if (column > kLastColumn) {
            PlayErrorTone();
          } else {
            const char typed = static_cast<char>(key);
            WriteAt(row, column, std::string_view(&typed, 1));
            value_at(field)[static_cast<size_t>(column - kFirstColumn)] = typed;
            // Typing in column 78 moves to 79, where further characters only sound the tone until
            // the cursor is moved back.
            ++column;
          }
        } else {
          PlayErrorTone();
        }
        break;
    }
  }

  // Esc and Enter both end here, so Esc keeps the edits too. The filler must become spaces before
  // trimming, or the untyped tail would count as text.
  for (int i = 0; i < n; ++i) value_at(i) = UpperCase(TrimText(WithoutFiller(value_at(i))));
  // Blanks columns 2 to 79 only, which leaves the frame's sides at 1 and 80 standing.
  WriteAt(4, 2, std::string(78, ' '));
  WriteAt(rows - 3, 2, std::string(78, ' '));
  machine::SetCursor(rows, 1);
  machine::ShowCursor(true);
}

// Returns a position counted from 1, or 0 for a blank text: "AB  " gives 2. Only spaces count as
// blank, so callers remove the filler first.
int LastNonBlank(std::string_view text) {
  for (size_t i = text.size(); i > 0; --i) {
    if (text[i - 1] != ' ') return static_cast<int>(i);
  }
  return 0;
}

// Maps by position, the first match in from deciding. With from "abc" and to "xy", a becomes x, b
// becomes y and c stays, having no partner.
void TranslateChars(std::string& text, std::string_view from, std::string_view to) {
  for (char& c : text) {
    size_t q = from.find(c);
    if (q != std::string_view::npos && q < to.size()) c = to[q];
  }
}

}  // namespace glw
