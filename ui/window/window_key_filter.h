#pragma once
// The main window's application-wide keys: holding the space bar gives the
// view its temporary scrolling hand, releasing it restores the tool; Escape
// leaves full screen. Auto-repeats change nothing.
//
// The space bar belongs first to the widget with the keyboard focus, as
// anywhere in Qt: a text field types it, a button or a check box is pressed
// by it, a combo box opens its list, an item view selects or ticks its
// current item. Only a space that no widget uses, one that travels up unused
// to its window (from the view, a slider, a status-bar button, or the main
// window or a dialog itself), lends the hand; it stops there. Popups (menus,
// drop-down and completion lists) keep their own handling of it.
//
// The hand ends at the release, wherever the focus is by then (the release
// is swallowed too), or as soon as the keyboard moves to another window or
// leaves the program, whose release this program may never see.
//
//   auto* keys = new windowKeyFilter(
//       {[this] { m_scene->setTemporaryTool(toolHand); },
//        [this] { m_scene->restoreTool(); },
//        [this] { setFullScreen(false); }},
//       this);
//   qApp->installEventFilter(keys);

#include <functional>

#include <QObject>

class QKeyEvent;

class windowKeyFilter : public QObject {
    Q_OBJECT

public:
    struct Actions {
        std::function<void()> spacePressed;
        std::function<void()> spaceReleased;
        std::function<void()> escapePressed;
    };

    windowKeyFilter(Actions actions, QObject* parent);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool spaceKey(QObject* receiver, QKeyEvent* event);
    // Gives the tool back when the hand is lent.
    void endHand();

    Actions m_actions;
    // The space bar is held with the hand lent (its press was swallowed).
    bool m_lending = false;
};
