// Cutting a frame's changes into parts: every changed box is sent, no pixel
// twice, neighbours joined only while that costs less than a part, and
// never more parts than a display takes in one request.
#include "hosts/picture/frame_parts.h"

#include <gtest/gtest.h>

#include <random>

#include "hosts/picture/screen_picture.h"

namespace glw::platform::picture {
namespace {

struct TileField {
  TileMarks marks{};
  TileBoxes boxes{};
  void Mark(int row, int column, PixelRect box) {
    marks[static_cast<size_t>(row)] |= uint64_t{1} << column;
    boxes[static_cast<size_t>(row * kTileColumns + column)] = box;
  }
};

bool Inside(const PixelRect& inner, const PixelRect& outer) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
         inner.y + inner.h <= outer.y + outer.h;
}

bool Overlap(const PixelRect& a, const PixelRect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// Every marked tile's box lies in a part, and no two parts overlap.
void ExpectSoundCut(const TileField& field, const FrameParts& parts) {
  for (int row = 0; row < kTileRows; ++row) {
    for (int column = 0; column < kTileColumns; ++column) {
      if ((field.marks[static_cast<size_t>(row)] >> column & 1) == 0) continue;
      const PixelRect& box = field.boxes[static_cast<size_t>(row * kTileColumns + column)];
      bool covered = false;
      for (int i = 0; i < parts.count && !covered; ++i) {
        covered = Inside(box, parts.rects[static_cast<size_t>(i)]);
      }
      EXPECT_TRUE(covered) << "tile " << row << "," << column;
    }
  }
  for (int i = 0; i < parts.count; ++i) {
    for (int j = i + 1; j < parts.count; ++j) {
      EXPECT_FALSE(
          Overlap(parts.rects[static_cast<size_t>(i)], parts.rects[static_cast<size_t>(j)]))
          << "parts " << i << " and " << j;
    }
  }
}

TEST(FramePartsTest, RandomFieldsAreCutSoundlyAtEveryScale) {
  std::mt19937 random(7);
  PartJoiner joiner;
  for (int density : {2, 20, 60, 100}) {
    TileField field;
    for (int row = 0; row < kTileRows; ++row) {
      for (int column = 0; column < kTileColumns; ++column) {
        if (static_cast<int>(random() % 100) >= density) continue;
        const int x0 = static_cast<int>(random() % kTileSize);
        const int y0 = static_cast<int>(random() % kTileSize);
        const int w = 1 + static_cast<int>(random() % static_cast<unsigned>(kTileSize - x0));
        const int h = 1 + static_cast<int>(random() % static_cast<unsigned>(kTileSize - y0));
        field.Mark(row, column, {column * kTileSize + x0, row * kTileSize + y0, w, h});
      }
    }
    for (int scale : {1, 2, 4}) {
      SCOPED_TRACE(testing::Message() << "density " << density << " scale " << scale);
      FrameParts parts;
      int cost = PartCost(scale, kPartAloneCost);
      while (!joiner.Join(field.marks, field.boxes, cost, parts)) cost *= 4;
      ExpectSoundCut(field, parts);
    }
  }
}

// Two dots two tiles apart: one part where a part costs more than the
// pixels between them, two where the picture is scaled up and those pixels
// cost more; a line down the screen is one part at any scale.
TEST(FramePartsTest, JoinsWhatIsCheaperJoined) {
  TileField dots;
  dots.Mark(3, 0, {0, 48, 1, 1});
  dots.Mark(3, 2, {47, 63, 1, 1});
  TileField line;
  for (int row = 0; row < kTileRows; ++row) line.Mark(row, 5, {85, row * kTileSize, 1, kTileSize});
  struct Case {
    const TileField* field;
    int scale;
    int parts;
  };
  for (const Case& c : {Case{&dots, 1, 1}, Case{&dots, 2, 2}, Case{&dots, 4, 2}, Case{&line, 1, 1},
                        Case{&line, 4, 1}}) {
    PartJoiner joiner;
    FrameParts parts;
    ASSERT_TRUE(
        joiner.Join(c.field->marks, c.field->boxes, PartCost(c.scale, kPartAloneCost), parts));
    EXPECT_EQ(parts.count, c.parts) << "scale " << c.scale;
    ExpectSoundCut(*c.field, parts);
  }
}

// A dot in every tile, alternately in its top left and bottom right corner,
// for a host that shows the picture four times its size and pays little for
// a part: one part a dot would be more than a frame holds, so the update
// joins them, and still sends each.
TEST(FramePartsTest, AnUpdateNeverSendsMorePartsThanFit) {
  ResetScreen(25, 3);
  EnterGraphicsScreen();
  ScreenPicture picture;
  picture.Update({});
  const int cost = PartCost(4, kPartInListCost);
  picture.SetPartCost(cost);
  TileField field;
  for (int row = 0; row < kTileRows; ++row) {
    for (int column = 0; column < kTileColumns; ++column) {
      const int corner = (row + column) % 2 == 0 ? 0 : kTileSize - 1;
      const int x = column * kTileSize + corner, y = row * kTileSize + corner;
      PlotPoint(x, y, 14);
      field.Mark(row, column, {x, y, 1, 1});
    }
  }
  PartJoiner joiner;
  FrameParts unjoined;
  EXPECT_FALSE(joiner.Join(field.marks, field.boxes, cost, unjoined));
  const FrameParts parts = picture.Update({});
  EXPECT_LE(parts.count, kMostFrameParts);
  ExpectSoundCut(field, parts);
}

}  // namespace
}  // namespace glw::platform::picture
