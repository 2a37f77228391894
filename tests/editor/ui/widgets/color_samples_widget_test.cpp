// One colour row of the colour dialogs: its numbers, the target following
// the source for the colour-tuning pipette, typing, and the pipette button.

#include "ui/widgets/color_samples_widget.h"

#include <cmath>
#include <numbers>

#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QTranslator>
#include <gtest/gtest.h>

#include "ui/widgets/edit_validator_double.h"
#include "ui/widgets/gamut_widget.h"
#include "vivirovar/init.h"

namespace {

// The hue values the row stores are in radians while its fields show degrees, so expected hues are
// written in multiples of pi.
constexpr float kPi = std::numbers::pi_v<float>;

class ColorSamples : public testing::Test {
protected:
    // Runs once before any test in the suite, since every test builds colours through vov.
    static void SetUpTestSuite() { vov::init(); }

    // Finds a row's fields by object name, which the tests treat as the row's field names.
    editValidatorDouble* field(const colorSamplesWidget& row, const char* name) {
        return row.findChild<editValidatorDouble*>(name);
    }
    // Replaces a field's text by typing, as the user does.
    void type(editValidatorDouble* edit, const QString& text) {
        // Target fields start disabled, and key clicks do not reach a disabled edit, so the field
        // is enabled first. selectAll makes the keys replace the old text, and an empty text
        // becomes one Backspace that deletes the selection.
        edit->setEnabled(true);
        edit->selectAll();
        if (text.isEmpty())
            QTest::keyClick(edit, Qt::Key_Backspace);
        else
            QTest::keyClicks(edit, text);
    }

    // Parent for every row and the gamut widget, so they are built inside a widget tree as in a
    // dialog.
    QWidget m_dialog;
};

TEST_F(ColorSamples, AValueShowsItsNumbersAndTheColourTuningTargetFollows) {
    for (enumToolType tool : {toolDialogPipette8, toolDialogPipette9}) {
        SCOPED_TRACE(int(tool));
        colorSamplesWidget row(&m_dialog, 0);
        row.setToolType(tool);
        row.setSourceColorValue(vov::color::_bch(0.5f, 0.355f, -kPi / 2));
        // The chroma 0.355 is shown as a percentage with two decimals, 35.50. The hue -pi/2 is
        // wrapped into [0, 2 pi) as 3 pi/2, which is shown as 270.00 degrees.
        EXPECT_EQ(field(row, "sourceChroma")->text(), "35.50");
        EXPECT_EQ(field(row, "sourceHue")->text(), "270.00");
        const ui_color source = row.getSourceColor();
        EXPECT_FLOAT_EQ(source.point.c, 0.355f);
        EXPECT_NEAR(source.point.h, 3 * kPi / 2, 1e-5f);
        EXPECT_EQ(source.color.values[0], 0.5f);
        EXPECT_EQ(source.color.values[2], source.point.h);
        // Only tool 8, colour tuning, copies the source into the target; tool 9 leaves the target
        // at zero, shown as "0".
        const bool follows = tool == toolDialogPipette8;
        EXPECT_EQ(field(row, "targetChroma")->text(), follows ? "35.50" : "0");
        EXPECT_EQ(field(row, "targetHue")->text(), follows ? "270.00" : "0");
        EXPECT_EQ(row.getTargetColor().point.c, follows ? source.point.c : 0.f);
    }
}

TEST_F(ColorSamples, TypingASourceMovesTheTargetOnlyForColourTuning) {
    for (enumToolType tool : {toolDialogPipette8, toolDialogPipette2}) {
        SCOPED_TRACE(int(tool));
        colorSamplesWidget row(&m_dialog, 1);
        row.setToolType(tool);
        QSignalSpy sources(&row, &colorSamplesWidget::sourceColorChanged);
        QSignalSpy targets(&row, &colorSamplesWidget::targetColorChanged);
        type(field(row, "sourceHue"), "90");
        type(field(row, "sourceChroma"), "40");
        EXPECT_GT(sources.size(), 0);
        // Even when the target follows the source, typing in the source emits only
        // sourceColorChanged.
        EXPECT_EQ(targets.size(), 0);
        EXPECT_FLOAT_EQ(row.getSourceColor().point.c, 0.4f);
        EXPECT_NEAR(row.getSourceColor().point.h, kPi / 2, 1e-6f);
        const bool follows = tool == toolDialogPipette8;
        // The copied texts keep what was typed, "40" and "90", unlike the two-decimal texts that
        // setSourceColorValue writes.
        EXPECT_EQ(field(row, "targetChroma")->text(), follows ? "40" : "0");
        EXPECT_EQ(field(row, "targetHue")->text(), follows ? "90" : "0");
        EXPECT_FLOAT_EQ(row.getTargetColor().point.c, follows ? 0.4f : 0.f);
        EXPECT_NEAR(row.getTargetColor().point.h, follows ? kPi / 2 : 0.f, 1e-6f);
    }
}

TEST_F(ColorSamples, ClearingAndWrappingFields) {
    colorSamplesWidget row(&m_dialog, 0);
    row.setToolType(toolDialogPipette9);
    type(field(row, "sourceChroma"), "25");
    type(field(row, "targetChroma"), "30");
    QSignalSpy sources(&row, &colorSamplesWidget::sourceColorChanged);
    QSignalSpy targets(&row, &colorSamplesWidget::targetColorChanged);
    type(field(row, "sourceChroma"), "");
    // An emptied source field emits nothing and keeps the last accepted value, 25 percent.
    EXPECT_EQ(sources.size(), 0);
    EXPECT_FLOAT_EQ(row.getSourceColor().percent, 25.f);
    type(field(row, "targetChroma"), "");
    // An emptied target field, by contrast, emits once and sets both the percent and the chroma to
    // zero.
    EXPECT_EQ(targets.size(), 1);
    EXPECT_EQ(row.getTargetColor().percent, 0.f);
    EXPECT_EQ(row.getTargetColor().point.c, 0.f);

    type(field(row, "targetHue"), "360");
    // A hue of 360 degrees wraps to 0 for the target and the source alike.
    EXPECT_EQ(row.getTargetColor().point.h, 0.f);
    type(field(row, "sourceHue"), "360");
    EXPECT_EQ(row.getSourceColor().point.h, 0.f);
}

TEST_F(ColorSamples, AHugeHueReturnsAtOnceAndANonFiniteOneIsRefused) {
    colorSamplesWidget row(&m_dialog, 0);
    row.setToolType(toolDialogPipette9);
    // Adding 2 pi to 1e30 changes nothing: the wrap must not count turns.
    row.textChangedSourceColorH("1e30");
    const float h = row.getSourceColor().point.h;
    // The wrap must bring even 1e30 into [0, 2 pi).
    EXPECT_GE(h, 0.f);
    EXPECT_LT(h, 2 * kPi);
    row.textChangedTargetColorH("1e30");
    EXPECT_LT(row.getTargetColor().point.h, 2 * kPi);

    type(field(row, "sourceHue"), "90");
    QSignalSpy sources(&row, &colorSamplesWidget::sourceColorChanged);
    row.textChangedSourceColorH("inf");
    row.setSourceColorValue(vov::color::_bch(1.f, 0.5f, INFINITY));
    // Neither a typed "inf" nor an infinite hue passed in emits anything. Both the stored hue and
    // the field text stay at 90 degrees.
    EXPECT_EQ(sources.size(), 0);
    EXPECT_NEAR(row.getSourceColor().point.h, kPi / 2, 1e-6f);
    EXPECT_EQ(field(row, "sourceHue")->text(), "90");
}

TEST_F(ColorSamples, OnlyTheFirstRowShowsHeadersAndThePipetteAsksForItsTool) {
    colorSamplesWidget first(&m_dialog, 0), second(&m_dialog, 1);
    // The first row is 274 x 88 with its header labels showing.
    EXPECT_EQ(first.size(), QSize(274, 88));
    for (auto* row : {&first, &second}) {
        int headers = 0;
        for (auto* label : row->findChildren<QLabel*>())
            if (!label->isHidden() && (label->text() == "Source Color" || label->text() == "Target Color"))
                ++headers;
        // Only the row with index 0 shows the Source Color and Target Color headers.
        EXPECT_EQ(headers, row == &first ? 2 : 0);
        // Target fields start disabled, while source fields start enabled.
        EXPECT_FALSE(field(*row, "targetChroma")->isEnabled());
        EXPECT_TRUE(field(*row, "sourceChroma")->isEnabled());
    }

    QList<std::pair<int, bool>> asked;
    QObject::connect(&first, &colorSamplesWidget::setCurrentPipetteTool,
                     [&](enumToolType tool, bool on) { asked.append({int(tool), on}); });
    QSignalSpy current(&first, &colorSamplesWidget::setCurrentColorSamplesWidget);
    first.checkPipetteButton(true);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0], std::make_pair(8, true));
    // checkPipetteButton only asks for the pipette tool (number 8, on) and does not make the row
    // current.
    EXPECT_EQ(current.size(), 0);
    // A click toggles the button off again and makes the row current.
    first.findChild<QToolButton*>("pipette")->click();
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[1], std::make_pair(8, false));
    // A user click both toggles the tool off and emits setCurrentColorSamplesWidget.
    EXPECT_EQ(current.size(), 1);
}

TEST_F(ColorSamples, AnAcceptedSourceLocksItsTargetWhileItsTextIsInvalid) {
    colorSamplesWidget row(&m_dialog, 0);
    row.setToolType(toolDialogPipette9);
    type(field(row, "sourceChroma"), "150");  // beyond 100: locked? not yet forced
    // Typing a valid source does not enable the target by itself; forceEnableTargetEdit is needed
    // first.
    EXPECT_FALSE(field(row, "targetChroma")->isEnabled());
    row.forceEnableTargetEdit(true);
    EXPECT_TRUE(field(row, "targetChroma")->isEnabled());
    type(field(row, "sourceChroma"), "150");
    EXPECT_FALSE(field(row, "targetHue")->isEnabled());
    // Once forced, a source chroma of 150 is invalid, so the target fields are disabled and
    // validSource() is false. Typing 50 restores them.
    EXPECT_FALSE(row.validSource());
    type(field(row, "sourceChroma"), "50");
    EXPECT_TRUE(field(row, "targetHue")->isEnabled());
    EXPECT_TRUE(row.valid());
}

TEST_F(ColorSamples, RussianReachesTheHeadersAndTheTooltips) {
    QTranslator translator;
    // Loads the Russian catalogue from the Qt resource at that path; the test fails outright if it
    // is missing.
    ASSERT_TRUE(translator.load(QStringLiteral(":/translations/translations/ru_RU.qm")));
    QCoreApplication::installTranslator(&translator);
    {
        colorSamplesWidget row(&m_dialog, 0);
        QStringList texts;
        for (auto* label : row.findChildren<QLabel*>()) texts << label->text();
        EXPECT_TRUE(texts.contains(QStringLiteral("Исходный цвет")));
        EXPECT_TRUE(texts.contains(QStringLiteral("Целевой цвет")));
        EXPECT_EQ(row.findChild<QToolButton*>("pipette")->toolTip(),
                  QStringLiteral("Выбрать точку исходного цвета"));
        _gamut_widget gamut(&m_dialog);
        EXPECT_TRUE(gamut.toolTip().startsWith(QStringLiteral("Выберите целевой цвет")));
    }
    // Removing the translator here keeps the Russian texts out of later tests.
    QCoreApplication::removeTranslator(&translator);
}

}  // namespace
