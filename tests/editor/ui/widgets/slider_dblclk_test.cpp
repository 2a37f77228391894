#include <QApplication>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QSpinBox>
#include <gtest/gtest.h>

#include "ui/widgets/slider_dblclk.h"

TEST(SliderDblclk, QuietMoveSkipsOnlyTheRegisteredSlot) {
    // The owner's field follows the slider through the registered link.
    QSpinBox owner;
    owner.setRange(0, 60);
    auto* slider = new sliderDblclk(Qt::Horizontal, &owner);
    slider->setRange(0, 60);
    ASSERT_TRUE(slider->connect(SLOT(setValue(int)), SIGNAL(valueChanged(int))));
    QSignalSpy values(slider, &QSlider::valueChanged);

    slider->setSliderPositionTracking(40, true);
    EXPECT_EQ(slider->value(), 40);
    EXPECT_EQ(owner.value(), 0);
    EXPECT_EQ(values.size(), 1);

    slider->setValue(10);  // the link is back after the quiet move
    EXPECT_EQ(owner.value(), 10);

    slider->setDefSliderPosition(30);
    EXPECT_EQ(slider->value(), 30);
    EXPECT_EQ(owner.value(), 10);
}

TEST(SliderDblclk, NavigationKeyReleaseEndsAChangeOnce) {
    sliderDblclk slider(Qt::Horizontal, nullptr);
    QSignalSpy released(&slider, &sliderDblclk::sliderDblclkReleased);
    struct Case { int key; bool autoRepeat; int emitted; };
    const Case cases[] = {
        {Qt::Key_Left, true, 0}, {Qt::Key_Left, false, 1}, {Qt::Key_PageUp, false, 1},
        {Qt::Key_A, false, 0},   {Qt::Key_Home, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        released.clear();
        QKeyEvent release(QEvent::KeyRelease, c.key, Qt::NoModifier, QString(), c.autoRepeat);
        QApplication::sendEvent(&slider, &release);
        EXPECT_EQ(released.size(), c.emitted);
    }
}

#include <QImage>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionSlider>

#include <string>
#include <vector>

#include "ui/widgets/slider_color.h"

namespace {

// A 200-pixel slider over 0..100 with its default at 30, whose owner (a
// spin box) follows it through the link registered with connect().
struct ownedSlider {
    QSpinBox owner;
    sliderDblclk* slider;
    std::vector<std::string> events;

    ownedSlider() {
        owner.setRange(0, 100);
        slider = new sliderDblclk(Qt::Horizontal, &owner);
        slider->setRange(0, 100);
        slider->setGeometry(0, 0, 200, 24);
        EXPECT_TRUE(slider->connect(SLOT(setValue(int)), SIGNAL(valueChanged(int))));
        slider->setDefSliderPosition(30);
        slider->setValue(10);
        QObject::connect(&owner, &QSpinBox::valueChanged,
                         [this](int v) { events.push_back("owner " + std::to_string(v)); });
        QObject::connect(slider, &sliderDblclk::sliderDblclkReleased, [this] { events.push_back("released"); });
        QObject::connect(slider, &sliderDblclk::siderMouseDblclkReleased, [this] { events.push_back("reset"); });
    }
    QRect part(QStyle::SubControl control) const {
        QStyleOptionSlider option;
        option.initFrom(slider);
        option.subControls = QStyle::SC_All;
        option.orientation = slider->orientation();
        option.minimum = slider->minimum();
        option.maximum = slider->maximum();
        option.sliderPosition = slider->sliderPosition();
        option.sliderValue = slider->value();
        return slider->style()->subControlRect(QStyle::CC_Slider, &option, control, slider);
    }
    QPoint handle() const { return part(QStyle::SC_SliderHandle).center(); }
    // A point on the groove well away from the handle.
    QPoint groove() const { return QPoint(part(QStyle::SC_SliderGroove).right() - 10, handle().y()); }
    void send(QEvent::Type type, QPoint at) {
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, slider->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(slider, &event);
    }
    // The events a platform delivers for a double click.
    void doubleClick(QPoint at) {
        send(QEvent::MouseButtonPress, at);
        send(QEvent::MouseButtonRelease, at);
        send(QEvent::MouseButtonDblClick, at);
        send(QEvent::MouseButtonRelease, at);
    }
};

TEST(SliderDblclk, DoubleClickOnTheHandleHandsTheDefaultToTheOwner) {
    ownedSlider s;
    s.owner.setValue(10);
    s.events.clear();
    s.doubleClick(s.handle());
    EXPECT_EQ(s.slider->value(), 30);
    EXPECT_EQ(s.owner.value(), 30);
    // The owner has the default before the preview is asked for; the release
    // after the reset ends the change once more.
    EXPECT_EQ(s.events, (std::vector<std::string>{"owner 30", "released", "reset", "released"}));

    // The owner's link is still there, and still quiet for quiet moves.
    s.slider->setValue(50);
    EXPECT_EQ(s.owner.value(), 50);
    s.slider->setSliderPositionTracking(70, true);
    EXPECT_EQ(s.owner.value(), 50);
}

TEST(SliderDblclk, DoubleClickStartingOnTheGrooveDoesNotReset) {
    ownedSlider s;
    s.events.clear();
    const QPoint at = s.groove();
    s.doubleClick(at);
    // The first press jumped the handle under the pointer (quietly, after
    // QSlider's own page step); the double click then hit the handle but was
    // not a reset.
    EXPECT_GT(s.slider->value(), 80);
    EXPECT_NE(s.owner.value(), 30);
    EXPECT_EQ(std::count(s.events.begin(), s.events.end(), "reset"), 0);
    EXPECT_EQ(std::count(s.events.begin(), s.events.end(), "released"), 1);
}

TEST(SliderDblclk, AHandleClickWithoutMovementEmitsNothing) {
    ownedSlider s;
    s.events.clear();
    s.send(QEvent::MouseButtonPress, s.handle());
    s.send(QEvent::MouseButtonRelease, s.handle());
    EXPECT_EQ(s.slider->value(), 10);
    EXPECT_TRUE(s.events.empty());
}

TEST(SliderDblclk, AHeldArrowKeyEndsTheChangeOnce) {
    ownedSlider s;
    s.events.clear();
    const auto key = [&](QEvent::Type type, bool repeat) {
        QKeyEvent event(type, Qt::Key_Right, Qt::NoModifier, QString(), repeat);
        QApplication::sendEvent(s.slider, &event);
    };
    key(QEvent::KeyPress, false);
    for (int i = 0; i < 3; ++i) {
        key(QEvent::KeyRelease, true);
        key(QEvent::KeyPress, true);
    }
    key(QEvent::KeyRelease, false);
    EXPECT_EQ(s.slider->value(), 14);
    EXPECT_EQ(std::count(s.events.begin(), s.events.end(), "released"), 1);
}

TEST(SliderColor, PaintsItsPictureBesideTheHandle) {
    sliderColor slider(Qt::Horizontal, nullptr);
    slider.setRange(0, 100);
    slider.setValue(0);
    slider.resize(200, 24);
    QPixmap picture(200, 24);
    picture.fill(QColor(200, 0, 0));
    slider.setPxmap(picture);
    const QImage shot = slider.grab().toImage();
    // Far from the handle (at the left end) and off the groove's line.
    const QColor far = shot.pixelColor(180, 1);
    EXPECT_GT(far.red(), 150) << far.name().toStdString();
    EXPECT_LT(far.green(), 60) << far.name().toStdString();

    sliderColor plain(Qt::Horizontal, nullptr);
    plain.resize(200, 24);
    EXPECT_NE(plain.grab().toImage().pixelColor(180, 1), QColor(200, 0, 0));
}

}  // namespace
