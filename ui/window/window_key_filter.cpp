#include "ui/window/window_key_filter.h"

#include <QApplication>
#include <QInputMethodQueryEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QValidator>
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

// The line edit that types a widget's keys: the widget itself, or the edit
// inside a spin box or an editable combo box, which hands its focus to the
// widget around it.
const QLineEdit* typingEdit(QWidget* widget) {
    if (const auto* edit = qobject_cast<QLineEdit*>(widget)) return edit;
    for (const QLineEdit* edit : widget->findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly))
        if (edit->focusProxy() == widget) return edit;
    return nullptr;
}

// Whether a space typed into the edit would change its text, as the edit
// itself decides: it takes the place of the selection or goes in at the
// cursor, if there is room, and the validator may refuse it (a number) or
// drop it again (a spin box trims its text).
bool editTypesSpace(const QLineEdit& edit) {
    QString text = edit.text();
    int at = edit.hasSelectedText() ? edit.selectionStart() : edit.cursorPosition();
    text.remove(at, edit.selectionLength());
    if (text.size() >= edit.maxLength()) return false;
    text.insert(at++, u' ');
    const QValidator* validator = edit.validator();
    if (validator && validator->validate(text, at) == QValidator::Invalid) return false;
    return text != edit.text();
}

// Whether the widget would type a space now: an enabled, writable line edit,
// editable combo box or text edit takes it, unless it is a number field or a
// spin box, which refuses it or drops it. Each of them enables input methods
// while it takes text (a read-only line edit keeps answering the input
// method, for its selection, but no longer enables it); a field without a
// validator that tells the input method it takes numbers only is a number
// field too.
bool typesSpace(QWidget* widget) {
    if (!widget || !widget->isEnabled() || !widget->testAttribute(Qt::WA_InputMethodEnabled)) return false;
    QInputMethodQueryEvent query(Qt::ImEnabled | Qt::ImHints);
    QCoreApplication::sendEvent(widget, &query);
    if (!query.value(Qt::ImEnabled).toBool()) return false;
    const QLineEdit* edit = typingEdit(widget);
    if (edit && edit->validator()) return editTypesSpace(*edit);
    const auto hints = Qt::InputMethodHints(query.value(Qt::ImHints).toInt());
    if (hints & (Qt::ImhDigitsOnly | Qt::ImhFormattedNumbersOnly)) return false;
    return !edit || editTypesSpace(*edit);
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
    if (m_actions.pointerOverView && m_actions.pointerOverView() && !typesSpace(keyTarget(receiver))) return true;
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
