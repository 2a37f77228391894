#pragma once
// The main window's application-wide keys: holding the space bar gives the
// view its temporary scrolling hand, releasing it restores the tool; Escape
// leaves full screen. Auto-repeats change nothing.
//
// A space typed where text is entered (a line edit, a spin box, an editable
// combo box, a file dialog's name field with its completion list open: any
// widget that takes text input) is that widget's: it passes on and lends no
// hand. Everywhere else, the view
// and the dialogs' buttons alike, the space bar's events are swallowed so
// that no widget acts on them. A release goes where its press went, wherever
// the focus is by then. Every other event passes.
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

    // Whether the key events delivered to `receiver` are typed text: it, or
    // the focus widget they are for, takes text input.
    static bool entersText(QObject* receiver);

private:
    bool spaceKey(QObject* receiver, QKeyEvent* event);

    Actions m_actions;
    // The space bar is held with the hand lent (its press was swallowed).
    bool m_lending = false;
};
