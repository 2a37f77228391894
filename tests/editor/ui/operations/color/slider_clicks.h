/*
 * Locates a slider's handle by asking the slider's own style for the handle rectangle, then
 * delivers mouse events at its centre straight to the slider with sendEvent, so each is handled
 * before the next is sent.
 */
#pragma once
// A double click on a slider's handle, as the platform delivers it: press,
// release, double-click, release.

#include <QApplication>
#include <QMouseEvent>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>

namespace vov_test {

inline QPoint sliderHandle(const QSlider& slider) {
    QStyleOptionSlider option;
    option.initFrom(&slider);
    option.subControls = QStyle::SC_All;
    option.orientation = slider.orientation();
    option.minimum = slider.minimum();
    option.maximum = slider.maximum();
    option.sliderPosition = slider.sliderPosition();
    option.sliderValue = slider.value();
    // The option mirrors the slider's range and current position, so the rectangle follows
    // wherever the handle sits now.
    return slider.style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, &slider).center();
}

inline void doubleClickHandle(QSlider& slider) {
    const QPoint at = sliderHandle(slider);
    const auto send = [&](QEvent::Type type) {
        // Releases report no buttons held; the press and the double click report the left button
        // down.
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, slider.mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(&slider, &event);
    };
    send(QEvent::MouseButtonPress);
    send(QEvent::MouseButtonRelease);
    send(QEvent::MouseButtonDblClick);
    send(QEvent::MouseButtonRelease);
}

}  // namespace vov_test
