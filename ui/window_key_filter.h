#pragma once
// The main window's application-wide keys: holding the space bar gives the
// view its temporary scrolling hand, releasing it restores the tool; Escape
// leaves full screen. Auto-repeats change nothing. The space bar's events
// are swallowed so that no widget acts on them; every other event passes.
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
    void keyPressed(QKeyEvent* event);
    void keyReleased(QKeyEvent* event);

    Actions m_actions;
};
