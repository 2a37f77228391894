/*
 * Tests how the zoom slider maps whole positions to zoom factors through its fine and coarse
 * tables, and how it interpolates between table entries. It also covers stepping with zoomIn and
 * zoomOut and the handling of Page Up and wheel events. Each test builds its own slider and spies
 * on set_scale to see which factor a step announces.
 */
#include <QApplication>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QWidget>
#include <gtest/gtest.h>

#include "ui/status_bar/slider_zoom.h"

TEST(SliderZoom, FinePositionTableMatchesTheSteps) {
    sliderZoom slider(Qt::Horizontal, nullptr);
    // Seventeen anchors: negative positions map to factors below 1, and 0 to 50 map to the factors
    // 1 to 8. Each pair must map exactly both ways.
    const int positions[] = {-50, -44, -39, -33, -28, -22, -17, -11, -6,
                             0,   7,   14,  21,  29,  36,  43,  50};
    const double zooms[] = {0.05, 0.0625, 0.0833, 0.125, 0.1667, 0.25, 0.3333, 0.5, 0.6667,
                            1.0,  2.0,    3.0,    4.0,   5.0,    6.0,  7.0,    8.0};
    for (int i = 0; i < 17; ++i) {
        SCOPED_TRACE(positions[i]);
        EXPECT_EQ(slider.getZoom(positions[i]), zooms[i]);
        EXPECT_EQ(slider.getPos(zooms[i]), positions[i]);
    }
    EXPECT_EQ(slider.minimum(), -50);
    EXPECT_EQ(slider.maximum(), 50);
    EXPECT_EQ(slider.pageStep(), 5);
}

TEST(SliderZoom, InterpolatesBetweenSteps) {
    sliderZoom slider(nullptr);
    // Position 3 lies 3/7 of the way from anchor 0 (factor 1) to anchor 7 (factor 2), which gives
    // 1 + 3/7 ≈ 1.428571.
    EXPECT_NEAR(slider.getZoom(3), 1.428571, 1e-6);
    struct Case { double zoom; int pos; };
    // 0.37 lies between 0.3333 at -17 and 0.5 at -11, about 1.3 positions above -17, so it rounds
    // to -16. Past the ends, 10 gives 50, while 0.01 gives -52, below the minimum.
    const Case cases[] = {{0.37, -16}, {10.0, 50}, {0.01, -52}, {0.3611, -16}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zoom);
        EXPECT_EQ(slider.getPos(c.zoom), c.pos);
    }
}

TEST(SliderZoom, CoarseModeUsesItsOwnTable) {
    sliderZoom slider(nullptr);
    slider.setMode(sliderZoom::zoom_steps_coarse);
    const double zooms[] = {0.0625, 0.125, 0.25, 0.3333, 0.5, 1.0, 2.0, 3.0, 4.0, 6.0, 8.0};
    // In coarse mode the positions run from -5 to 5, one table entry each, and the page step is 0.
    for (int p = -5; p <= 5; ++p) EXPECT_EQ(slider.getZoom(p), zooms[p + 5]) << p;
    EXPECT_EQ(slider.minimum(), -5);
    EXPECT_EQ(slider.maximum(), 5);
    EXPECT_EQ(slider.pageStep(), 0);
}

TEST(SliderZoom, StepsFromBetweenTwoStepsToTheNeighbours) {
    sliderZoom slider(nullptr);
    QSignalSpy scales(&slider, &sliderZoom::set_scale);
    slider.setSliderPositionTracking(-16, true);  // 0.36..., between 0.3333 and 0.5
    scales.clear();
    // zoomIn from between two anchors goes to the next anchor up, and set_scale is emitted once
    // with that anchor's factor.
    slider.zoomIn();
    EXPECT_EQ(slider.value(), -11);
    ASSERT_EQ(scales.size(), 1);
    EXPECT_FLOAT_EQ(scales.at(0).at(0).toFloat(), 0.5f);

    slider.setSliderPositionTracking(-16, true);
    scales.clear();
    // zoomOut from the same spot goes to the anchor below, -17, whose factor is 0.3333.
    slider.zoomOut();
    EXPECT_EQ(slider.value(), -17);
    ASSERT_EQ(scales.size(), 1);
    EXPECT_FLOAT_EQ(scales.at(0).at(0).toFloat(), 0.3333f);
}

TEST(SliderZoom, EndsOfTheTableStayPut) {
    sliderZoom slider(nullptr);
    QSignalSpy scales(&slider, &sliderZoom::set_scale);
    slider.setSliderPositionTracking(50, true);
    scales.clear();
    // At either end a step leaves the value unchanged, and the last clear shows no set_scale is
    // emitted.
    slider.zoomIn();
    EXPECT_EQ(slider.value(), 50);
    slider.setSliderPositionTracking(-50, true);
    scales.clear();
    slider.zoomOut();
    EXPECT_EQ(slider.value(), -50);
    EXPECT_EQ(scales.size(), 0);
}

namespace {
// A parent that counts Page Up presses, to show that the slider passes the key on after acting on
// it.
class KeyRecorder : public QWidget {
public:
    int pageUps = 0;
protected:
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_PageUp) ++pageUps;
    }
};
}  // namespace

TEST(SliderZoom, PageUpZoomsInAndReachesTheParent) {
    KeyRecorder parent;
    auto* slider = new sliderZoom(Qt::Horizontal, &parent);
    QSignalSpy scales(slider, &sliderZoom::set_scale);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_PageUp, Qt::NoModifier);
    QApplication::sendEvent(slider, &press);
    // Page Up from position 0 moves to the next anchor, 7, whose factor is 2.0.
    EXPECT_EQ(slider->value(), 7);
    ASSERT_EQ(scales.size(), 1);
    EXPECT_FLOAT_EQ(scales.at(0).at(0).toFloat(), 2.0f);
    EXPECT_EQ(parent.pageUps, 1);
}

TEST(SliderZoom, WheelIsPassedOnWithoutMovingTheSlider) {
    sliderZoom slider(nullptr);
    QSignalSpy wheels(&slider, &sliderZoom::mouseWheel);
    QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // A wheel notch of 120 is emitted as mouseWheel, and the slider's value stays at 0.
    QApplication::sendEvent(&slider, &wheel);
    EXPECT_EQ(wheels.size(), 1);
    EXPECT_EQ(slider.value(), 0);
}
