// The gamut view: zoom steps, mouse mapping (also when the view is larger
// than the picture), panning, the wheel and its framed picture; and the
// colour swatch.

#include "ui/widgets/gamut_widget.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include "ui/widgets/color_rect.h"

namespace {

// An owner as the colour dialogs build one: the view's scroll area in a
// layout of a given size, and a label following the zoom.
class GamutView : public testing::Test {
protected:
    // Builds the owner as the colour dialogs do: the scroll area fixed at the view size, a picture
    // of the given size filled red, and zoom from 0.5 to 3 in steps of 0.5. Showing the owner and
    // processing events lets the layout size the widgets before a test reads offsets or scroll
    // bars or grabs the view.
    void build(QSize picture, QSize view) {
        m_layout = new QVBoxLayout(&m_owner);
        m_layout->setContentsMargins(0, 0, 0, 0);
        m_gamut = new _gamut_widget(&m_owner);
        m_label = new QLabel(&m_owner);
        // The label shows each reported zoom with one decimal, so 1.5 becomes "1.5", and a test
        // can see that the owner follows every change.
        QObject::connect(m_gamut, &_gamut_widget::zoomFactorChanged, m_label,
                         [this](float zoom) { m_label->setText(QString::number(zoom, 'f', 1)); });
        m_gamut->getScrollArea()->setFixedSize(view);
        // Without a frame the viewport is the full view size, which the centring offsets below
        // count on: a 100 wide picture in a 300 wide view starts at (300 - 100) / 2 = 100.
        m_gamut->getScrollArea()->setFrameShape(QFrame::NoFrame);
        m_layout->addWidget(m_gamut->getScrollArea());
        m_layout->addWidget(m_label);
        QPixmap pixmap(picture);
        pixmap.fill(Qt::red);
        m_gamut->setMinMaxZoom(0.5f, 3.f);
        m_gamut->setZoomStep(0.5f);
        m_gamut->setPixmap(pixmap);
        m_owner.show();
        QApplication::processEvents();
    }

    // Sends the event straight to the view, with the point in the view's own coordinates and the
    // global point mapped from it. Held lists the buttons still down after the event, so a release
    // passes NoButton.
    void mouse(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held, QPoint at) {
        QMouseEvent event(type, QPointF(at), QPointF(m_gamut->mapToGlobal(at)), button, held,
                          Qt::NoModifier);
        QApplication::sendEvent(m_gamut, &event);
    }
    void click(QPoint at) {
        mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, at);
        mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, at);
    }

    QWidget m_owner;
    QVBoxLayout* m_layout = nullptr;
    _gamut_widget* m_gamut = nullptr;
    QLabel* m_label = nullptr;
};

TEST_F(GamutView, ZoomStepsStopAtTheLimitsAndTheOwnerFollows) {
    build({400, 600}, {200, 200});
    EXPECT_EQ(m_gamut->zoomFactor(), 1.f);
    QSignalSpy zooms(m_gamut, &_gamut_widget::zoomFactorChanged);
    const float expected[] = {1.5f, 2.f, 2.5f, 3.f, 3.f};
    for (float z : expected) {
        m_gamut->zoomIn();
        EXPECT_EQ(m_gamut->zoomFactor(), z);
        EXPECT_EQ(m_label->text(), QString::number(z, 'f', 1));
    }
    // Five calls give five signals: the last one, clamped at 3, is still reported.
    EXPECT_EQ(zooms.size(), 5);
    // From 3, five steps reach 0.5 and the sixth is clamped.
    for (int i = 0; i < 6; ++i) m_gamut->zoomOut();
    EXPECT_EQ(m_gamut->zoomFactor(), 0.5f);
    // At zoom 0.5 the minimum size is the 400 by 600 picture halved.
    EXPECT_EQ(m_gamut->minimumSize(), QSize(200, 300));
}

TEST_F(GamutView, LeftButtonPlacesTheTargetInPicturePixels) {
    build({400, 600}, {200, 200});
    struct Case {
        float zoom;
        QPoint at, mark;
    };
    // The mark is the view point divided by the zoom: (300, 450) / 1.5 = (200, 300), and 10 / 0.7
    // = 14.3 gives 14.
    const Case kCases[] = {{1.5f, {300, 450}, {200, 300}}, {0.7f, {10, 10}, {14, 14}}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.zoom);
        m_gamut->setZoomFactor(c.zoom);
        // Both zooms scale the picture past the 200 pixel view (400 x 0.7 = 280), so there is no
        // centring offset.
        ASSERT_EQ(m_gamut->pictureOffset(), QPoint(0, 0)) << "the picture fills the view";
        QSignalSpy changing(m_gamut, &_gamut_widget::markerChanging);
        QSignalSpy changed(m_gamut, &_gamut_widget::markerChanged);
        mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, c.at);
        EXPECT_EQ(m_gamut->getMarker(), c.mark);
        // A press only reports the mark as changing; markerChanged waits for the release and
        // carries the final mark.
        EXPECT_EQ(changing.size(), 1);
        EXPECT_EQ(changed.size(), 0);
        mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, c.at);
        ASSERT_EQ(changed.size(), 1);
        EXPECT_EQ(changed.at(0).at(0).toPoint(), c.mark);
    }
    // A drag beyond the edge gives marks outside the picture.
    mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {5, 5});
    // A move passes NoButton as its button and the left button as held. At zoom 0.7, (-7, -14)
    // maps to (-10, -20), which is not clamped to the picture.
    mouse(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, {-7, -14});
    EXPECT_EQ(m_gamut->getMarker(), QPoint(-10, -20));
}

TEST_F(GamutView, ACentredPictureIsPickedUnderTheCursor) {
    build({100, 80}, {300, 300});
    const QPoint offset = m_gamut->pictureOffset();
    // The 100 by 80 picture at zoom 1 in a 300 pixel view starts at ((300 - 100) / 2, (300 - 80) /
    // 2) = (100, 110). A click is taken relative to that corner, so (150, 160) picks (50, 50).
    ASSERT_EQ(offset, QPoint(100, 110));
    click({150, 160});
    EXPECT_EQ(m_gamut->getMarker(), QPoint(50, 50));
    click(offset);
    EXPECT_EQ(m_gamut->getMarker(), QPoint(0, 0));
}

TEST_F(GamutView, RightDragPansWithoutMarksOrSignals) {
    build({400, 600}, {200, 200});
    m_gamut->setZoomFactor(2.f);
    m_gamut->setMarker({30, 40});
    m_gamut->setMarkerX({50, 60});
    QScrollBar* h = m_gamut->getScrollArea()->horizontalScrollBar();
    QScrollBar* v = m_gamut->getScrollArea()->verticalScrollBar();
    ASSERT_GT(h->maximum(), 0);
    // At zoom 2 the picture is 800 by 1200 in a 200 pixel view, and both bars start in the middle.
    EXPECT_EQ(h->value(), h->maximum() / 2);
    EXPECT_EQ(v->value(), v->maximum() / 2);
    const int h0 = h->value(), v0 = v->value();
    QSignalSpy changing(m_gamut, &_gamut_widget::markerChanging);
    QSignalSpy changed(m_gamut, &_gamut_widget::markerChanged);
    QSignalSpy zooms(m_gamut, &_gamut_widget::zoomFactorChanged);
    mouse(QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, {100, 100});
    // The widget moves with the scroll bars, so the next position is given
    // in global terms: 20 right and 30 down of the press.
    const QPoint globalPress = m_gamut->mapToGlobal(QPoint(100, 100));
    QMouseEvent move(QEvent::MouseMove, QPointF(120, 130), QPointF(globalPress + QPoint(20, 30)),
                     Qt::NoButton, Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(m_gamut, &move);
    mouse(QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton, {120, 130});
    // The content follows the cursor: moving 20 right and 30 down lowers the bars by the same
    // amounts.
    EXPECT_EQ(h->value(), h0 - 20);
    EXPECT_EQ(v->value(), v0 - 30);
    EXPECT_EQ(m_gamut->getMarker(), QPoint(30, 40));
    EXPECT_EQ(m_gamut->getMarkerX(), QPoint(50, 60));
    EXPECT_EQ(changing.size() + changed.size() + zooms.size(), 0);
}

TEST_F(GamutView, TheWheelZoomsByOneStepAndNeverScrolls) {
    build({400, 600}, {200, 200});
    struct Case {
        int delta;
        float zoom;
    };
    // 120 is one step in and -120 one step out; a zero delta also takes a step out, from 1.5 to 1.
    const Case kCases[] = {{120, 1.5f}, {120, 2.f}, {-120, 1.5f}, {0, 1.f}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.delta);
        QWheelEvent wheel(QPointF(50, 50), QPointF(m_gamut->mapToGlobal(QPoint(50, 50))), QPoint(),
                          QPoint(0, c.delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        // The flag is cleared first, so that isAccepted afterwards shows the view itself accepted
        // the wheel.
        wheel.setAccepted(false);
        QApplication::sendEvent(m_gamut, &wheel);
        EXPECT_TRUE(wheel.isAccepted());
        EXPECT_EQ(m_gamut->zoomFactor(), c.zoom);
        QScrollBar* v = m_gamut->getScrollArea()->verticalScrollBar();
        EXPECT_EQ(v->value(), v->maximum() / 2);
    }
}

TEST_F(GamutView, ASmallPictureIsDrawnCentredInABlackFrame) {
    build({100, 100}, {300, 300});
    m_gamut->setMarker({20, 20});
    const QImage shot = m_gamut->grab().toImage();
    ASSERT_EQ(shot.size(), QSize(300, 300));
    EXPECT_EQ(QColor(shot.pixel(150, 150)), QColor(Qt::red));
    // The picture covers 100 to 199 on both axes. (101, 180) lies inside it, (99, 150) and (150,
    // 99) lie one pixel out on the black frame, and (50, 50) is background, neither red nor black.
    EXPECT_EQ(QColor(shot.pixel(101, 180)), QColor(Qt::red));
    EXPECT_EQ(QColor(shot.pixel(99, 150)), QColor(Qt::black));
    EXPECT_EQ(QColor(shot.pixel(150, 99)), QColor(Qt::black));
    EXPECT_NE(QColor(shot.pixel(50, 50)), QColor(Qt::red));
    EXPECT_NE(QColor(shot.pixel(50, 50)), QColor(Qt::black));
    // The target's square sits on the picture, left above its pixel.
    EXPECT_EQ(QColor(shot.pixel(113, 113)), QColor(Qt::gray));
}

TEST(ColorRect, FillsItselfWithItsColour) {
    _color_rect swatch(nullptr);
    swatch.resize(20, 10);
    // The swatch does not paint on screen directly, so grab() renders its fill; the two corners of
    // the 20 by 10 swatch show it is filled to the edges.
    EXPECT_FALSE(swatch.testAttribute(Qt::WA_PaintOnScreen));
    swatch.setFillColor(QColor(10, 200, 30));
    const QImage shot = swatch.grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(0, 0)), QColor(10, 200, 30));
    EXPECT_EQ(QColor(shot.pixel(19, 9)), QColor(10, 200, 30));
}

}  // namespace
