#include "ui/window/window_key_filter.h"

#include <QGuiApplication>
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

}  // namespace

windowKeyFilter::windowKeyFilter(Actions actions, QObject* parent)
    : QObject(parent), m_actions(std::move(actions)) {
    // The keyboard went to another window, or to another program, while the
    // bar was held: the release may never come here.
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &windowKeyFilter::endHand);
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
        if (!event->isAutoRepeat()) endHand();
        return true;
    }
    if (m_lending) {
        if (event->isAutoRepeat()) return true;  // the bar held: its repeats
        endHand();  // a new press: the last one's release went elsewhere
    }
    if (event->isAutoRepeat() || !unusedOnItsWindow(receiver)) return false;
    m_lending = true;
    if (m_actions.spacePressed) m_actions.spacePressed();
    return true;
}

void windowKeyFilter::endHand() {
    if (!m_lending) return;
    m_lending = false;
    if (m_actions.spaceReleased) m_actions.spaceReleased();
}
