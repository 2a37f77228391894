/*
 * Watches key events for the whole application, turns non-repeated presses of Space and Escape and
 * the release of Space into the given actions, and swallows Space.
 */
#include "ui/window_key_filter.h"

#include <QKeyEvent>

windowKeyFilter::windowKeyFilter(Actions actions, QObject* parent)
    : QObject(parent), m_actions(std::move(actions)) {}

bool windowKeyFilter::eventFilter(QObject*, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (type == QEvent::KeyPress)
        keyPressed(key);
    else
        keyReleased(key);
    // Space is swallowed on press, release and auto-repeat, even with no action set; other keys go
    // on.
    return key->key() == Qt::Key_Space;
}

void windowKeyFilter::keyPressed(QKeyEvent* event) {
    if (event->isAutoRepeat()) return;
    if (event->key() == Qt::Key_Space && m_actions.spacePressed) m_actions.spacePressed();
    if (event->key() == Qt::Key_Escape && m_actions.escapePressed) m_actions.escapePressed();
}

void windowKeyFilter::keyReleased(QKeyEvent* event) {
    if (event->isAutoRepeat()) return;
    if (event->key() == Qt::Key_Space && m_actions.spaceReleased) m_actions.spaceReleased();
}
