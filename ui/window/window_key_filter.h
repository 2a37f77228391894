#pragma once
// The main window's application-wide keys: holding the space bar gives the
// view its temporary scrolling hand, releasing it restores the tool; Escape
// leaves full screen. Auto-repeats change nothing.
//
// With the pointer over the view (where a drag would reach it), the space
// bar lends the hand wherever the keyboard is in the editor's windows: the
// focused button, check box, combo box or item view of a dialog beside the
// photo is not operated by it. Only a field that would type the space (a
// text field, a text edit, an editable combo box taking free text) keeps it,
// and an open popup (a menu, a drop-down or completion list) keeps its own
// handling of the keys. A field that would refuse the space or drop it again
// (a number field, a spin box: as its validator says, or, without one, as it
// tells the input method) lends the hand as a button does, and does not see
// the space.
//
// With the pointer elsewhere the space bar belongs first to the widget with
// the keyboard focus, as anywhere in Qt: a text field types it, a button or
// a check box is pressed by it, a combo box opens its list, an item view
// selects or ticks its current item. Only a space that no widget uses, one
// that travels up unused to its window (from the view, a slider, a
// status-bar button, or the main window or a dialog itself), lends the hand
// then.
//
// A space that lends the hand is swallowed, and so are its auto-repeats and
// its release, wherever the pointer and the focus are by then; the release
// gives the tool back. A repeat is known as one also where Qt takes it for a
// release and a new press (held_key.h). The hand also ends at a new press
// (the last release went elsewhere) and as soon as the keyboard leaves the
// program, whose release this program never sees. The keyboard moving
// between the editor's own windows (a click on the photo activates the main
// window) keeps it.
//
//   auto* keys = new windowKeyFilter(
//       {[this] { m_scene->setTemporaryTool(toolHand); },
//        [this] { m_scene->restoreTool(); },
//        [this] { setFullScreen(false); },
//        [this] { return m_scene->underPointer(); }},
//       this);
//   qApp->installEventFilter(keys);

#include <functional>

#include <QObject>

#include "ui/window/held_key.h"

class QKeyEvent;
class QWindow;

class windowKeyFilter : public QObject {
    Q_OBJECT

public:
    struct Actions {
        std::function<void()> spacePressed;
        std::function<void()> spaceReleased;
        std::function<void()> escapePressed;
        // Whether a mouse press at the pointer would reach the view; none:
        // never.
        std::function<bool()> pointerOverView;
        // Whether the key of a release is still down on the keyboard.
        std::function<bool(const QKeyEvent&)> keyStillDown = ::keyStillDown;
    };

    windowKeyFilter(Actions actions, QObject* parent);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool spaceKey(QObject* receiver, QKeyEvent* event);
    // Whether a new press delivered to `receiver` lends the hand.
    bool lendsHand(QObject* receiver) const;
    void focusWindowChanged(QWindow* window);
    // Gives the tool back when the hand is lent.
    void endHand();

    Actions m_actions;
    // The space bar is held with the hand lent (its press was swallowed).
    bool m_lending = false;
    // The last release of the bar not called a repeat: its time, and
    // whether the bar was still down then (a repeat after all).
    struct {
        quint64 time = 0;
        bool held = false;
    } m_lastRelease;
};
