/*
 * Checks two behaviours of the double-click slider. First, quiet moves change its value and still
 * emit valueChanged, but bypass the one link registered through its own connect. Second,
 * sliderDblclkReleased is sent once when a navigation key is released. Each test drives the slider
 * directly and watches it through a QSignalSpy and, in the first test, a linked spin box.
 */
#include <QApplication>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QSpinBox>
#include <gtest/gtest.h>

#include "ui/slider_dblclk.h"

TEST(SliderDblclk, QuietMoveSkipsOnlyTheRegisteredSlot) {
    // The owner's field follows the slider through the registered link.
    QSpinBox owner;
    owner.setRange(0, 60);
    auto* slider = new sliderDblclk(Qt::Horizontal, &owner);
    slider->setRange(0, 60);
    // Registers the owner's setValue as the slider's link for valueChanged; the quiet moves below
    // skip this one connection only.
    ASSERT_TRUE(slider->connect(SLOT(setValue(int)), SIGNAL(valueChanged(int))));
    QSignalSpy values(slider, &QSlider::valueChanged);

    slider->setSliderPositionTracking(40, true);
    EXPECT_EQ(slider->value(), 40);
    EXPECT_EQ(owner.value(), 0);
    // valueChanged was still emitted once, so other listeners such as the spy still hear the quiet
    // move.
    EXPECT_EQ(values.size(), 1);

    slider->setValue(10);  // the link is back after the quiet move
    EXPECT_EQ(owner.value(), 10);

    slider->setDefSliderPosition(30);
    EXPECT_EQ(slider->value(), 30);
    // setDefSliderPosition also moves without the link, so the owner keeps 10.
    EXPECT_EQ(owner.value(), 10);
}

TEST(SliderDblclk, NavigationKeyReleaseEndsAChangeOnce) {
    sliderDblclk slider(Qt::Horizontal, nullptr);
    QSignalSpy released(&slider, &sliderDblclk::sliderDblclkReleased);
    struct Case { int key; bool autoRepeat; int emitted; };
    // Auto-repeat releases and non-navigation keys must not emit; a plain Left release, PageUp and
    // Home each emit once.
    const Case cases[] = {
        {Qt::Key_Left, true, 0}, {Qt::Key_Left, false, 1}, {Qt::Key_PageUp, false, 1},
        {Qt::Key_A, false, 0},   {Qt::Key_Home, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // The spy is cleared for each case so that every count covers a single release.
        released.clear();
        QKeyEvent release(QEvent::KeyRelease, c.key, Qt::NoModifier, QString(), c.autoRepeat);
        QApplication::sendEvent(&slider, &release);
        EXPECT_EQ(released.size(), c.emitted);
    }
}
