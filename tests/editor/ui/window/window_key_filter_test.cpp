#include <string>
#include <utility>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <gtest/gtest.h>

#include "ui/window/window_key_filter.h"

namespace {

TEST(WindowKeyFilter, SpaceHoldsTheTemporaryToolAndEscapeLeavesFullScreen) {
    std::string log;
    QObject owner;
    auto* keys = new windowKeyFilter({[&] { log += "hand "; }, [&] { log += "restore "; },
                                      [&] { log += "leave "; }},
                                     &owner);
    qApp->installEventFilter(keys);
    QWidget field;  // any widget of the application that takes no text

    struct Step {
        QEvent::Type type;
        int key;
        bool repeat;
        bool swallowed;
        const char* log;
    };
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
    // Installed on the application, it leaves the space bar to a field that
    // takes text, read-only ones aside, and lends no hand there.
    struct Field {
        bool readOnly;
        const char* text;
        const char* log;
    };
    for (const Field& f : {Field{false, "a b", ""}, Field{true, "", "hand restore "}}) {
        SCOPED_TRACE(f.readOnly ? "read-only" : "writable");
        log.clear();
        QLineEdit edit;
        edit.setReadOnly(f.readOnly);
        for (const auto& [key, text] : {std::pair{Qt::Key_A, "a"}, {Qt::Key_Space, " "}, {Qt::Key_B, "b"}}) {
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
            QApplication::sendEvent(&edit, &press);
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
            QApplication::sendEvent(&edit, &release);
        }
        if (!f.readOnly) { EXPECT_EQ(edit.text(), f.text); }
        QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
        QApplication::sendEvent(&field, &space);
        QKeyEvent spaceUp(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, " ");
        QApplication::sendEvent(&field, &spaceUp);
        EXPECT_EQ(log, std::string(f.log) + "hand restore ");
    }
    qApp->removeEventFilter(keys);
}

}  // namespace
