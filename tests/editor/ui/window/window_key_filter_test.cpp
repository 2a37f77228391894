#include <functional>
#include <string>
#include <utility>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTextEdit>
#include <QToolButton>
#include <gtest/gtest.h>

#include "ui/widgets/edit_validator_double.h"
#include "ui/widgets/edit_validator_int.h"
#include "ui/window/window_key_filter.h"

namespace {

// Calls `seen` for each space bar event that reaches the widget itself.
class spy : public QObject {
public:
    spy(QWidget* widget, std::function<void()> seen) : QObject(widget), m_widget(widget), m_seen(std::move(seen)) {
        widget->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        const bool key = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
        if (watched == m_widget && key && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) m_seen();
        return false;
    }

private:
    QWidget* m_widget;
    std::function<void()> m_seen;
};

TEST(WindowKeyFilter, SpaceHoldsTheTemporaryToolAndEscapeLeavesFullScreen) {
    std::string log;
    QObject owner;
    auto* keys = new windowKeyFilter({[&] { log += "hand "; }, [&] { log += "restore "; },
                                      [&] { log += "leave "; }, nullptr},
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

// With the pointer over the view the space bar lends the hand whatever
// widget has the keyboard, and that widget never sees it, unless the widget
// would type the space or a popup is open; with the pointer elsewhere the
// widget takes it. A number field refuses a space, and a spin box drops one
// at either end of its number: they lend the hand as a button does.
TEST(WindowKeyFilter, OverTheViewTheHandComesBeforeTheFocusedControl) {
    std::string log;
    bool overView = true;
    QObject owner;
    auto* keys = new windowKeyFilter(
        {[&] { log += "hand "; }, [&] { log += "restore "; }, {}, [&] { return overView; }}, &owner);
    qApp->installEventFilter(keys);

    const auto lineEdit = [](QWidget& f, const char* text, QValidator* validator) {
        auto* edit = new QLineEdit(text, &f);
        if (validator) edit->setValidator(validator);
        return edit;
    };
    const auto comboBox = [](QWidget& f, bool editable, QValidator* validator) {
        auto* combo = new QComboBox(&f);
        combo->setEditable(editable);
        combo->addItem("42");
        if (validator) combo->setValidator(validator);
        return combo;
    };
    struct Case {
        const char* name;
        std::function<QWidget*(QWidget& form)> make;
        bool typesSpace;
        // Whether the widget takes the space with the pointer elsewhere: one
        // left unused travels up to its window, which lends the hand.
        bool usesSpace = true;
    };
    const Case kCases[] = {
        {"a button", [](QWidget& f) { return new QPushButton("OK", &f); }, false},
        {"a check box", [](QWidget& f) { return new QCheckBox("Preview", &f); }, false},
        {"a tool button", [](QWidget& f) { return new QToolButton(&f); }, false},
        {"a combo box", [&](QWidget& f) { return comboBox(f, false, nullptr); }, false},
        {"a list", [](QWidget& f) { return new QListWidget(&f); }, false},
        {"a line edit", [&](QWidget& f) { return lineEdit(f, "Dusk", nullptr); }, true},
        {"a read-only line edit",
         [&](QWidget& f) {
             QLineEdit* edit = lineEdit(f, "Dusk", nullptr);
             edit->setReadOnly(true);
             return edit;
         },
         false, false},
        {"a full line edit",
         [&](QWidget& f) {
             QLineEdit* edit = lineEdit(f, "Dusk", nullptr);
             edit->setMaxLength(4);
             return edit;
         },
         false},
        {"a line edit with an integer validator",
         [&](QWidget& f) { return lineEdit(f, "12", new QIntValidator(&f)); }, false},
        {"a line edit whose validator takes words",
         [&](QWidget& f) {
             return lineEdit(f, "Dusk", new QRegularExpressionValidator(QRegularExpression("[A-Za-z ]*"), &f));
         },
         true},
        {"a spin box",
         [](QWidget& f) {
             auto* spin = new QSpinBox(&f);
             spin->setValue(12);
             spin->findChild<QLineEdit*>()->setCursorPosition(1);
             return spin;
         },
         false},
        {"a double spin box with a suffix",
         [](QWidget& f) {
             auto* spin = new QDoubleSpinBox(&f);
             spin->setSuffix(" EV");
             spin->setValue(1.5);
             return spin;
         },
         false},
        {"the editor's whole-number field",
         [](QWidget& f) {
             auto* field = new editValidatorInt(1, 3000, &f);
             field->setInt(2000);
             return field;
         },
         false},
        {"the editor's decimal field",
         [](QWidget& f) {
             auto* field = new editValidatorDouble(0.2, 5.0, &f, 2);
             field->setDouble(1.5, false);
             return field;
         },
         false},
        {"the editor's decimal field after its range changed",
         [](QWidget& f) {
             auto* field = new editValidatorDouble(0.2, 5.0, &f, 2);
             field->setRange(-3.47, 0.0);  // typing is no longer filtered
             field->setDouble(-1.5, false);
             return field;
         },
         false},
        {"an editable combo box", [&](QWidget& f) { return comboBox(f, true, nullptr); }, true},
        {"an editable combo box of numbers", [&](QWidget& f) { return comboBox(f, true, new QIntValidator(&f)); },
         false},
        {"a plain text edit", [](QWidget& f) { return new QPlainTextEdit(&f); }, true},
        {"a text edit", [](QWidget& f) { return new QTextEdit(&f); }, true},
    };
    for (const Case& c : kCases) {
        for (const bool over : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (over ? " over the view" : " elsewhere"));
            overView = over;
            log.clear();
            QWidget form;
            QWidget* widget = c.make(form);
            int seen = 0;
            spy counter(widget, [&seen] { ++seen; });
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
            QApplication::sendEvent(widget, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, " ");
            QApplication::sendEvent(widget, &release);
            const bool lent = over ? !c.typesSpace : !c.usesSpace;
            EXPECT_EQ(log, lent ? "hand restore " : "");
            // Unused, the press reached the widget before its window.
            EXPECT_EQ(seen, lent ? (over ? 0 : 1) : 2) << "the widget's own space";
        }
    }

    // An open popup keeps the keys.
    overView = true;
    log.clear();
    QMenu menu;
    menu.addAction("Default");
    menu.popup(QPoint(0, 0));
    ASSERT_EQ(QApplication::activePopupWidget(), &menu);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
    EXPECT_FALSE(keys->eventFilter(&menu, &press));
    EXPECT_EQ(log, "");
    menu.close();
    qApp->removeEventFilter(keys);
}

// A repeat of the held bar that comes as a release, with the bar still down,
// and a press at the same time (Qt calls them repeats only when both have
// come in): over the view the hand goes on; where the focused control took
// the bar, no hand is lent by the press.
TEST(WindowKeyFilter, ARepeatTakenForAReleaseAndAPressChangesNothing) {
    std::string log;
    bool overView = true;
    bool down = false;
    QObject owner;
    windowKeyFilter keys({[&] { log += "hand "; }, [&] { log += "restore "; }, {}, [&] { return overView; },
                          [&](const QKeyEvent&) { return down; }},
                         &owner);
    QWidget form;
    auto* button = new QPushButton("Cancel", &form);
    const auto space = [&](QEvent::Type type, quint64 time) {
        QKeyEvent event(type, Qt::Key_Space, Qt::NoModifier, " ");
        event.setTimestamp(time);
        return keys.eventFilter(button, &event);
    };
    struct Step {
        QEvent::Type type;
        quint64 time;
        bool down, overView, swallowed;
        const char* log;
    };
    const Step kSteps[] = {
        {QEvent::KeyPress, 100, true, true, true, "hand "},
        {QEvent::KeyRelease, 700, true, true, true, "hand "},  // still down: a repeat
        {QEvent::KeyPress, 700, true, true, true, "hand "},
        {QEvent::KeyRelease, 900, false, true, true, "hand restore "},
        // Taken by the button with the pointer elsewhere, then over the view.
        {QEvent::KeyPress, 1000, true, false, false, "hand restore "},
        {QEvent::KeyRelease, 1600, true, true, false, "hand restore "},
        {QEvent::KeyPress, 1600, true, true, false, "hand restore "},
        {QEvent::KeyRelease, 1800, false, true, false, "hand restore "},
    };
    for (const Step& s : kSteps) {
        SCOPED_TRACE(std::to_string(s.time) + (s.type == QEvent::KeyPress ? " press" : " release"));
        down = s.down;
        overView = s.overView;
        EXPECT_EQ(space(s.type, s.time), s.swallowed);
        EXPECT_EQ(log, s.log);
    }
}

}  // namespace
