// The blitters' geometry: clipping, the scaled mapping's start, steps and source span, and the
// line clip, including coordinates at the ends of the int range.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

#include "draw2d/blitter.h"

namespace {

void ExpectRect(const PixelRect& r, int left, int top, int right, int bottom) {
  EXPECT_EQ(r.left, left);
  EXPECT_EQ(r.top, top);
  EXPECT_EQ(r.right, right);
  EXPECT_EQ(r.bottom, bottom);
}

constexpr PixelRect kArea = {10, 20, 110, 120};

TEST(PlanGraphBlit, ClipsAndMovesTheSourceWithTheDestination) {
  GraphBlitPlan plan;
  ASSERT_TRUE(PlanGraphBlit(kArea, 5, 15, 40, 50, 30, 20, &plan));  // cut left and top
  ExpectRect(plan.dest, 10, 20, 35, 35);
  ExpectRect(plan.source, 45, 55, 70, 70);
  ASSERT_TRUE(PlanGraphBlit(kArea, 100, 110, 0, 0, 30, 20, &plan));  // cut right and bottom
  ExpectRect(plan.dest, 100, 110, 110, 120);
  ExpectRect(plan.source, 0, 0, 10, 10);
}

TEST(PlanGraphBlit, NothingWhenTheGraphMissesTheArea) {
  GraphBlitPlan plan;
  EXPECT_FALSE(PlanGraphBlit(kArea, -20, 30, 0, 0, 30, 20, &plan));  // ends at the left edge
  EXPECT_FALSE(PlanGraphBlit(kArea, 110, 30, 0, 0, 30, 20, &plan));
  EXPECT_FALSE(PlanGraphBlit(kArea, 30, 30, 0, 0, 0, 20, &plan));
  EXPECT_FALSE(PlanGraphBlit(kArea, INT_MAX - 5, 30, 0, 0, 100, 20, &plan));
  EXPECT_FALSE(PlanGraphBlit({0, 0, 0, 0}, 0, 0, 0, 0, 10, 10, &plan));
  ASSERT_TRUE(PlanGraphBlit(kArea, 5, 30, 0, 0, INT_MAX, 20, &plan));  // 5 + INT_MAX: no overflow
  ExpectRect(plan.dest, 10, 30, 110, 50);
  ExpectRect(plan.source, 5, 0, 105, 20);
}

TEST(PlanExtendBlit, ScalesTheWholeGraphIntoTheRectangle) {
  ExtendBlitPlan plan;
  ASSERT_TRUE(PlanExtendBlit(kArea, 20, 30, 70, 40, 10, 20, &plan));
  ExpectRect(plan.dest, 20, 30, 70, 40);
  ExpectRect(plan.source, 0, 0, 10, 19);  // ten rows show rows 0, 2, .. 18
  EXPECT_EQ(plan.stepX, 5 * 65536);
  EXPECT_EQ(plan.stepY, 32768);
  EXPECT_EQ(plan.coverX, plan.stepX);
  EXPECT_EQ(plan.coverY, plan.stepY);
  EXPECT_EQ(plan.firstColumn, 0);
  EXPECT_FALSE(plan.mirrorX || plan.mirrorY);
}

TEST(PlanExtendBlit, NothingWithoutWidthOrHeight) {
  ExtendBlitPlan plan;
  EXPECT_FALSE(PlanExtendBlit(kArea, 20, 30, 20, 40, 10, 10, &plan));
  EXPECT_FALSE(PlanExtendBlit(kArea, 20, 30, 40, 30, 10, 10, &plan));
  EXPECT_FALSE(PlanExtendBlit(kArea, 20, 30, 40, 40, 0, 10, &plan));
  EXPECT_FALSE(PlanExtendBlit(kArea, 120, 30, 140, 40, 10, 10, &plan));
}

TEST(PlanExtendBlit, ReversedCornersMirror) {
  ExtendBlitPlan plan;
  ASSERT_TRUE(PlanExtendBlit(kArea, 70, 40, 20, 30, 10, 20, &plan));
  ExpectRect(plan.dest, 20, 30, 70, 40);
  EXPECT_TRUE(plan.mirrorX && plan.mirrorY);
  EXPECT_EQ(plan.firstColumn, 9);
  EXPECT_EQ(plan.firstRow, 19);
  ExpectRect(plan.source, 0, 1, 10, 20);  // rows 19, 17, .. 1
}

TEST(PlanExtendBlit, ACutLeftEdgeStartsPartWayThroughASourcePixel) {
  // Two columns over five (step 2.5): destination columns 0-4 show 0, 0, 0, 1, 1.
  const PixelRect area{0, 0, 100, 100};
  ExtendBlitPlan plan;
  ASSERT_TRUE(PlanExtendBlit(area, -1, 0, 4, 1, 2, 1, &plan));  // one column cut
  EXPECT_EQ(plan.stepX, 163840);
  EXPECT_EQ(plan.coverX, 163840 - 65536);
  EXPECT_EQ(plan.firstColumn, 0);
  ExpectRect(plan.source, 0, 0, 2, 1);  // the four columns left read both source columns
  ASSERT_TRUE(PlanExtendBlit(area, -3, 0, 2, 1, 2, 1, &plan));  // three cut
  EXPECT_EQ(plan.coverX, 163840 - 32768);
  EXPECT_EQ(plan.firstColumn, 1);
  ExpectRect(plan.source, 1, 0, 2, 1);
  ASSERT_TRUE(PlanExtendBlit(area, 2, 0, -3, 1, 2, 1, &plan));  // mirrored: the far column first
  EXPECT_EQ(plan.firstColumn, 0);
  ExpectRect(plan.source, 0, 0, 1, 1);
}

TEST(PlanExtendBlit, ACutRightEdgeReadsOnlyWhatIsShown) {
  ExtendBlitPlan plan;
  ASSERT_TRUE(PlanExtendBlit({0, 0, 3, 1}, 0, 0, 5, 1, 2, 1, &plan));  // shows 0, 0, 0
  ExpectRect(plan.source, 0, 0, 1, 1);
  ASSERT_TRUE(PlanExtendBlit({0, 0, 3, 1}, 5, 0, 0, 1, 2, 1, &plan));  // shows 1, 1, 1
  ExpectRect(plan.source, 1, 0, 2, 1);
  EXPECT_EQ(plan.firstColumn, 1);
}

TEST(PlanExtendBlit, CoordinatesAtTheEndsOfTheIntRange) {
  // 2^32 - 1 columns show 3 source columns; the area's ten sit just past the middle, in column 1.
  ExtendBlitPlan plan;
  ASSERT_TRUE(PlanExtendBlit({0, 0, 10, 10}, INT_MIN, INT_MIN, INT_MAX, INT_MAX, 3, 3, &plan));
  ExpectRect(plan.dest, 0, 0, 10, 10);
  ExpectRect(plan.source, 1, 1, 2, 2);
  EXPECT_EQ(plan.stepX, (std::int64_t{0xFFFFFFFF} << 16) / 3);
  ASSERT_TRUE(PlanExtendBlit({0, 0, 10, 10}, INT_MAX, 0, INT_MIN, 10, 3, 1, &plan));
  EXPECT_TRUE(plan.mirrorX);
  ExpectRect(plan.source, 1, 0, 2, 1);
}

TEST(PlanExtendBlit, NeverReadsPastTheGraph) {
  // A step rounded down: column 99999 of 100000 would map to column 99999 of a 99999-wide graph.
  ExtendBlitPlan plan;
  ASSERT_TRUE(PlanExtendBlit({99990, 0, 100000, 1}, 0, 0, 100000, 1, 99999, 1, &plan));
  EXPECT_EQ(plan.source.right, 99999);
  EXPECT_LE(plan.source.left, 99998);
  // A graph far wider than the rectangle: the step would round to 0.
  ASSERT_TRUE(PlanExtendBlit({0, 0, 4, 1}, 0, 0, 2, 1, 1000000, 1, &plan));
  EXPECT_GE(plan.stepX, 1);
  EXPECT_GE(plan.source.left, 0);
  EXPECT_LE(plan.source.right, 1000000);
}

TEST(PlanFillBox, NormalisesCornersAndClips) {
  PixelRect box;
  ASSERT_TRUE(PlanFillBox(kArea, 50, 60, 0, 5, &box));
  ExpectRect(box, 10, 20, 50, 60);
  ASSERT_TRUE(PlanFillBox(kArea, INT_MIN, INT_MAX, INT_MAX, INT_MIN, &box));
  ExpectRect(box, 10, 20, 110, 120);
  EXPECT_FALSE(PlanFillBox(kArea, 50, 60, 50, 70, &box));
  EXPECT_FALSE(PlanFillBox(kArea, 0, 0, 10, 100, &box));
}

TEST(PlanLine, EndPointsAreClippedOntoAndJustOutsideTheArea) {
  const PixelRect area{0, 0, 10, 10};
  LinePlan plan;
  ASSERT_TRUE(PlanLine(area, 5, 5, 20, 5, &plan));
  EXPECT_EQ(plan.x2, 10);  // the end just outside: the last pixel drawn is column 9
  ASSERT_TRUE(PlanLine(area, 20, 5, 5, 5, &plan));
  EXPECT_EQ(plan.x1, 9);
  EXPECT_EQ(plan.x2, 5);
  ASSERT_TRUE(PlanLine(area, 5, -40, 5, 40, &plan));
  EXPECT_EQ(plan.y1, 0);
  EXPECT_EQ(plan.y2, 10);
  ExpectRect(plan.box, 5, 0, 6, 10);
}

TEST(PlanLine, NothingForLinesOfNoLengthOrOutside) {
  const PixelRect area{0, 0, 10, 10};
  LinePlan plan;
  EXPECT_FALSE(PlanLine(area, 5, 5, 5, 5, &plan));
  EXPECT_FALSE(PlanLine(area, -5, -5, 20, 20, &plan));  // trivially rejected
  EXPECT_FALSE(PlanLine(area, 3, 12, 7, 15, &plan));    // below the area
  EXPECT_FALSE(PlanLine({0, 0, 0, 10}, 0, 0, 5, 5, &plan));
}

TEST(PlanLine, CoordinatesAtTheEndsOfTheIntRange) {
  const PixelRect area{0, 0, 10, 10};
  LinePlan plan;
  ASSERT_TRUE(PlanLine(area, INT_MIN, 5, INT_MAX, 5, &plan));
  EXPECT_EQ(plan.x1, 0);
  EXPECT_EQ(plan.x2, 10);
  ASSERT_TRUE(PlanLine(area, 5, INT_MAX, 6, INT_MIN, &plan));  // steep: x barely moves
  EXPECT_GE(plan.x1, 0);
  EXPECT_LE(plan.x1, 9);
  EXPECT_EQ(plan.y1, 9);
  EXPECT_EQ(plan.y2, -1);
}

}  // namespace
