// The validated number fields: what they judge usable, what can be typed,
// their tooltips and the program writes that keep the owner's slot quiet.

#include <limits>

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "ui/widgets/double_validator.h"
#include "ui/widgets/edit_validator_double.h"
#include "ui/widgets/edit_validator_int.h"

namespace {

QList<bool> judgements(const QSignalSpy& spy) {
    QList<bool> out;
    for (const auto& args : spy) out.append(args.at(0).toBool());
    return out;
}

// The judgements of Qt 6.4's validators that decide what a field takes:
// Invalid edits are refused while typing, Intermediate ones can be typed but
// leave the field invalid.
TEST(EditValidator, QtJudgementsOfTheFieldTexts) {
    struct Case {
        const char* text;
        QValidator::State state;
    };
    doubleValidator decimal(0.2, 5.0, 2, nullptr);
    decimal.setLocale(QLocale::c());
    const Case kDecimal[] = {
        {"", QValidator::Intermediate},     {"e", QValidator::Invalid},
        {"E", QValidator::Invalid},         {"1e3", QValidator::Intermediate},
        {"1e0", QValidator::Acceptable},    {"2.345", QValidator::Invalid},
        {"2.34", QValidator::Acceptable},   {"7.5", QValidator::Intermediate},
        {"0.1", QValidator::Intermediate},  {"-1", QValidator::Invalid},
        {"a", QValidator::Invalid},         {"1,5", QValidator::Intermediate},
    };
    for (const auto& c : kDecimal) {
        SCOPED_TRACE(c.text);
        QString text = c.text;
        int pos = 0;
        EXPECT_EQ(decimal.validate(text, pos), c.state);
    }
    QIntValidator whole(-100, 100, nullptr);
    whole.setLocale(QLocale::c());
    const Case kWhole[] = {
        {"", QValidator::Intermediate}, {"-", QValidator::Intermediate}, {"100", QValidator::Acceptable},
        {"101", QValidator::Intermediate}, {"1000", QValidator::Invalid}, {"1.5", QValidator::Invalid},
        {"x", QValidator::Invalid},
    };
    for (const auto& c : kWhole) {
        SCOPED_TRACE(c.text);
        QString text = c.text;
        int pos = 0;
        EXPECT_EQ(whole.validate(text, pos), c.state);
    }
}

TEST(EditValidator, FieldsJudgeEveryTextChange) {
    struct Case {
        const char* text;
        bool valid;
    };
    const Case kCases[] = {
        {"", false}, {"2.50", true}, {"7.5", false}, {"0.2", true}, {"1e0", true}, {"1e3", false}, {"e", false},
    };
    QLabel owner;
    auto* field = new editValidatorDouble(0.2, 5.0, &owner, 2);
    QSignalSpy spy(field, &editValidator::isValidInput);
    EXPECT_TRUE(field->valid());  // not judged before the first change
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.text);
        field->setText("0.3");
        spy.clear();
        field->setText(c.text);
        EXPECT_EQ(field->valid(), c.valid);
        EXPECT_EQ(judgements(spy), QList<bool>{c.valid});
        EXPECT_EQ(field->validate(), c.valid);
    }

    // A bare field has nothing to judge by and stays as it is.
    editValidator bare(&owner);
    QSignalSpy bareSpy(&bare, &editValidator::isValidInput);
    bare.setText("anything");
    EXPECT_TRUE(bare.valid());
    EXPECT_TRUE(bareSpy.isEmpty());
}

TEST(EditValidator, TypingIsFilteredUntilSetRange) {
    struct Case {
        const char* keys;
        const char* shown;
        bool valid;
    };
    const Case kFiltered[] = {
        {"e", "", true},         // refused: nothing changed, nothing judged
        {"E", "", true},
        {"2.345", "2.34", true},  // the third decimal is refused
        {"7.5", "7.5", false},    // out of range, but can be typed
        {"1x", "1", true},
    };
    for (const auto& c : kFiltered) {
        SCOPED_TRACE(c.keys);
        QLabel owner;
        auto* field = new editValidatorDouble(0.2, 5.0, &owner, 2);
        QTest::keyClicks(field, c.keys);
        EXPECT_EQ(field->text(), c.shown);
        EXPECT_EQ(field->valid(), c.valid);
    }

    QLabel owner;
    auto* field = new editValidatorDouble(0.2, 5.0, &owner, 2);
    field->setRange(-3.47, 0.0);
    QTest::keyClicks(field, "x");
    EXPECT_EQ(field->text(), "x");
    EXPECT_FALSE(field->valid());
    field->setText("-1.5");
    EXPECT_TRUE(field->valid());

    // A whole-number field refuses anything but an integer while typing and
    // judges the range.
    auto* whole = new editValidatorInt(-100, 100, &owner);
    QTest::keyClicks(whole, "1a.5");
    EXPECT_EQ(whole->text(), "15");
    EXPECT_TRUE(whole->valid());
    QTest::keyClicks(whole, "0");
    EXPECT_EQ(whole->text(), "150");
    EXPECT_FALSE(whole->valid());
    whole->setRange(0, 1000);
    whole->setText("999");
    EXPECT_TRUE(whole->valid());
    QTest::keyClick(whole, Qt::Key_End);
    QTest::keyClicks(whole, "x");
    EXPECT_EQ(whole->text(), "999");
}

TEST(EditValidator, TooltipsAndDefaults) {
    QLabel owner;
    editValidatorDouble field(0.1, 12.0, &owner, 2);
    EXPECT_EQ(field.toolTip(), "Min 0.10\nMax 12.00");
    field.setRange(-3.47, 0.0);
    EXPECT_EQ(field.toolTip(), "Min -3.47\nMax 0");
    field.setRange(0.000012345678, 1234567.0);
    EXPECT_EQ(field.toolTip(), "Min 1.23457e-05\nMax 1.23457e+06");

    editValidatorDouble plain(&owner);
    EXPECT_EQ(plain.precision(), 2);
    EXPECT_EQ(plain.minimum(), -1000.0);
    EXPECT_EQ(plain.maximum(), 1000.0);
    EXPECT_EQ(plain.toolTip(), "Min -1000.00\nMax 1000.00");
    EXPECT_EQ(plain.width(), 50);

    editValidatorInt whole(&owner);
    EXPECT_EQ(whole.minimum(), std::numeric_limits<int>::min());
    EXPECT_EQ(whole.maximum(), std::numeric_limits<int>::max());
    editValidatorInt ranged(-100, 100, &owner);
    EXPECT_EQ(ranged.toolTip(), "Min -100\nMax 100");
    ranged.setRange(5, 7);
    EXPECT_EQ(ranged.toolTip(), "Min 5\nMax 7");
}

// The owner (a label here) follows the field through the link recorded by
// connect(); a program write with notify false keeps it quiet.
TEST(EditValidator, SetDoubleSuspendsOnlyTheRecordedLink) {
    QLabel owner;
    auto* field = new editValidatorDouble(0.2, 5.0, &owner, 2);
    ASSERT_TRUE(field->connect(SLOT(setText(QString)), SIGNAL(textChanged(QString))));
    EXPECT_EQ(field->property("slotValueChanged").toByteArray(), QByteArray(SLOT(setText(QString))));
    EXPECT_EQ(field->property("signalValueChanged").toByteArray(), QByteArray(SIGNAL(textChanged(QString))));
    QString plain;  // a receiver of the owner's own, not recorded
    QObject::connect(field, &QLineEdit::textChanged, [&](const QString& t) { plain = t; });
    QSignalSpy spy(field, &editValidator::isValidInput);

    field->setDouble(7.5, false);
    EXPECT_EQ(field->text(), "7.50");
    EXPECT_EQ(owner.text(), "");
    EXPECT_EQ(plain, "7.50");
    EXPECT_TRUE(field->valid());
    EXPECT_EQ(judgements(spy), (QList<bool>{false, true}));

    spy.clear();
    field->setDouble(1.0, true);
    EXPECT_EQ(owner.text(), "1.00");
    EXPECT_EQ(judgements(spy), QList<bool>{true});

    field->setText("2");  // the link is back after the quiet write
    EXPECT_EQ(owner.text(), "2");

    field->setPrecision(3);
    field->setDouble(1.23456, true);
    EXPECT_EQ(owner.text(), "1.235");

    EXPECT_FALSE(field->connect(SLOT(noSuchSlot(QString)), SIGNAL(textChanged(QString))));
    EXPECT_EQ(field->property("slotValueChanged").toByteArray(), QByteArray(SLOT(setText(QString))));
}

TEST(EditValidator, SetIntWritesAndLeavesTheFieldValid) {
    QLabel owner;
    auto* field = new editValidatorInt(-100, 100, &owner);
    QString followed;
    QObject::connect(field, &QLineEdit::textChanged, [&](const QString& t) { followed = t; });
    QSignalSpy spy(field, &editValidator::isValidInput);
    field->setInt(250);
    EXPECT_EQ(field->text(), "250");
    EXPECT_EQ(followed, "250");  // other links on textChanged run as usual
    EXPECT_TRUE(field->valid());
    EXPECT_EQ(judgements(spy), (QList<bool>{false, true}));
}

}  // namespace

namespace {

// Run under a German locale (its own ctest entry): the texts are still
// written and judged with a decimal point.
TEST(EditValidatorEnv, NumberTextsKeepTheDecimalPointUnderAGermanLocale) {
    ASSERT_EQ(QLocale().decimalPoint(), ",") << "the environment should name a German locale";
    QLabel owner;
    auto* field = new editValidatorDouble(0.2, 5.0, &owner, 2);
    field->setText("1.50");
    EXPECT_TRUE(field->valid());
    field->setDouble(2.25, false);
    EXPECT_EQ(field->text(), "2.25");
    field->clear();
    QTest::keyClicks(field, "3.75");
    EXPECT_EQ(field->text(), "3.75");
    EXPECT_TRUE(field->valid());

    auto* whole = new editValidatorInt(0, 5000, &owner);
    whole->setText("1.000");  // no group separators
    EXPECT_FALSE(whole->valid());
    whole->setInt(1000);
    EXPECT_EQ(whole->text(), "1000");
}

}  // namespace
