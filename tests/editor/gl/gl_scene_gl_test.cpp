/*
 * Drives a glScene inside the fixture's host widget with images built from codedPixel, so the
 * expected colour of image pixel (x, y) is codedPixel(x, y), then grabs the rendered frame and
 * checks where each pixel landed. The ImageView helpers send mouse events straight to the scene,
 * so press, move and release reach its tool handling in the order a real drag would. The tests
 * cover centring, scroll-bar ranges and their one-pixel margin, and zoom keeping the centre. They
 * also cover hand drags and the temporary hand, pointer hit testing, click coordinates, tool
 * cursors, crop shading, and the noise tool's square and preview.
 */
#include <cmath>

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QMouseEvent>
#include <QSignalSpy>

#include "editor/gl/view_fixture.h"
#include "editor/gl/quad_fixture.h"
#include "ui/view/tools/tool_crop.h"
#include "ui/view/tools/tool_noise.h"

using namespace editor_test;

namespace {

class ImageView : public ViewFixture {
protected:
    // Every pixel of the view shows image pixel ((X - ax) / s, (Y - ay) / s)
    // where that lies in the image, and the background elsewhere.
    void expectPlaced(const QImage& shot, int iw, int ih, int s, int ax, int ay) {
        // Counts every mismatch but reports only the first five, since ++wrong runs only after a
        // mismatch; the final EXPECT_EQ still fails on any count.
        int wrong = 0;
        for (int Y = 0; Y < shot.height(); ++Y) {
            for (int X = 0; X < shot.width(); ++X) {
                const int dx = X - ax, dy = Y - ay;
                const bool inside = dx >= 0 && dy >= 0 && dx < iw * s && dy < ih * s;
                // dx / s truncates, so each image pixel covers an s-by-s block; with s = 2 and ax
                // = 100, view column 103 gives dx = 3 and image column 1.
                const rgb want = inside ? codedPixel(dx / s, dy / s) : rgb{0, 0, 0};
                if (at(shot, X, Y) != want && ++wrong <= 5)
                    ADD_FAILURE() << "view pixel " << X << "," << Y << " is wrong";
            }
        }
        EXPECT_EQ(wrong, 0);
    }
    // The button is both the cause and the held state, and with a different type the same helper
    // sends a double click; sendEvent delivers the event synchronously, and the returned global
    // point is what signals carrying the press position should report.
    QPoint pressAt(QPoint pos, Qt::MouseButton button, QEvent::Type type = QEvent::MouseButtonPress) {
        QMouseEvent event(type, pos, scene->mapToGlobal(pos), button, button, Qt::NoModifier);
        QApplication::sendEvent(scene, &event);
        return scene->mapToGlobal(pos);
    }
    // Move events carry no causing button; buttons gives those held, which is what drag handling
    // must see.
    void moveTo(QPoint pos, Qt::MouseButtons buttons) {
        QMouseEvent event(QEvent::MouseMove, pos, scene->mapToGlobal(pos), Qt::NoButton, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(scene, &event);
    }
    // After a release no button is held, hence Qt::NoButton for the state.
    void releaseAt(QPoint pos, Qt::MouseButton button) {
        QMouseEvent event(QEvent::MouseButtonRelease, pos, scene->mapToGlobal(pos), button,
                          Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(scene, &event);
    }
};

}  // namespace

TEST_F(ImageView, CentredImageShowsItsPixelsAtScaleOneAndTwo) {
    const auto image = makeDisplayImage(300, 100, codedPixel);
    show({400, 300});
    open(*image, 1.0f);
    // A 300 by 100 image centred in a 400 by 300 view gives ax = (400 - 300) / 2 = 50 and ay =
    // (300 - 100) / 2 = 100.
    expectPlaced(grab(), 300, 100, 1, 50, 100);
    EXPECT_FALSE(scene->horizontalScrollBarVisible());
    // With the bar hidden its value reads -1.
    EXPECT_EQ(scene->horizontalValue(), -1);

    host->resize(800, 400);
    open(*image, 2.0f);
    // At scale 2 the image covers 600 by 200 of the 800 by 400 view, so both offsets are 100.
    expectPlaced(grab(), 300, 100, 2, 100, 100);
}

TEST_F(ImageView, WideImageGetsAHorizontalBarAndScrolls) {
    const auto image = makeDisplayImage(1000, 400, codedPixel);
    show({600, 500});
    open(*image, 1.0f);
    ASSERT_TRUE(scene->horizontalScrollBarVisible());
    EXPECT_FALSE(scene->verticalScrollBarVisible());
    // A 15-pixel horizontal bar leaves the view 485 tall; the range is 1000 - 600 + 2 = 402, the
    // extra two being the one-pixel margin kept on each side.
    EXPECT_EQ(scene->horizontalScrollBar()->maximum(), 402);
    EXPECT_EQ(scene->horizontalScrollBar()->pageStep(), 600);
    EXPECT_EQ(scene->size(), QSize(600, 485));
    EXPECT_EQ(scene->horizontalScrollBar()->geometry(), QRect(0, 485, 600, 15));

    EXPECT_EQ(scene->horizontalValue(), 0);
    // ay = (485 - 400) / 2 rounds 42.5 to 43; at value 0 the margin puts ax at 1, and in general
    // ax = 1 - value.
    expectPlaced(grab(), 1000, 400, 1, 1, 43);  // left edge at x = 1
    scene->horizontalScrollBar()->setValue(402);
    expectPlaced(grab(), 1000, 400, 1, -401, 43);  // right edge at x = 599
}

TEST_F(ImageView, BothBarsScrollToBothEnds) {
    const auto image = makeDisplayImage(1000, 800, codedPixel);
    show({600, 500});
    open(*image, 1.0f);
    // Both bars take 15 pixels, leaving 585 by 485, so the maxima are 1000 - 585 + 2 = 417 and 800
    // - 485 + 2 = 317.
    ASSERT_EQ(scene->size(), QSize(585, 485));
    EXPECT_EQ(scene->horizontalScrollBar()->maximum(), 417);
    EXPECT_EQ(scene->verticalScrollBar()->maximum(), 317);
    EXPECT_EQ(scene->verticalScrollBar()->geometry(), QRect(585, 0, 15, 485));
    struct Case { int h, v, ax, ay; };
    // Each case pairs two bar values with the image origin they should produce in the view.
    const Case cases[] = {{0, 0, 1, 0}, {417, 317, -415, -316}, {100, 50, -99, -50}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.h << "," << c.v);
        scene->horizontalScrollBar()->setValue(c.h);
        scene->verticalScrollBar()->setValue(c.v);
        expectPlaced(grab(), 1000, 800, 1, c.ax, c.ay);
        // the mouse mapping agrees with the picture to within the one-pixel
        // margin that a scrolled image keeps at its edges and the truncation
        // of the half pixel that an odd difference of sizes leaves
        const QPoint p(300, 200);
        // getPixelCoord maps a view point to image coordinates, which should be the point less the
        // image origin.
        const QPoint mapped = scene->getPixelCoord(p);
        EXPECT_NEAR(mapped.x(), p.x() - c.ax, 2);
        EXPECT_NEAR(mapped.y(), p.y() - c.ay, 2);
    }
}

TEST_F(ImageView, ZoomKeepsTheCentreOrCentresANewlyWideImage) {
    const auto wide = makeDisplayImage(1000, 400, codedPixel);
    show({600, 500});
    open(*wide, 1.0f);
    scene->horizontalScrollBar()->setValue(100);
    scene->setScale(2.0f);
    ASSERT_EQ(scene->width(), 585);
    // Scaling keeps the view's centre on the same image point: (100 + 292.5) * 2 - 292.5 = 492.5,
    // truncated to 492; at scale 2 the image is 800 tall, which brings the vertical bar and
    // narrows the view to 585.
    EXPECT_EQ(scene->horizontalValue(), int((100 + 585 * 0.5f) * 2 - 585 * 0.5f));
    // The vertical bar, new at this scale, starts centred.
    EXPECT_EQ(scene->verticalValue(), scene->verticalScrollBar()->maximum() / 2);

    const auto narrow = makeDisplayImage(500, 400, codedPixel);
    open(*narrow, 1.0f);
    // 500 by 400 fits inside the 600 by 500 view, so there is no bar at scale 1.
    EXPECT_FALSE(scene->horizontalScrollBarVisible());
    scene->setScale(2.0f);
    EXPECT_EQ(scene->horizontalScrollBar()->maximum(), 417);
    // At scale 2 the image becomes 1000 by 800, giving the same ranges as before, and the newly
    // shown bar is centred at 417 / 2 = 208.
    EXPECT_EQ(scene->horizontalValue(), 208);
}

TEST_F(ImageView, FullScreenBarsUseTheViewsOwnSize) {
    const auto image = makeDisplayImage(1000, 600, codedPixel);
    show({600, 500});
    scene->setFullScreenFlag(true);
    scene->setVisibleScrollBars(false);
    open(*image, 1.0f);
    // In full screen with the bars hidden the view keeps the whole 600 by 500, so the ranges are
    // 1000 - 600 + 2 and 600 - 500 + 2.
    EXPECT_EQ(scene->size(), QSize(600, 500));
    EXPECT_EQ(scene->horizontalScrollBar()->maximum(), 402);
    EXPECT_EQ(scene->verticalScrollBar()->maximum(), 102);
    EXPECT_FALSE(scene->horizontalScrollBarVisible());
    EXPECT_FALSE(scene->verticalScrollBarVisible());

    scene->setFullScreenFlag(false);
    scene->setVisibleScrollBars(true);
    // Shown again, the vertical bar takes 15 pixels and the range grows to 1000 - 585 + 2.
    EXPECT_EQ(scene->horizontalScrollBar()->maximum(), 417);
    EXPECT_TRUE(scene->horizontalScrollBarVisible());
    EXPECT_TRUE(scene->verticalScrollBarVisible());
}

TEST_F(ImageView, HandToolDragsAndRightButtonOnlyReports) {
    const auto image = makeDisplayImage(1000, 800, codedPixel);
    show({600, 500});
    open(*image, 1.0f);
    scene->setTool(toolHand);
    QSignalSpy right(scene, &glScene::mouseRightButtonClick);
    // With the hand tool a right press only emits the click with its global position; the right
    // drag that follows scrolls nothing.
    const QPoint global = pressAt({300, 200}, Qt::RightButton);
    ASSERT_EQ(right.size(), 1);
    EXPECT_EQ(right.at(0).at(0).toPoint(), global);
    moveTo({250, 150}, Qt::RightButton);
    EXPECT_EQ(scene->horizontalValue(), 0);
    releaseAt({250, 150}, Qt::RightButton);

    pressAt({300, 200}, Qt::LeftButton);
    EXPECT_EQ(scene->cursor().shape(), Qt::ClosedHandCursor);
    moveTo({250, 170}, Qt::LeftButton);
    // Dragging 50 left and 30 up scrolls the other way by the same amounts.
    EXPECT_EQ(scene->horizontalValue(), 50);
    EXPECT_EQ(scene->verticalValue(), 30);
    moveTo({-1000, -1000}, Qt::LeftButton);  // clamped to the bars' maxima
    EXPECT_EQ(scene->horizontalValue(), 417);
    EXPECT_EQ(scene->verticalValue(), 317);
    releaseAt({-1000, -1000}, Qt::LeftButton);
    // Release returns the cursor to the open hand.
    EXPECT_EQ(scene->cursor().shape(), Qt::OpenHandCursor);
}

// A drag goes on as it began across the hand held on the space bar: let go
// of the bar before the button, the drag scrolls to its end and the crop
// rectangle stays; the bar pressed in the middle of a crop drag, the drag
// scrolls from there on, without a jump, and the rectangle stays as drawn.
TEST_F(ImageView, ADragGoesOnAsItBeganAcrossTheTemporaryHand) {
    const auto image = makeDisplayImage(1000, 800, codedPixel);
    show({600, 500});
    open(*image, 1.0f);
    scene->setTool(toolCropRectangle);
    toolCrop* crop = scene->getCropTool();
    crop->setCropArea(makeQuad(100, 100, 300, 200));
    const cQuad drawn = *crop->getSelectedQuad();
    const QPoint origin(scene->horizontalValue(), scene->verticalValue());
    // Scrolling is measured from the values at the start, so the checks do not depend on where
    // opening left the bars.
    const auto scrolled = [&] { return QPoint(scene->horizontalValue(), scene->verticalValue()) - origin; };

    scene->setTemporaryTool(toolHand);
    pressAt({300, 200}, Qt::LeftButton);
    moveTo({250, 170}, Qt::LeftButton);
    EXPECT_EQ(scrolled(), QPoint(50, 30));
    // The tool returns mid-drag, yet the next move still scrolls: a further 50 to the left makes
    // 100 in all.
    scene->restoreTool();
    moveTo({200, 170}, Qt::LeftButton);
    EXPECT_EQ(scrolled(), QPoint(100, 30)) << "the drag scrolls to its end";
    EXPECT_EQ(*crop->getSelectedQuad(), drawn);
    // Waiting lets the scrolled frame be shown first, so the spy below can only see the repaint
    // caused by the release.
    QTest::qWait(50);  // the scrolled picture shown
    QSignalSpy painted(scene, &QOpenGLWidget::frameSwapped);
    releaseAt({200, 170}, Qt::LeftButton);
    EXPECT_EQ(scene->currentTool(), toolCropRectangle);
    EXPECT_EQ(*crop->getSelectedQuad(), drawn);
    EXPECT_TRUE(painted.wait(1000)) << "the rectangle is drawn again";

    // Inside the rectangle: a crop drag moves it by 20 pixels, then the bar.
    pressAt({250, 170}, Qt::LeftButton);
    // The press landed inside the selection, so the crop drag moves the selection rather than
    // drawing a new one.
    moveTo({270, 170}, Qt::LeftButton);
    const cQuad moved = *crop->getSelectedQuad();
    EXPECT_EQ(moved.x(), drawn.x() + 20);
    scene->setTemporaryTool(toolHand);
    // The hand taken over mid-drag scrolls by the 30 and 20 moved since the last crop position,
    // not since the press, giving 100 + 30 and 30 + 20.
    moveTo({240, 150}, Qt::LeftButton);
    EXPECT_EQ(scrolled(), QPoint(130, 50)) << "from where the hand came";
    EXPECT_EQ(*crop->getSelectedQuad(), moved);
    releaseAt({240, 150}, Qt::LeftButton);
    scene->restoreTool();
    EXPECT_EQ(scene->currentTool(), toolCropRectangle);
    EXPECT_EQ(*crop->getSelectedQuad(), moved);
}

// The view is under the pointer only where a press there would reach it:
// over it, with no window in front of it and no modal window blocking it.
TEST_F(ImageView, IsUnderThePointerOnlyWhereAPressReachesIt) {
    const auto image = makeDisplayImage(300, 100, codedPixel);
    show({400, 300});
    open(*image, 1.0f);
    // Moves the pointer and waits until Qt reports it there, returning false if it never arrives.
    const auto pointAt = [](QPoint global) {
        QCursor::setPos(global);
        return QTest::qWaitFor([global] { return QCursor::pos() == global; });
    };
    const QPoint middle = scene->mapToGlobal(scene->rect().center());
    ASSERT_TRUE(pointAt(middle));
    EXPECT_TRUE(scene->underPointer());
    // This point lies 50 pixels beyond the host's right edge.
    ASSERT_TRUE(pointAt(host->mapToGlobal(QPoint(host->width() + 50, 10))));
    EXPECT_FALSE(scene->underPointer()) << "beside the view";
    ASSERT_TRUE(pointAt(middle));

    QWidget front;
    // A 40 by 40 window over the middle of the view takes the pointer.
    front.setGeometry(QRect(middle - QPoint(20, 20), QSize(40, 40)));
    front.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&front));
    EXPECT_FALSE(scene->underPointer()) << "a window in front";
    front.hide();
    // Hiding the window may take effect later, hence the wait.
    EXPECT_TRUE(QTest::qWaitFor([this] { return scene->underPointer(); }));

    QDialog question(host.get());
    // The dialog sits to the right of the host, away from the pointer, but open() makes it modal
    // to the host, which blocks the view.
    question.setGeometry(QRect(host->mapToGlobal(QPoint(host->width() + 20, 0)), QSize(100, 60)));
    question.open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&question));
    EXPECT_FALSE(scene->underPointer()) << "a modal window elsewhere";
    question.close();
    EXPECT_TRUE(scene->underPointer());
}

TEST_F(ImageView, PipettesReportImagePixelsEvenOutsideTheImage) {
    const auto image = makeDisplayImage(300, 100, codedPixel);
    show({400, 300});
    open(*image, 1.0f);
    QSignalSpy clicks(scene, &glScene::mouseLeftButtonClick);
    QSignalSpy doubles(scene, &glScene::mouseDoubleClick);
    // Each listed tool must report a left press in image coordinates.
    for (const auto tool : {enumToolType(1), enumToolType(5), enumToolType(9), enumToolType(11)}) {
        SCOPED_TRACE(int(tool));
        clicks.clear();
        scene->setTool(tool);
        pressAt({10, 50}, Qt::LeftButton);
        releaseAt({10, 50}, Qt::LeftButton);
        pressAt({60, 105}, Qt::LeftButton);
        // Two presses give two clicks, so the release in between emits none.
        ASSERT_EQ(clicks.size(), 2);
        // View (10, 50) less the image origin (50, 100) gives (-40, -50), outside the image yet
        // still reported; view (60, 105) gives (10, 5).
        EXPECT_EQ(clicks.at(0).at(0).toPoint(), QPoint(-40, -50));
        EXPECT_EQ(clicks.at(1).at(0).toPoint(), QPoint(10, 5));
        // A double click with these tools emits no mouseDoubleClick, as the count after the loop
        // shows.
        pressAt({60, 105}, Qt::LeftButton, QEvent::MouseButtonDblClick);
    }
    EXPECT_EQ(doubles.size(), 0);
    scene->setTool(toolHand);
    pressAt({60, 105}, Qt::LeftButton, QEvent::MouseButtonDblClick);
    // With the hand tool the double click is passed on.
    EXPECT_EQ(doubles.size(), 1);
}

TEST_F(ImageView, ToolsSetTheirCursors) {
    const auto image = makeDisplayImage(300, 100, codedPixel);
    show({400, 300});
    open(*image, 1.0f);
    struct Case { int tool; Qt::CursorShape shape; bool tracking; };
    // Tool 0 appears twice to check that leaving a tracking tool turns mouse tracking off again.
    const Case cases[] = {
        {0, Qt::OpenHandCursor, false}, {1, Qt::BitmapCursor, false}, {6, Qt::CrossCursor, true},
        {7, Qt::BitmapCursor, true},    {10, Qt::OpenHandCursor, true}, {0, Qt::OpenHandCursor, false},
        {3, Qt::BitmapCursor, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tool);
        scene->setTool(enumToolType(c.tool));
        const QCursor& cursor = scene->defaultCursor();
        EXPECT_EQ(cursor.shape(), c.shape);
        EXPECT_EQ(scene->cursor().shape(), c.shape);
        EXPECT_EQ(scene->hasMouseTracking(), c.tracking);
        if (c.shape == Qt::BitmapCursor) {
            EXPECT_FALSE(cursor.pixmap().isNull());
            // Bitmap cursors carry a pixmap with the hot spot at (16, 16).
            EXPECT_EQ(cursor.hotSpot(), QPoint(16, 16));
        }
    }
    scene->setTool(enumToolType(11));  // no such tool: nothing changes but the number
    // The cursor stays the bitmap one left by tool 3, the last case.
    EXPECT_EQ(scene->defaultCursor().shape(), Qt::BitmapCursor);
    scene->setTemporaryTool(toolHand);
    scene->restoreTool();
    // Lending and then restoring the hand brings back the stored number unchanged.
    EXPECT_EQ(scene->currentTool(), enumToolType(11));
}

TEST_F(ImageView, CropToolShadesTheImageOutsideItsSelection) {
    const auto image = makeDisplayImage(300, 100, codedPixel);
    show({400, 300});
    open(*image, 1.0f);
    scene->setTool(toolCropRectangle);
    // The selection is given in image coordinates.
    scene->getCropTool()->setCropArea(makeQuad(50, 20, 100, 50));
    // The rectangle stays in sight while the hand is lent over the tool.
    for (const bool lent : {false, true}) {
        SCOPED_TRACE(lent ? "the hand lent" : "the crop tool");
        if (lent) scene->setTemporaryTool(toolHand);
        const QImage shot = grab();
        // the image lands at (50, 100) in the view
        EXPECT_EQ(at(shot, 50 + 100, 100 + 40), codedPixel(100, 40));
        // These points lie outside the selection and must come out at 0.65 of their colour.
        for (const QPoint p : {QPoint(10, 10), QPoint(250, 90), QPoint(120, 80)}) {
            SCOPED_TRACE(testing::Message() << p.x() << "," << p.y());
            const rgb seen = at(shot, 50 + p.x(), 100 + p.y());
            const rgb plain = codedPixel(p.x(), p.y());
            // The tolerance of 1.5 per channel allows for rounding in the shading.
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(seen[k], plain[k] * 0.65, 1.5) << k;
        }
        // outside the image nothing is drawn
        EXPECT_EQ(at(shot, 20, 20), (rgb{0, 0, 0}));
    }
}

TEST_F(ImageView, NoiseToolCentresItsSquareOnActivation) {
    const auto image = makeDisplayImage(300, 100, codedPixel);
    show({400, 300});
    open(*image, 1.0f);
    scene->setTool(toolNoiseSquare);
    // The 100 by 100 square is centred across the 300-wide image: x = (300 - 100) / 2 = 100, y =
    // 0.
    const cQuad square = scene->getNoiseTool()->getPreviewArea();
    EXPECT_EQ(QRect(square.x(), square.y(), square.width(), square.height()),
              QRect(100, 0, 100, 100));
    // a press inside the square grabs it, a press outside drags the image
    pressAt({50 + 150, 100 + 50}, Qt::LeftButton);
    // View (200, 150) is image (150, 50), inside the square.
    EXPECT_TRUE(scene->getNoiseTool()->isInQuad());
    moveTo({50 + 170, 100 + 50}, Qt::LeftButton);
    // Moving 20 pixels to the right moves the square by 20.
    EXPECT_EQ(scene->getNoiseTool()->getPreviewArea().x(), 120);
    QSignalSpy previews(scene->getNoiseTool(), &toolNoise::operationPreview);
    releaseAt({50 + 170, 100 + 50}, Qt::LeftButton);
    // Releasing after moving the square asks for exactly one preview.
    EXPECT_EQ(previews.size(), 1);
}

TEST_F(ImageView, ImageGivenBeforeTheFirstShowAppearsWhenShown) {
    const auto image = makeDisplayImage(300, 100, codedPixel);
    // Builds the host and the scene by hand instead of calling show(), so the image is given
    // before any GL context exists.
    host = std::make_unique<cSceneWidget>(nullptr, Qt::WindowFlags());
    host->resize(400, 300);
    scene = new glScene(host.get());
    host->setScene(scene);
    open(*image, 1.0f);  // no GL context yet
    // The image is stored even without a context.
    EXPECT_EQ(scene->getImage().width(), 300);
    host->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
    expectPlaced(grab(), 300, 100, 1, 50, 100);
    // Once shown, the image holds two tiles.
    EXPECT_EQ(scene->getImage().tiles().size(), 2);
}

TEST_F(ImageView, NoisePreviewCoversItsSquare) {
    const auto image = makeDisplayImage(300, 100, codedPixel);
    show({400, 300});
    open(*image, 1.0f);
    scene->setTool(toolNoiseSquare);  // square (100, 0, 100, 100)
    // The preview has its own pattern, so its pixels can be told apart from the image beneath it.
    const auto preview = makeDisplayImage(100, 100, [](int x, int y) {
        return rgb{std::uint8_t(200 + x / 2), std::uint8_t(y), 90};
    });
    toolNoise* noise = scene->getNoiseTool();
    noise->setPreviewImage(*preview);
    noise->setVisiblePreview(true);
    const QImage shot = grab();
    // the image lands at (50, 100) in the view, the square at (150, 100)
    for (const QPoint p : {QPoint(5, 7), QPoint(50, 50), QPoint(95, 94)})
        EXPECT_EQ(at(shot, 150 + p.x(), 100 + p.y()),
                  (rgb{std::uint8_t(200 + p.x() / 2), std::uint8_t(p.y()), 90}))
            << p.x() << "," << p.y();
    noise->setVisiblePreview(false);
    // Hidden again, view (200, 150) shows pixel (150, 50) of the plain image.
    EXPECT_EQ(at(grab(), 150 + 50, 100 + 50), codedPixel(150, 50));
}
