#include "ui/window/window_key_filter.h"

#include <QApplication>
#include <QInputMethodQueryEvent>
#include <QKeyEvent>
#include <QWidget>

namespace {

// Whether the widget takes typed text now: an enabled, writable line edit,
// spin box, editable combo box, text edit ... Each of them enables input
// methods while it takes text (a read-only line edit keeps answering the
// input method, for its selection, but no longer enables it).
bool takesText(QWidget* widget) {
    if (!widget || !widget->isEnabled() || !widget->testAttribute(Qt::WA_InputMethodEnabled)) return false;
    QInputMethodQueryEvent query(Qt::ImEnabled);
    QCoreApplication::sendEvent(widget, &query);
    return query.value(Qt::ImEnabled).toBool();
}

}  // namespace

windowKeyFilter::windowKeyFilter(Actions actions, QObject* parent)
    : QObject(parent), m_actions(std::move(actions)) {}

bool windowKeyFilter::entersText(QObject* receiver) {
    auto* widget = qobject_cast<QWidget*>(receiver);
    if (takesText(widget)) return true;
    QWidget* focus = QApplication::focusWidget();
    if (!focus) return false;
    // A key delivered to the window itself is on its way to the focus
    // widget; one the focus widget left travels up to its parents; a
    // completion list open under a field (its focus proxy) hands the field
    // the keys it does not use itself.
    const bool forFocus = !widget || widget->isAncestorOf(focus) ||
                          (widget->window()->windowType() == Qt::Popup && widget->window()->focusProxy() == focus);
    return forFocus && takesText(focus);
}

bool windowKeyFilter::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Space) return spaceKey(watched, key);
    if (type == QEvent::KeyPress && key->key() == Qt::Key_Escape && !key->isAutoRepeat() && m_actions.escapePressed)
        m_actions.escapePressed();
    return false;
}

bool windowKeyFilter::spaceKey(QObject* receiver, QKeyEvent* event) {
    if (event->type() == QEvent::KeyRelease) {
        if (!m_lending) return false;
        if (!event->isAutoRepeat()) {
            m_lending = false;
            if (m_actions.spaceReleased) m_actions.spaceReleased();
        }
        return true;
    }
    if (m_lending) return true;  // the bar held: its repeats
    if (entersText(receiver)) return false;
    if (event->isAutoRepeat()) return true;
    m_lending = true;
    if (m_actions.spacePressed) m_actions.spacePressed();
    return true;
}
