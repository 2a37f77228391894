/*
 * Tests toolFreeRotate: the user places a two-ended line on the image, and the tool reports the
 * angle that would make it horizontal or vertical. It covers the angle for each rotate mode,
 * coincident ends, the default line set up across the middle, and grabbing an end near a press. It
 * also covers ignored presses outside the image and the immediate angle report on a mode change.
 * activePoint is 0 while no end is being dragged and 1 or 2 for the end that is.
 */
#include <cmath>

#include <QSignalSpy>
#include <gtest/gtest.h>

#include "ui/view/tools/tool_free_rotate.h"

namespace {

// Places the two ends with the mouse: a press away from both handles starts
// a new line with both ends at p2, and dragging moves its first end to p1.
void placeLine(toolFreeRotate& tool, QPoint p1, QPoint p2) {
    tool.mousePressEvent(p2);  // both ends at p2, the first one active
    tool.mouseMoveEvent(p1);
    tool.mouseReleaseEvent(p1);
}

}  // namespace

TEST(FreeRotate, AngleToTheHorizontalOrTheVertical) {
    struct Case { QPoint p1, p2; enumFreeRotateMode mode; float degrees; };
    const Case cases[] = {
        {{100, 200}, {300, 220}, freeRotateHorizontal, 5.71f},
        {{100, 200}, {300, 220}, freeRotateAutomatic, 5.71f},
        {{100, 200}, {300, 220}, freeRotateVertical, -84.29f},
        {{100, 100}, {110, 300}, freeRotateAutomatic, -2.86f},
        {{300, 220}, {100, 200}, freeRotateHorizontal, 5.71f},
        {{100, 300}, {100, 100}, freeRotateHorizontal, -90.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p1.x() << "," << c.p1.y() << " mode " << c.mode);
        toolFreeRotate tool(nullptr);
        tool.setImageDimensions(1000, 1000);
        tool.changedRotateMode(c.mode);
        placeLine(tool, c.p1, c.p2);
        ASSERT_EQ(tool.point1(), c.p1);
        ASSERT_EQ(tool.point2(), c.p2);
        EXPECT_NEAR(tool.get_rotate_angle(), c.degrees, 0.005f);
    }
}

TEST(FreeRotate, CoincidentEndsGiveNoRotation) {
    toolFreeRotate tool(nullptr);
    tool.setImageDimensions(500, 500);
    QSignalSpy angles(&tool, &toolFreeRotate::changingRotateAngle);
    for (const auto mode : {freeRotateAutomatic, freeRotateHorizontal, freeRotateVertical}) {
        tool.changedRotateMode(mode);
        tool.mousePressEvent({50, 60});  // a new line: both ends at the press
        tool.mouseMoveEvent({50, 60});
        // With both ends at one point there is no direction, and every mode gives 0.
        EXPECT_EQ(tool.get_rotate_angle(), 0.0f) << mode;
    }
    // Every angle the tool signals along the way must be a number, never NaN.
    for (const auto& signal : angles) EXPECT_FALSE(std::isnan(signal.at(0).toFloat()));
}

TEST(FreeRotate, SetupPlacesTheLineAcrossTheMiddle) {
    toolFreeRotate tool(nullptr);
    tool.setImageDimensions(801, 601);
    tool.setupTool({}, {}, 1.0f);
    // The default line runs from a quarter to three quarters of the width at half the height,
    // rounded down. For 801 x 601 that gives x 200.25 → 200 and 600.75 → 600, with y 300.5 → 300.
    EXPECT_EQ(tool.point1(), QPoint(200, 300));
    EXPECT_EQ(tool.point2(), QPoint(600, 300));
    EXPECT_EQ(tool.activePoint(), 0);
}

TEST(FreeRotate, PressNearAnEndGrabsIt) {
    toolFreeRotate tool(nullptr);
    tool.setImageDimensions(800, 600);
    tool.setupTool({}, {}, 1.0f);  // (200, 300) to (600, 300)
    tool.mousePressEvent({603, 297});
    // (603,297) is 3 pixels from the end (600,300) on each axis, which is close enough to grab end
    // 2.
    EXPECT_EQ(tool.activePoint(), 2);
    tool.mouseMoveEvent({900, 650});  // clamped to the image
    // A dragged end is clamped to the image, so (900,650) becomes the corner (800,600).
    EXPECT_EQ(tool.point2(), QPoint(800, 600));
    tool.mouseReleaseEvent({900, 650});
    EXPECT_EQ(tool.activePoint(), 0);

    // 4 pixels along one axis is too far to grab, so the press starts a new line with end 1
    // active.
    tool.mousePressEvent({204, 300});  // four pixels away: a new line
    EXPECT_EQ(tool.point1(), QPoint(204, 300));
    EXPECT_EQ(tool.point2(), QPoint(204, 300));
    EXPECT_EQ(tool.activePoint(), 1);
}

TEST(FreeRotate, PressesOutsideTheImageAreIgnored) {
    toolFreeRotate tool(nullptr);
    tool.setImageDimensions(800, 600);
    tool.setupTool({}, {}, 1.0f);
    QSignalSpy updates(&tool, &toolFreeRotate::updateImage);
    tool.mousePressEvent({-1, 300});
    tool.mousePressEvent({400, 601});
    // Both presses lie just outside 800 x 600. They grab nothing, move nothing and emit no
    // updateImage.
    EXPECT_EQ(tool.activePoint(), 0);
    EXPECT_EQ(tool.point1(), QPoint(200, 300));
    EXPECT_EQ(updates.size(), 0);
}

TEST(FreeRotate, ModeChangeReportsTheAngleAtOnce) {
    toolFreeRotate tool(nullptr);
    tool.setImageDimensions(1000, 1000);
    placeLine(tool, {100, 200}, {300, 220});
    QSignalSpy angles(&tool, &toolFreeRotate::changingRotateAngle);
    tool.changedRotateMode(freeRotateVertical);
    // changedRotateMode recomputes and emits the angle once, without any mouse input.
    ASSERT_EQ(angles.size(), 1);
    EXPECT_NEAR(angles.at(0).at(0).toFloat(), -84.29f, 0.005f);
}
