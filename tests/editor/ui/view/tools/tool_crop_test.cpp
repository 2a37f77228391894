/*
 * Drives toolCrop as the glScene's crop tool through the same calls the scene makes for presses,
 * moves and releases. It checks how a selection is spanned, clamped to the image, moved, resized
 * by its edges and corners, and fitted to an aspect ratio or a fixed size. It also checks the
 * cursor shape the tool sets on the scene for each zone. Each test calls activate first: the tool
 * must be reset, given the image size and enabled before any mouse input counts.
 */
#include <QMouseEvent>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "editor/gl/quad_fixture.h"
#include "ui/view/gl_scene.h"
#include "ui/view/tools/tool_crop.h"

namespace {

// The crop tool of an (unshown) scene over an image of the given size, as
// the scene activates it.
class CropTool : public testing::Test {
protected:
    // Resets before setting the default cursor and size, so state from an earlier activation does
    // not leak in. The pointing hand set here is the shape the tests expect wherever no zone is
    // hit.
    void activate(int iw, int ih) {
        crop = scene.getCropTool();
        crop->resetTool();
        crop->setDefaultCursor(QCursor(Qt::PointingHandCursor));
        crop->setImageDimensions(iw, ih);
        crop->setEnable(true);
    }
    // A press both records the click point and picks the zone (new rectangle, move, edge or
    // corner) from where it lands.
    void press(QPoint p) {
        crop->setClickPoint(p);
        crop->setSelectedQuadCursor(p.x(), p.y(), true);
    }
    // The event carries only the held buttons, and the position travels separately in p. With
    // leftHeld false this is a hover, which must not change the selection.
    QPoint move(QPoint p, bool leftHeld = true) {
        QMouseEvent event(QEvent::MouseMove, QPointF(0, 0), QPointF(0, 0), Qt::NoButton,
                          leftHeld ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        crop->mouseSelectQuard(&event, p);
        return p;
    }
    // A release goes through the same call as a press with true; the tests rely on it to end the
    // drag.
    void release(QPoint p) { crop->setSelectedQuadCursor(p.x(), p.y(), true); }
    // As with the mouse: a hover to the press point, press, move, release.
    void drag(QPoint from, QPoint to) {
        move(from, false);
        press(from);
        move(to);
        release(to);
    }
    QRect selection() const {
        const cQuad* q = crop->getSelectedQuad();
        return {q->x(), q->y(), q->width(), q->height()};
    }
    // Passing false asks only for the hover cursor, which the tool sets on the scene, not on a
    // widget of its own.
    Qt::CursorShape cursorAt(QPoint p) {
        crop->setSelectedQuadCursor(p.x(), p.y(), false);
        return scene.cursor().shape();
    }

    glScene scene{nullptr};
    toolCrop* crop = nullptr;
};

}  // namespace

TEST_F(CropTool, DragOutsideTheSelectionSpansANewRectangle) {
    activate(400, 300);
    QSignalSpy changes(crop, &toolCrop::changingQuadArea);
    press({100, 80});
    move({40, 20});
    // The press (100,80) and the move (40,20) give corners whose minimum is (40,20) and whose size
    // is 60 by 60. The selection is normalised whichever way it is drawn.
    EXPECT_EQ(selection(), QRect(40, 20, 60, 60));
    EXPECT_EQ(changes.size(), 1);
}

TEST_F(CropTool, PointsBeyondTheImageAreClampedToItsEdges) {
    activate(400, 300);
    press({300, 100});
    const QPoint p = move({900, -40});
    // move returns the clamped point: x 900 falls to the image width 400 and y -40 rises to 0.
    EXPECT_EQ(p, QPoint(400, 0));
    EXPECT_EQ(selection(), QRect(300, 0, 100, 100));
}

TEST_F(CropTool, MovingTheSelectionStopsAtTheImageEdge) {
    activate(1000, 500);
    drag({700, 100}, {900, 200});
    ASSERT_EQ(selection(), QRect(700, 100, 200, 100));
    // The drag asks for +150 in x, but the right edge can only go from 900 to 1000. The selection
    // moves by 100 and keeps its size; y does not change.
    drag({800, 150}, {950, 150});
    EXPECT_EQ(selection(), QRect(800, 100, 200, 100));
}

TEST_F(CropTool, AspectRatioFitsTheHeight) {
    activate(1000, 800);
    crop->setIsAspectRatio(true);
    crop->setAspectRatio(QSize(3, 2));
    // With 3:2 the width of 300 sets the height to 300 * 2 / 3 = 200, overriding the dragged 120.
    drag({0, 0}, {300, 120});
    EXPECT_EQ(selection().height(), 200);

    crop->resetTool();
    drag({0, 300}, {300, 180});  // drawn upward: the lower edge stays at the press
    EXPECT_EQ(selection(), QRect(0, 100, 300, 200));
}

TEST_F(CropTool, SwappedRatioTurnsTheSelectionAndOthersRefit) {
    activate(1000, 800);
    crop->setIsAspectRatio(true);
    crop->setAspectRatio(QSize(3, 2));
    drag({20, 20}, {320, 140});
    ASSERT_EQ(selection(), QRect(20, 20, 300, 200));
    crop->setAspectRatio(QSize(2, 3));
    // Swapping the ratio's terms swaps width and height, so 300 x 200 becomes 200 x 300. A ratio
    // that is not a swap keeps the width and refits the height: 200 * 3 / 4 = 150.
    EXPECT_EQ(selection(), QRect(20, 20, 200, 300));
    crop->setAspectRatio(QSize(4, 3));
    EXPECT_EQ(selection(), QRect(20, 20, 200, 150));
}

TEST_F(CropTool, AspectWidthZeroLeavesTheSelectionAlone) {
    activate(1000, 800);
    crop->setIsAspectRatio(true);
    crop->setAspectRatio(QSize(0, 2));
    drag({10, 10}, {310, 130});
    // A zero ratio width leaves the drawn 300 x 120 untouched both when dragging and when the
    // ratio changes.
    EXPECT_EQ(selection(), QRect(10, 10, 300, 120));
    crop->setAspectRatio(QSize(0, 5));
    EXPECT_EQ(selection(), QRect(10, 10, 300, 120));
    // the top-left corner grabbed: the top would follow the ratio's height
    drag({10, 10}, {20, 40});
    // The corner drag moves the left edge to 20, so the width is 290, but the top stays at 10 and
    // the height at 120.
    EXPECT_EQ(selection(), QRect(20, 10, 290, 120));
}

TEST_F(CropTool, FixedSizeIsCutBackAtTheImageEdges) {
    activate(1000, 800);
    crop->setCropFixedSize(QSize(800, 600));
    crop->setIsFixedSize(true);
    crop->resetTool();
    press({500, 400});
    move({520, 410});
    // The 800 x 600 rectangle at the press (500,400) is cut to what fits in the 1000 x 800 image:
    // 500 x 400.
    EXPECT_EQ(selection(), QRect(500, 400, 500, 400));
    drag({600, 500}, {300, 300});  // moved to where the whole size fits
    // Moving by (-300,-200) puts the corner at (200,200). There the full 800 x 600 fits (200 + 800
    // = 1000, 200 + 600 = 800), so the cut is undone.
    EXPECT_EQ(selection(), QRect(200, 200, 800, 600));
    drag({300, 300}, {400, 400});
    EXPECT_EQ(selection(), QRect(200, 200, 800, 600));  // moving stops at the edges
}

TEST_F(CropTool, FixedSizeOffersOnlyMoving) {
    activate(1000, 800);
    crop->setCropFixedSize(QSize(300, 200));
    crop->setIsFixedSize(true);
    drag({100, 100}, {120, 120});
    // Without resetTool the fixed-size selection already exists, and the 20-pixel drag from inside
    // it leaves it at (20,20).
    ASSERT_EQ(selection(), QRect(20, 20, 300, 200));
    // With a fixed size the interior still moves the selection, but edges and corners fall back to
    // the default cursor.
    EXPECT_EQ(cursorAt({150, 150}), Qt::SizeAllCursor);
    EXPECT_EQ(cursorAt({20, 100}), Qt::PointingHandCursor);   // on the left edge
    EXPECT_EQ(cursorAt({320, 220}), Qt::PointingHandCursor);  // bottom-right corner
    EXPECT_EQ(cursorAt({600, 600}), Qt::PointingHandCursor);
}

TEST_F(CropTool, CursorsFollowTheEdgesAndCorners) {
    activate(1000, 800);
    drag({100, 100}, {400, 300});
    ASSERT_EQ(selection(), QRect(100, 100, 300, 200));
    struct Case { QPoint p; Qt::CursorShape shape; };
    // The selection spans 100 to 400 by 100 to 300. A zone reaches 6 pixels outside an edge, as at
    // (94,294) and (250,306), but not 7, as at (93,200) shows.
    const Case cases[] = {
        {{105, 95}, Qt::SizeFDiagCursor},   // top left
        {{395, 106}, Qt::SizeBDiagCursor},  // top right
        {{94, 294}, Qt::SizeBDiagCursor},   // bottom left
        {{406, 306}, Qt::SizeFDiagCursor},  // bottom right
        {{100, 200}, Qt::SizeHorCursor},    // on the left edge line
        {{400, 200}, Qt::SizeHorCursor},
        {{250, 100}, Qt::SizeVerCursor},
        {{250, 306}, Qt::SizeVerCursor},
        {{250, 200}, Qt::SizeAllCursor},
        {{93, 200}, Qt::PointingHandCursor},
        {{600, 600}, Qt::PointingHandCursor},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p.x() << "," << c.p.y());
        EXPECT_EQ(cursorAt(c.p), c.shape);
    }
    crop->setIsAspectRatio(true);  // only the corners resize
    // Under an aspect ratio the left edge line gives no cursor, while one pixel inside already
    // means moving.
    EXPECT_EQ(cursorAt({100, 200}), Qt::PointingHandCursor);
    EXPECT_EQ(cursorAt({101, 200}), Qt::SizeAllCursor);
    EXPECT_EQ(cursorAt({105, 95}), Qt::SizeFDiagCursor);
}

TEST_F(CropTool, DraggingEdgesResizesWithinTheImage) {
    activate(1000, 800);
    drag({100, 100}, {400, 300});
    drag({100, 200}, {60, 200});  // left edge
    // Each drag from an edge moves only that edge. From the left: 100 to 60 gives width 340, and
    // the right edge stays at 400.
    EXPECT_EQ(selection(), QRect(60, 100, 340, 200));
    drag({400, 200}, {1200, 200});  // right edge past the image
    // The right edge is clamped to 1000, so the width is 1000 - 60 = 940.
    EXPECT_EQ(selection(), QRect(60, 100, 940, 200));
    drag({500, 300}, {500, 350});  // bottom edge
    EXPECT_EQ(selection(), QRect(60, 100, 940, 250));
    drag({500, 100}, {500, 150});  // top edge
    // Raising the top from 100 to 150 keeps the bottom at 350, so the height drops from 250 to
    // 200.
    EXPECT_EQ(selection(), QRect(60, 150, 940, 200));
}

TEST_F(CropTool, HoverOnlyChangesTheCursor) {
    activate(1000, 800);
    drag({100, 100}, {400, 300});
    press({250, 200});
    move({250, 200}, false);
    move({500, 500}, false);
    EXPECT_EQ(selection(), QRect(100, 100, 300, 200));
    // After the hover ends at (500,500), outside the selection, the scene shows the default cursor
    // from activate.
    EXPECT_EQ(scene.cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(CropTool, DisabledToolIgnoresTheMouse) {
    activate(1000, 800);
    crop->setEnable(false);
    press({100, 80});
    move({40, 20});
    // While disabled, neither press nor move touches the selection, which stays all zero after
    // resetTool.
    EXPECT_EQ(selection(), QRect(0, 0, 0, 0));
}

TEST_F(CropTool, CropAreaIsClampedIntoTheImage) {
    activate(500, 400);
    QSignalSpy updates(crop, &toolCrop::updateImage);
    crop->setCropArea(editor_test::makeQuad(-20, 100, 700, 350));
    // x -20 is raised to 0, and the right edge at 680 is cut to 500, giving width 500. The bottom
    // at 450 is cut to 400, giving height 300.
    EXPECT_EQ(selection(), QRect(0, 100, 500, 300));
    EXPECT_GE(updates.size(), 1);
}
