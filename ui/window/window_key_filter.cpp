#include "ui/window/window_key_filter.h"

#include <QApplication>
#include <QInputMethodQueryEvent>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>

namespace {

// Whether a key event delivered to `receiver` is one that every widget
// below it left unused: Qt hands a key the focus widget ignores on to its
// parent, up to its window, where it ends. A popup is a window whose own
// handling still comes.
bool unusedOnItsWindow(QObject* receiver) {
    const auto* widget = qobject_cast<QWidget*>(receiver);
    return widget && widget->isWindow() && widget->windowType() != Qt::Popup;
}

// Whether the widget takes typed text now: an enabled, writable line edit,
// number field, spin box, editable combo box, text edit ... Each of them
// enables input methods while it takes text (a read-only line edit keeps
// answering the input method, for its selection, but no longer enables it).
bool takesText(QWidget* widget) {
    if (!widget || !widget->isEnabled() || !widget->testAttribute(Qt::WA_InputMethodEnabled)) return false;
    QInputMethodQueryEvent query(Qt::ImEnabled);
    QCoreApplication::sendEvent(widget, &query);
    return query.value(Qt::ImEnabled).toBool();
}

// The widget a key delivered to `receiver` is for: a window (the platform's
// or a widget one) hands its keys to its focus widget.
QWidget* keyTarget(QObject* receiver) {
    auto* widget = qobject_cast<QWidget*>(receiver);
    return widget && !widget->isWindow() ? widget : QApplication::focusWidget();
}

}  // namespace

windowKeyFilter::windowKeyFilter(Actions actions, QObject* parent)
    : QObject(parent), m_actions(std::move(actions)) {
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &windowKeyFilter::focusWindowChanged);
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
    const bool release = event->type() == QEvent::KeyRelease;
    // A repeat's release finds the bar still down, and its press comes at
    // the same time, though Qt may call neither a repeat.
    if (release && !event->isAutoRepeat() && event->timestamp() != m_lastRelease.time)
        m_lastRelease = {event->timestamp(), m_actions.keyStillDown && m_actions.keyStillDown(*event)};
    const bool repeat = event->isAutoRepeat() || (m_lastRelease.held && event->timestamp() == m_lastRelease.time);
    if (release) {
        if (!m_lending) return false;
        if (!repeat) endHand();
        return true;
    }
    if (m_lending) {
        if (repeat) return true;  // the bar held: its repeats
        endHand();  // a new press: the last one's release went elsewhere
    }
    if (repeat || !lendsHand(receiver)) return false;
    m_lending = true;
    if (m_actions.spacePressed) m_actions.spacePressed();
    return true;
}

bool windowKeyFilter::lendsHand(QObject* receiver) const {
    // The keys of an open popup are its own.
    if (QApplication::activePopupWidget()) return false;
    if (m_actions.pointerOverView && m_actions.pointerOverView() && !takesText(keyTarget(receiver))) return true;
    return unusedOnItsWindow(receiver);
}

void windowKeyFilter::focusWindowChanged(QWindow* window) {
    // The keyboard left the program while the bar was held: the release
    // will not come here. (Between the editor's own windows it does.)
    if (!window) endHand();
}

void windowKeyFilter::endHand() {
    if (!m_lending) return;
    m_lending = false;
    if (m_actions.spaceReleased) m_actions.spaceReleased();
}
