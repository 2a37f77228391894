/*
 * Checks the window's key filter by feeding it key events, both directly and through the
 * application: a held space bar lends the hand until a release that is not a repeat restores the
 * tool before it, Escape runs the leave callback without being consumed, and other keys pass
 * untouched.
 */
#include <string>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <gtest/gtest.h>

#include "ui/window_key_filter.h"

namespace {

TEST(WindowKeyFilter, SpaceHoldsTheTemporaryToolAndEscapeLeavesFullScreen) {
    std::string log;
    QObject owner;
    auto* keys = new windowKeyFilter({[&] { log += "hand "; }, [&] { log += "restore "; },
                                      [&] { log += "leave "; }},
                                     &owner);
    qApp->installEventFilter(keys);
    QLineEdit field;  // any widget of the application

    struct Step {
        QEvent::Type type;
        int key;
        bool repeat;
        bool swallowed;
        const char* log;
    };
    // Repeats, whether press or release, are swallowed without touching the log; only the release
    // with no repeat flag calls restore.
    const Step kSteps[] = {
        {QEvent::KeyPress, Qt::Key_Space, false, true, "hand "},
        {QEvent::KeyPress, Qt::Key_Space, true, true, "hand "},  // held: repeats
        {QEvent::KeyRelease, Qt::Key_Space, true, true, "hand "},
        {QEvent::KeyRelease, Qt::Key_Space, false, true, "hand restore "},
        {QEvent::KeyPress, Qt::Key_Escape, false, false, "hand restore leave "},
        {QEvent::KeyPress, Qt::Key_A, false, false, "hand restore leave "},
    };
    for (const auto& s : kSteps) {
        SCOPED_TRACE(std::to_string(s.key) + (s.type == QEvent::KeyPress ? " press" : " release"));
        QKeyEvent event(s.type, s.key, Qt::NoModifier, s.key == Qt::Key_A ? "a" : "", s.repeat);
        EXPECT_EQ(keys->eventFilter(&field, &event), s.swallowed);
        EXPECT_EQ(log, s.log);
    }
    // Installed on the application, it keeps the space bar from the widget.
    log.clear();
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
    QApplication::sendEvent(&field, &space);
    QKeyEvent spaceUp(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, " ");
    QApplication::sendEvent(&field, &spaceUp);
    // sendEvent runs the application's filters first, so the swallowed space never reaches the
    // field and its text stays empty, while the letter below is typed.
    EXPECT_EQ(field.text(), "");
    EXPECT_EQ(log, "hand restore ");
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, "b");
    QApplication::sendEvent(&field, &letter);
    EXPECT_EQ(field.text(), "b");
    qApp->removeEventFilter(keys);
}

}  // namespace
