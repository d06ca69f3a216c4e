// Cutting a frame's changes into parts: every changed box is sent, no pixel
// twice, neighbours joined only while that costs less than a part, and
// never more parts than a display takes in one request.
#include "hosts/picture/frame_parts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "hosts/picture/screen_picture.h"

namespace glw::hosts::picture {
namespace {

struct CellField {
  TileMarks marks{};
  CellBoxes boxes{};
  // A box within one cell, and its tile marked.
  void Mark(PixelRect box) {
    boxes[static_cast<size_t>(box.y / kCellSize * kCellColumns + box.x / kCellSize)] = box;
    marks[static_cast<size_t>(box.y / machine::kTileSize)] |= uint64_t{1}
                                                              << (box.x / machine::kTileSize);
  }
};

bool Inside(const PixelRect& inner, const PixelRect& outer) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
         inner.y + inner.h <= outer.y + outer.h;
}

bool Overlap(const PixelRect& a, const PixelRect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// Every cell's box lies in a part, and no two parts overlap.
void ExpectSoundCut(const CellField& field, const FrameParts& parts) {
  for (const PixelRect& box : field.boxes) {
    if (box.w == 0) continue;
    bool covered = false;
    for (int i = 0; i < parts.count && !covered; ++i) {
      covered = Inside(box, parts.rects[static_cast<size_t>(i)]);
    }
    EXPECT_TRUE(covered) << "box at " << box.x << "," << box.y;
  }
  for (int i = 0; i < parts.count; ++i) {
    for (int j = i + 1; j < parts.count; ++j) {
      EXPECT_FALSE(
          Overlap(parts.rects[static_cast<size_t>(i)], parts.rects[static_cast<size_t>(j)]))
          << "parts " << i << " and " << j;
    }
  }
}

TEST(FramePartsTest, RandomFieldsAreCutSoundlyAtEveryCost) {
  std::mt19937 random(7);
  PartJoiner joiner;
  for (int density : {2, 20, 60, 100}) {
    CellField field;
    for (int row = 0; row < kCellRows; ++row) {
      for (int column = 0; column < kCellColumns; ++column) {
        if (static_cast<int>(random() % 100) >= density) continue;
        const int x0 = static_cast<int>(random() % kCellSize);
        const int y0 = static_cast<int>(random() % kCellSize);
        const int w = 1 + static_cast<int>(random() % static_cast<unsigned>(kCellSize - x0));
        const int h = 1 + static_cast<int>(random() % static_cast<unsigned>(kCellSize - y0));
        field.Mark({column * kCellSize + x0, row * kCellSize + y0, w, h});
      }
    }
    for (int scale : {1, 2, 4}) {
      for (int display_pixels : {kPartAloneCost, kPartInListCost}) {
        SCOPED_TRACE(testing::Message() << "density " << density << " scale " << scale
                                        << " part cost " << display_pixels);
        FrameParts parts;
        int cost = PartCost(scale, display_pixels);
        while (!joiner.Join(field.marks, field.boxes, cost, parts)) cost *= 4;
        ExpectSoundCut(field, parts);
      }
    }
  }
}

// Two dots 47 pixels apart in a row of cells: one part where a part costs
// more than the pixels between them, two where those pixels cost more; a
// line down the screen is one part at any cost.
TEST(FramePartsTest, JoinsWhatIsCheaperJoined) {
  CellField dots;
  dots.Mark({0, 48, 1, 1});
  dots.Mark({47, 55, 1, 1});
  CellField line;
  for (int row = 0; row < kCellRows; ++row) line.Mark({85, row * kCellSize, 1, kCellSize});
  struct Case {
    const CellField* field;
    int cost;
    int parts;
  };
  for (const Case& c :
       {Case{&dots, PartCost(1, kPartAloneCost), 1}, Case{&dots, PartCost(4, kPartAloneCost), 2},
        Case{&line, 1, 1}, Case{&line, PartCost(1, kPartAloneCost), 1}}) {
    PartJoiner joiner;
    FrameParts parts;
    ASSERT_TRUE(joiner.Join(c.field->marks, c.field->boxes, c.cost, parts));
    EXPECT_EQ(parts.count, c.parts) << "cost " << c.cost;
    ExpectSoundCut(*c.field, parts);
  }
}

// A dot in every cell, alternately in its top left and bottom right corner,
// for a host that pays next to nothing for a part (one that fills them): one
// part a dot would be more than a frame holds, so the update joins them, and
// still sends each.
TEST(FramePartsTest, AnUpdateNeverSendsMorePartsThanFit) {
  machine::ResetScreen(25, 3);
  machine::EnterGraphicsScreen();
  ScreenPicture picture;
  picture.Update({});
  const int cost = 1;
  picture.SetPartCost(cost);
  CellField field;
  for (int row = 0; row < kCellRows; ++row) {
    for (int column = 0; column < kCellColumns; ++column) {
      const int corner = (row + column) % 2 == 0 ? 0 : kCellSize - 1;
      const int x = column * kCellSize + corner, y = row * kCellSize + corner;
      machine::PlotPoint(x, y, 14);
      field.Mark({x, y, 1, 1});
    }
  }
  PartJoiner joiner;
  FrameParts unjoined;
  EXPECT_FALSE(joiner.Join(field.marks, field.boxes, cost, unjoined));
  const FrameParts parts = picture.Update({});
  EXPECT_LE(parts.count, kMostFrameParts);
  ExpectSoundCut(field, parts);
}

// A busy frame of small squares (a Symmetry grid: some 1,600 of them) for a
// host that fills parts and pays next to nothing for one: each square is a
// part of its own, of its own pixels alone, none joined with the background
// around it.
TEST(FramePartsTest, SquaresStayApartForAHostThatFillsThem) {
  machine::ResetScreen(25, 3);
  machine::EnterGraphicsScreen();
  ScreenPicture picture;
  picture.Update({});
  picture.SetPartCost(1);
  std::vector<PixelRect> squares;
  for (int row = 0; row < kCellRows; ++row) {
    for (int column = row % 3; column < kCellColumns; column += 3) {
      const PixelRect square{column * kCellSize + 2, row * kCellSize + 3, 2, 2};
      machine::FillRect(square.x, square.y, square.x + 1, square.y + 1, 9);
      squares.push_back(square);
    }
  }
  const FrameParts parts = picture.Update({});
  ASSERT_EQ(parts.count, static_cast<int>(squares.size()));
  for (const PixelRect& square : squares) {
    EXPECT_NE(std::find(parts.rects.begin(), parts.rects.begin() + parts.count, square),
              parts.rects.begin() + parts.count)
        << "square at " << square.x << "," << square.y;
  }
}

}  // namespace
}  // namespace glw::hosts::picture
