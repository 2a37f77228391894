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
    QWidget field;  // a window of the application, where no widget uses the space bar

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
        // A new press: the release of the last one went to another program.
        {QEvent::KeyPress, Qt::Key_Space, false, true, "hand restore hand "},
        {QEvent::KeyRelease, Qt::Key_Space, false, true, "hand restore hand restore "},
        {QEvent::KeyPress, Qt::Key_Escape, false, false, "hand restore hand restore leave "},
        {QEvent::KeyPress, Qt::Key_A, false, false, "hand restore hand restore leave "},
    };
    for (const auto& s : kSteps) {
        SCOPED_TRACE(std::to_string(s.key) + (s.type == QEvent::KeyPress ? " press" : " release"));
        QKeyEvent event(s.type, s.key, Qt::NoModifier, s.key == Qt::Key_A ? "a" : "", s.repeat);
        EXPECT_EQ(keys->eventFilter(&field, &event), s.swallowed);
        EXPECT_EQ(log, s.log);
    }
    // Installed on the application, it leaves the space bar to a field of a
    // window that takes text, and lends no hand there; a read-only field
    // leaves it unused, to its window, which lends the hand.
    struct Field {
        bool readOnly;
        const char* text;
        const char* log;
    };
    for (const Field& f : {Field{false, "a b", ""}, Field{true, "", "hand restore "}}) {
        SCOPED_TRACE(f.readOnly ? "read-only" : "writable");
        log.clear();
        QWidget form;
        QLineEdit edit(&form);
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
