/*
 * Turns mouse and keyboard input into one completion signal per change, resets to a stored default
 * on a handle double click, and jumps the handle under the pointer on a groove press. Quiet moves
 * hold an ownerLinkCut on this slider for the move, and runRegisteredSlot uses the slot text
 * recorded by connect() to call the owner directly.
 */
#include "ui/widgets/slider_dblclk.h"

#include <QKeyEvent>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionSlider>

#include "ui/widgets/owner_link.h"

sliderDblclk::sliderDblclk(Qt::Orientation orientation, QWidget* parent)
    : QSlider(orientation, parent) {}

sliderDblclk::sliderDblclk(QWidget* parent) : QSlider(parent) {}

bool sliderDblclk::connect(const char* slot, const char* signal) { return makeOwnerLink(*this, slot, signal); }

void sliderDblclk::setSliderPositionTracking(int position, bool quiet) {
    {
        // The cut lives only inside this block, so it ends before tracking is switched back on;
        // with quiet false tracking is off for the move, so only the position changes and value()
        // stays.
        const ownerLinkCut cut(*this, quiet);
        setTracking(quiet);
        QSlider::setSliderPosition(position);
    }
    setTracking(true);
}

void sliderDblclk::setDefSliderPosition(int position) {
    m_defaultPosition = position;
    setSliderPositionTracking(position, true);
}

void sliderDblclk::setSliderPosition(int value) {
    setTracking(false);
    setValue(value);
    setTracking(true);
}

void sliderDblclk::mousePressEvent(QMouseEvent* event) {
    // Kept so the release can tell whether this press moved the slider.
    m_pressPosition = sliderPosition();
    setSliderDown(true);
    QSlider::mousePressEvent(event);

    QStyleOptionSlider option;
    initStyleOption(&option);
    const QPoint at = event->position().toPoint();
    const auto hit = style()->hitTestComplexControl(QStyle::CC_Slider, &option, at, this);

    if (event->type() == QEvent::MouseButtonDblClick) {
        // A groove press moves the handle under the pointer, so the second click of a double click
        // on the groove lands on the handle; the last-part check keeps that from resetting.
        if (hit == QStyle::SC_SliderHandle && m_lastPressPart != QStyle::SC_SliderGroove) {
            setSliderPositionTracking(m_defaultPosition, true);
            // The quiet move kept the owner's value slot out; the owner
            // still has to learn the default, or its preview and OK would
            // use the old value while the slider shows the default.
            runRegisteredSlot();
            emit sliderDblclkReleased();
            emit siderMouseDblclkReleased();
        }
    } else if (hit != QStyle::SC_SliderHandle) {
        const QRect handle =
            style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
        const QRect groove =
            style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
        // Example: a 20-pixel handle has its centre 9 pixels in, so a click at x 110 on a groove
        // from 0 to 199 gives grip 101 over a span of 0 to 180, which is 56 on a 0 to 100 range.
        const QPoint grip = at - (handle.center() - handle.topLeft());
        const bool horizontal = orientation() == Qt::Horizontal;
        const int p = horizontal ? grip.x() : grip.y();
        const int s0 = horizontal ? groove.x() : groove.y();
        const int s1 = horizontal ? groove.right() - handle.width() + 1
                                  : groove.bottom() - handle.height() + 1;
        setSliderPositionTracking(QStyle::sliderValueFromPosition(minimum(), maximum(), p - s0,
                                                                  s1 - s0, option.upsideDown),
                                  true);
    }
    m_lastPressPart = hit;
}

void sliderDblclk::runRegisteredSlot() {
    QObject* owner = parent();
    const QByteArray slot = ownerSlot(*this);
    // Needs a parent and at least the prefix character plus a name.
    if (!owner || slot.size() < 2) return;
    // The recorded text carries Qt's method-code prefix ("1setValue(int)").
    const QByteArray signature = QMetaObject::normalizedSignature(slot.constData() + 1);
    const int index = owner->metaObject()->indexOfMethod(signature.constData());
    if (index < 0) return;
    const QMetaMethod method = owner->metaObject()->method(index);
    // Only slots with no parameter or one int parameter are run, directly, before the double-click
    // signals go out.
    if (method.parameterCount() == 0)
        method.invoke(owner, Qt::DirectConnection);
    else if (method.parameterCount() == 1 && method.parameterType(0) == QMetaType::Int)
        method.invoke(owner, Qt::DirectConnection, Q_ARG(int, value()));
}

void sliderDblclk::mouseReleaseEvent(QMouseEvent* event) {
    QSlider::mouseReleaseEvent(event);
    // A press and release that leave the position where it was emit nothing.
    if (sliderPosition() != m_pressPosition) {
        setSliderDown(false);
        emit sliderDblclkReleased();
    }
}

void sliderDblclk::keyReleaseEvent(QKeyEvent* event) {
    QWidget::keyReleaseEvent(event);
    switch (event->key()) {
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        // Auto-repeat releases are skipped, so holding an arrow key emits once, on the real
        // release.
        if (!event->isAutoRepeat()) emit sliderDblclkReleased();
        break;
    default:
        break;
    }
}
