/*
 * Tests toolNoise's preview square, which starts centred on the image with sides of at most 100
 * and can be dragged while staying inside the image. A release after a press inside the square,
 * with no movement, emits operationPreview and clears the recorded points. A press on the square's
 * edge pixel counts as outside.
 */
#include <QMouseEvent>
#include <QSignalSpy>
#include <QWidget>
#include <gtest/gtest.h>

#include "ui/view/tools/tool_noise.h"

namespace {

class NoiseTool : public testing::Test {
protected:
    QRect square() const {
        const cQuad q = tool.getPreviewArea();
        return {q.x(), q.y(), q.width(), q.height()};
    }
    // The event only marks the left button as held; the tool takes the position from p.
    void moveTo(QPoint p) {
        QMouseEvent event(QEvent::MouseMove, QPointF(0, 0), QPointF(0, 0), Qt::NoButton,
                          Qt::LeftButton, Qt::NoModifier);
        tool.mouseMoveQuard(&event, p);
    }

    QWidget view;
    toolNoise tool{&view};
};

}  // namespace

TEST_F(NoiseTool, SquareStartsCentredAndAtMost100) {
    struct Case { int w, h; QRect expected; };
    const Case cases[] = {
        {4000, 3000, {1950, 1450, 100, 100}},
        {60, 500, {0, 200, 60, 100}},
        {101, 100, {0, 0, 100, 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        tool.setImageDimensions(c.w, c.h);
        EXPECT_EQ(square(), c.expected);
    }
}

TEST_F(NoiseTool, DraggedSquareStaysInsideTheImage) {
    tool.setImageDimensions(400, 300);
    tool.setClickPoint({200, 150});
    ASSERT_TRUE(tool.isInQuad());
    // A press inside the square hides the preview for the duration of the drag.
    EXPECT_FALSE(tool.isPreviewVisible());
    moveTo({400, 150});
    // The square moves by the pointer's change since the last move, not since the press, and is
    // then clamped. +200 would put x at 350, so it stops at 300.
    EXPECT_EQ(square(), QRect(300, 100, 100, 100));
    moveTo({600, 150});  // right edge already at the image's
    EXPECT_EQ(square().x(), 300);
    moveTo({0, -500});
    // The change (-600,-650) pushes both coordinates below zero, so both are clamped to 0.
    EXPECT_EQ(square(), QRect(0, 0, 100, 100));
    moveTo({100, 900});
    // From (0,0) the change (+100,+1400) moves x to 100, and y is clamped to 300 - 100 = 200.
    EXPECT_EQ(square(), QRect(100, 200, 100, 100));
    EXPECT_EQ(view.cursor().shape(), Qt::ClosedHandCursor);
}

TEST_F(NoiseTool, ReleaseAfterAPressInTheSquareAsksForAPreview) {
    tool.setImageDimensions(400, 300);
    QSignalSpy previews(&tool, &toolNoise::operationPreview);
    tool.setClickPoint({200, 150});
    tool.mouseRelease({200, 150});  // without moving
    EXPECT_EQ(previews.size(), 1);
    // After the release the tool no longer holds the click, so a second release has nothing to act
    // on.
    EXPECT_FALSE(tool.isInQuad());
    tool.mouseRelease({200, 150});  // the points were cleared
    EXPECT_EQ(previews.size(), 1);
}

TEST_F(NoiseTool, PressOnTheCornerPixelIsNotInside) {
    tool.setImageDimensions(100, 100);  // the square covers the whole image
    QSignalSpy previews(&tool, &toolNoise::operationPreview);
    tool.setClickPoint({0, 0});
    // The square spans 0 to 100, and pointInQuad excludes its edges, so (0,0) misses it. The
    // preview stays visible and no preview is requested.
    EXPECT_FALSE(tool.isInQuad());
    EXPECT_TRUE(tool.isPreviewVisible());
    tool.mouseRelease({0, 0});
    EXPECT_EQ(previews.size(), 0);
}
