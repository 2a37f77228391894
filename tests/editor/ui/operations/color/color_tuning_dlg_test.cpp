// The Color Tuning dialog in the real main window: its rows and their
// buttons, the recipe text and steps, presets, the target mark on the gamut
// view, refused sources, the recipe of two rows applied back, and the round
// trip from its tool-bar button to one undo step.

#include "ui/operations/color/color_tuning_dlg.h"

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include <cmath>
#include <map>
#include <memory>
#include <numbers>

#include <gtest/gtest.h>

#include "core/display/bitmap_image_rgb32.h"
#include "core/facade/doraravovoz.h"
#include "core/display/image_converter.h"
#include "core/recipes/recipe.h"
#include "core/recipes/recipe_operation.h"
#include "editor/support/real_dialog_fixture.h"
#include "ui/widgets/color_rect.h"
#include "ui/widgets/color_samples_widget.h"
#include "ui/widgets/edit_validator_double.h"
#include "ui/widgets/gamut_widget.h"
#include "vivirovar/internal_image.h"

namespace {

using e_type = _operation_ui::e_operation_type;
using status = operationBaseDlg::preview_status;

// Returns one of a row's numeric edits by object name (sourceChroma, sourceHue, targetChroma or
// targetHue), or null if the row has none by that name.
editValidatorDouble* field(const colorSamplesWidget* row, const char* name) {
    return row->findChild<editValidatorDouble*>(name);
}

// Replaces a field's text by typing, as the user does.
void retype(editValidatorDouble* edit, const QString& text) {
    // Enabling first lets the test type into an edit the dialog may have disabled. selectAll makes
    // the typed text replace the old text instead of adding to it.
    edit->setEnabled(true);
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

// The display colour of the neutral grey the dialog shows for "nothing".
QColor neutral() {
    // Turns a fixed colour value into a display colour through the shared image converter. The
    // target swatch is compared against it when the mark lies in a refused spot.
    return _doraravovoz::instance()->getImageConverter()->get_color(vov::color::_vav(1.f, 0.f, 0.f), 0.25494695f);
}

// Fixture over a dialog the fixture owns. Its open() also shows the dialog, so child visibility
// matches an opened dialog.
class ColorTuningDialog : public OwnedDialogTest<colorTuningDlg> {
protected:
    colorTuningDlg& open() {
        auto& dlg = OwnedDialogTest::open();
        dlg.show();
        return dlg;
    }
    // Types a source into a row (its target follows).
    static void source(colorSamplesWidget* row, const char* chroma, const char* hue) {
        // Chroma is typed before hue, each through key clicks into the row's edit.
        retype(field(row, "sourceChroma"), chroma);
        retype(field(row, "sourceHue"), hue);
    }
    static void target(colorSamplesWidget* row, const char* chroma, const char* hue) {
        retype(field(row, "targetChroma"), chroma);
        retype(field(row, "targetHue"), hue);
    }
    // Two rows: 30 % at 110 degrees moved to 35.5 % at 120, and 40 % at 250
    // left where it is.
    colorTuningDlg& twoRows() {
        // Row 0 gets a moved target. checkButtons lets Add new turn on once row 0 has a source,
        // and the click adds row 1. Row 1's target is never typed, so it equals its source, which
        // is why the recipe repeats the pair 40.000, 250.000.
        auto& dlg = open();
        source(dlg.rows()[0], "30", "110");
        target(dlg.rows()[0], "35.5", "120");
        dlg.checkButtons();
        QTest::mouseClick(dlg.addNewButton(), Qt::LeftButton);
        source(dlg.rows()[1], "40", "250");
        dlg.checkButtons();
        return dlg;
    }
};

TEST_F(ColorTuningDialog, ItOpensWithOneEmptyRowAndNothingToCommit) {
    auto& dlg = open();
    ASSERT_EQ(dlg.rows().size(), 1);
    // Row ids count from 0 in the order the rows are created.
    EXPECT_EQ(dlg.rows()[0]->getWidgetID(), 0);
    EXPECT_EQ(dlg.currentRow(), dlg.rows()[0]);
    dlg.checkButtons();
    EXPECT_FALSE(dlg.addNewButton()->isEnabled());
    EXPECT_FALSE(dlg.removeLastButton()->isEnabled());
    EXPECT_FALSE(dlg.okButton()->isEnabled());
    EXPECT_TRUE(dlg.isDefault());
    // The grey view of a row without a source.
    ASSERT_NE(dlg.gamutPicture(), nullptr);
    EXPECT_EQ(dlg.gamutPicture()->width(), 401);
    EXPECT_FALSE(dlg.gamutView()->isEnabled());
    EXPECT_EQ(dlg.gamutView()->getMarker(), QPoint(-1, -1));
    // The recipe holds twelve numbers, four per row for three rows. Each row gives target chroma,
    // target hue, source chroma and source hue, as the two-row test shows. Here every one is zero.
    EXPECT_EQ(dlg._get_operations().getRecipe(),
              "Color Tuning(0.000, 0.000, 0.000, 0.000, 0.000, 0.000, 0.000, 0.000, 0.000, 0.000, 0.000, 0.000)");

    // A second opening starts over.
    dlg.hide();
    // Hiding the dialog leaves its window title as "Color Tuning".
    EXPECT_EQ(dlg.windowTitle(), "Color Tuning");
}

TEST_F(ColorTuningDialog, RowsAreAddedOnceTheCurrentOneHasASourceAndRemovedDownToOne) {
    auto& dlg = open();
    source(dlg.rows()[0], "30", "110");
    // A single typed source already registers one constraint.
    EXPECT_EQ(dlg.constraints().size(), 1u);
    dlg.checkButtons();
    EXPECT_TRUE(dlg.addNewButton()->isEnabled());
    EXPECT_TRUE(dlg.okButton()->isEnabled());
    EXPECT_TRUE(dlg.gamutView()->isEnabled());
    // With a source, the mark sits at the centre (200, 200) of the 401-pixel-wide picture.
    EXPECT_EQ(dlg.gamutView()->getMarkerX(), QPoint(200, 200));

    QTest::mouseClick(dlg.addNewButton(), Qt::LeftButton);
    ASSERT_EQ(dlg.rows().size(), 2);
    EXPECT_EQ(dlg.currentRow()->getWidgetID(), 1);
    EXPECT_TRUE(dlg.removeLastButton()->isEnabled());
    dlg.checkButtons();
    // The new row has no source yet.
    EXPECT_FALSE(dlg.addNewButton()->isEnabled());
    EXPECT_FALSE(dlg.okButton()->isEnabled());

    source(dlg.rows()[1], "40", "250");
    dlg.checkButtons();
    ASSERT_TRUE(dlg.addNewButton()->isEnabled());
    QTest::mouseClick(dlg.addNewButton(), Qt::LeftButton);
    ASSERT_EQ(dlg.rows().size(), 3);
    EXPECT_EQ(dlg.rows()[2]->getWidgetID(), 2);
    source(dlg.rows()[2], "50", "20");
    dlg.checkButtons();
    // Add new stays off once three rows exist, even though the third row has a source.
    EXPECT_FALSE(dlg.addNewButton()->isEnabled());
    EXPECT_EQ(dlg.constraints().size(), 3u);

    // With three rows "Add new" only enables "Remove last".
    dlg.removeLastButton()->setEnabled(false);
    // Remove last was turned off by hand, so this call shows that with three rows the handler adds
    // no row but turns Remove last back on.
    dlg.buttonAddNewClicked();
    EXPECT_EQ(dlg.rows().size(), 3);
    EXPECT_TRUE(dlg.removeLastButton()->isEnabled());

    // Each removal drops the matching constraint. Remove last turns off once one row is left, and
    // the current row goes back to row 0.
    QTest::mouseClick(dlg.removeLastButton(), Qt::LeftButton);
    EXPECT_EQ(dlg.rows().size(), 2);
    EXPECT_EQ(dlg.constraints().size(), 2u);
    EXPECT_TRUE(dlg.removeLastButton()->isEnabled());
    QTest::mouseClick(dlg.removeLastButton(), Qt::LeftButton);
    EXPECT_EQ(dlg.rows().size(), 1);
    EXPECT_EQ(dlg.constraints().size(), 1u);
    EXPECT_EQ(dlg.currentRow(), dlg.rows()[0]);
    EXPECT_FALSE(dlg.removeLastButton()->isEnabled());
}

TEST_F(ColorTuningDialog, TwoRowsGiveTwoStepsAndTwelveNumbers) {
    auto& dlg = twoRows();
    const _operation_ui op = dlg._get_operations();
    EXPECT_EQ(op.get_type(), e_type::OT_COLOR_TUNING);
    EXPECT_EQ(op.get_description(), "Color Tuning");
    // Row 0 gives 35.5, 120, 30, 110 (target before source). Row 1 repeats its source as its
    // target. The third row's slot stays at zero.
    EXPECT_EQ(op.getRecipe(),
              "Color Tuning(35.500, 120.000, 30.000, 110.000, 40.000, 250.000, 40.000, 250.000, "
              "0.000, 0.000, 0.000, 0.000)");
    const auto steps = op.get_operation_list();
    ASSERT_EQ(steps.size(), 2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(steps[i].get_name_driver(), "color-correction");
        const auto params = steps[i].get_parameters();
        EXPECT_EQ(params.size(), 4u);
        // The expected values come from each row's colours converted to _vav with -1 as the second
        // argument. Keys e and f take values[1] and values[2] of the source, and the same keys
        // with suffix n take them from the target.
        const ui_color s = dlg.rows()[i]->getSourceColor();
        const ui_color t = dlg.rows()[i]->getTargetColor();
        const vov::color::_vav sv(s.color, -1.f), tv(t.color, -1.f);
        const std::string n = std::to_string(i);
        EXPECT_EQ(params.get_float("color-correction.e" + n), sv.values[1]);
        EXPECT_EQ(params.get_float("color-correction.f" + n), sv.values[2]);
        EXPECT_EQ(params.get_float("color-correction.e" + n + "n"), tv.values[1]);
        EXPECT_EQ(params.get_float("color-correction.f" + n + "n"), tv.values[2]);
    }
    // Row 0 moves, row 1 stays.
    EXPECT_NE(steps[0].get_parameters().get_float("color-correction.e0"),
              steps[0].get_parameters().get_float("color-correction.e0n"));
    EXPECT_EQ(steps[1].get_parameters().get_float("color-correction.e1"),
              steps[1].get_parameters().get_float("color-correction.e1n"));
}

TEST_F(ColorTuningDialog, APresetOfTwoRowsHasEightKeysAndSetsTwoRows) {
    auto& dlg = twoRows();
    _preset_item item(e_type::OT_COLOR_TUNING);
    dlg.createPreset(item);
    std::vector<std::string> keys;
    for (const auto& [key, value] : item.get_params()) keys.push_back(key);
    // The keys come back in lexicographic order: axis first, then row index, then the n suffix. So
    // two rows give eight keys.
    EXPECT_EQ(keys, (std::vector<std::string>{"e0", "e0n", "e1", "e1n", "f0", "f0n", "f1", "f1n"}));

    const ui_color target0 = dlg.rows()[0]->getTargetColor();
    // Moving row 1's source and adding a third row makes the preset both drop a row and restore
    // row 1.
    source(dlg.rows()[1], "45", "260");
    QTest::mouseClick(dlg.addNewButton(), Qt::LeftButton);
    source(dlg.rows()[2], "50", "20");
    ASSERT_EQ(dlg.rows().size(), 3);

    previewRecorder previews(dlg);
    dlg.applyPreset(item);
    ASSERT_EQ(dlg.rows().size(), 2);
    EXPECT_EQ(dlg.constraints().size(), 2u);
    EXPECT_EQ(field(dlg.rows()[0], "sourceChroma")->text(), "30.00");
    EXPECT_EQ(field(dlg.rows()[0], "sourceHue")->text(), "110.00");
    EXPECT_EQ(field(dlg.rows()[0], "targetChroma")->text(), "35.50");
    EXPECT_EQ(field(dlg.rows()[0], "targetHue")->text(), "120.00");
    EXPECT_EQ(field(dlg.rows()[1], "sourceChroma")->text(), "40.00");
    EXPECT_EQ(field(dlg.rows()[1], "sourceHue")->text(), "250.00");
    // The target hue comes back within 1e-5 of the one the rows had before the preset.
    EXPECT_NEAR(dlg.rows()[0]->getTargetColor().point.h, target0.point.h, 1e-5);
    // The set holds each source as its own destination; the rows show the
    // preset's targets.
    EXPECT_NEAR(dlg.constraints().get_destination(0).c, 0.30f, 1e-5);
    // The preview is out of date (the Preview box is unchecked).
    EXPECT_EQ(dlg.getPreviewStatus(), status::PREVIEW_BUSY);
}

TEST_F(ColorTuningDialog, APresetWithoutRowsLeavesOneClearedRow) {
    auto& dlg = twoRows();
    QTest::mouseClick(dlg.addNewButton(), Qt::LeftButton);
    ASSERT_EQ(dlg.rows().size(), 3);
    // A source without its target: the lists differ in length and nothing
    // changes.
    _preset_item halfRow(e_type::OT_COLOR_TUNING);
    // Only e0 and f0 are set, without e0n or f0n. The rows and both constraints stay as they were.
    halfRow.set_param("e0", "0.1");
    halfRow.set_param("f0", "0.05");
    dlg.applyPreset(halfRow);
    ASSERT_EQ(dlg.rows().size(), 3);
    EXPECT_EQ(dlg.constraints().size(), 2u);
    // Lists of equal length, both empty.
    _preset_item empty(e_type::OT_COLOR_TUNING);
    // A parameter unrelated to colours leaves both lists empty. The dialog then resets to one
    // cleared row with no constraints, like a freshly opened one.
    empty.set_param("note", "no colours");
    dlg.applyPreset(empty);
    ASSERT_EQ(dlg.rows().size(), 1);
    EXPECT_EQ(dlg.constraints().size(), 0u);
    EXPECT_EQ(dlg.currentRow(), dlg.rows()[0]);
    EXPECT_EQ(field(dlg.rows()[0], "sourceChroma")->text(), "0.00");
    EXPECT_TRUE(dlg.isDefault());
    EXPECT_FALSE(dlg.gamutView()->isEnabled());
    EXPECT_FALSE(dlg.removeLastButton()->isEnabled());
    dlg.checkButtons();
    EXPECT_FALSE(dlg.okButton()->isEnabled());
    EXPECT_FALSE(dlg.addNewButton()->isEnabled());
    // The row takes a source again.
    source(dlg.rows()[0], "30", "110");
    EXPECT_EQ(dlg.constraints().size(), 1u);
}

TEST_F(ColorTuningDialog, TheDefaultPresetNeedsASource) {
    auto& dlg = open();
    {
        previewRecorder previews(dlg);
        // Without a source, the default preset asks for no preview and the status stays
        // PREVIEW_NONE.
        dlg.defaultPreset();
        EXPECT_TRUE(previews.requests.empty());
        EXPECT_EQ(dlg.rows().size(), 1);
        EXPECT_EQ(dlg.getPreviewStatus(), status::PREVIEW_NONE);
    }
    source(dlg.rows()[0], "30", "110");
    // With a source, the default preset still leaves one row but clears it back to 0.00.
    dlg.defaultPreset();
    EXPECT_EQ(dlg.rows().size(), 1);
    EXPECT_EQ(field(dlg.rows()[0], "sourceChroma")->text(), "0.00");
}

TEST_F(ColorTuningDialog, TheTargetMarkStaysInsideTheAllowedRegion) {
    auto& dlg = open();
    source(dlg.rows()[0], "30", "110");
    dlg.checkButtons();
    ASSERT_TRUE(dlg.okButton()->isEnabled());
    colorSamplesWidget* row = dlg.rows()[0];

    // Next to the source: allowed.
    dlg.markerGamutChanging(QPoint(205, 200));
    // Five pixels right of the centre lies inside the allowed region. Releasing there moves the
    // target's chroma and constraint 0's destination along with it.
    dlg.markerGamutChanged(QPoint(205, 200));
    const ui_color moved = row->getTargetColor();
    EXPECT_NE(moved.point.c, row->getSourceColor().point.c);
    EXPECT_NEAR(dlg.constraints().get_destination(0).c, moved.point.c, 1e-6);
    dlg.checkButtons();
    EXPECT_TRUE(dlg.okButton()->isEnabled());

    // A dimmed corner greys the swatch, keeps the target and blocks OK;
    // releasing there changes nothing.
    const QColor grey = neutral();
    // (3, 3) is a dimmed corner of the 401-pixel picture. The swatch turns to neutral(), while the
    // target chroma text keeps the last allowed value, formatted with two decimals.
    dlg.markerGamutChanging(QPoint(3, 3));
    EXPECT_EQ(row->findChild<_color_rect*>("targetSwatch")->fillColor(), grey);
    EXPECT_EQ(field(row, "targetChroma")->text(), QString::number(moved.percent, 'f', 2));
    dlg.checkButtons();
    EXPECT_FALSE(dlg.okButton()->isEnabled());
    EXPECT_TRUE(dlg.hasError());
    // After the release, the destination still matches the earlier move within 1e-6, and OK stays
    // off.
    dlg.markerGamutChanged(QPoint(3, 3));
    EXPECT_NEAR(dlg.constraints().get_destination(0).c, moved.point.c, 1e-6);
    dlg.checkButtons();
    EXPECT_FALSE(dlg.okButton()->isEnabled());

    // Outside the picture: ignored.
    dlg.markerGamutChanging(QPoint(500, 3));
    // Back inside the region: accepted again.
    dlg.markerGamutChanging(QPoint(200, 204));
    // (200, 204) is four pixels below the source. A drag there alone clears the error and turns OK
    // back on, with no release.
    dlg.checkButtons();
    EXPECT_TRUE(dlg.okButton()->isEnabled());
}

TEST_F(ColorTuningDialog, ASourceTooCloseToAnotherIsRefused) {
    auto& dlg = open();
    source(dlg.rows()[0], "30", "110");
    dlg.checkButtons();
    QTest::mouseClick(dlg.addNewButton(), Qt::LeftButton);
    colorSamplesWidget* row = dlg.rows()[1];
    // Picked, as the pipette does: one step sets the whole source.
    const ui_color first = dlg.rows()[0]->getSourceColor();
    // Same hue and brightness 1 as row 0's source, with chroma only 0.01 higher.
    row->setSourceColorValue(vov::color::_bch(1.f, first.point.c + 0.01f, first.point.h));
    dlg.sourceColorChanged(row);
    EXPECT_EQ(dlg.constraints().size(), 1u);
    dlg.checkButtons();
    // The refused row adds no constraint, disables the gamut view and the row's target chroma
    // edit, and clears the marker to (-1, -1).
    EXPECT_EQ(dlg.getErrorMsg(), "This color is too close to the previous source.");
    EXPECT_FALSE(dlg.okButton()->isEnabled());
    EXPECT_FALSE(dlg.gamutView()->isEnabled());
    EXPECT_EQ(dlg.gamutView()->getMarkerX(), QPoint(-1, -1));
    EXPECT_FALSE(field(row, "targetChroma")->isEnabled());

    // A source far enough away is taken.
    row->setSourceColorValue(vov::color::_bch(1.f, 0.4f, 4.3633f));
    // A source far from row 0 in both chroma and hue becomes the second constraint and clears the
    // error.
    dlg.sourceColorChanged(row);
    EXPECT_EQ(dlg.constraints().size(), 2u);
    dlg.checkButtons();
    EXPECT_FALSE(dlg.hasError());
    EXPECT_TRUE(dlg.okButton()->isEnabled());
    EXPECT_TRUE(dlg.gamutView()->isEnabled());
}

TEST_F(ColorTuningDialog, TheZoomButtonsStepByHalves) {
    auto& dlg = open();
    // Each click changes the zoom by 50 points from 100 %. One click in gives 150 %. Five more
    // would give 400 % but stop at 300 %. One click out gives 250 %.
    QTest::mouseClick(dlg.findChild<QPushButton*>("zoomIn"), Qt::LeftButton);
    EXPECT_EQ(dlg.zoomLabel()->text(), "150%");
    for (int i = 0; i < 5; ++i) QTest::mouseClick(dlg.findChild<QPushButton*>("zoomIn"), Qt::LeftButton);
    EXPECT_EQ(dlg.zoomLabel()->text(), "300%");
    QTest::mouseClick(dlg.findChild<QPushButton*>("zoomOut"), Qt::LeftButton);
    EXPECT_EQ(dlg.zoomLabel()->text(), "250%");
}

// The recipe text of two rows, read back through the recipe translation,
// moves the same colours as the dialog's steps.
TEST_F(ColorTuningDialog, ItsRecipeGivesItsSteps) {
    auto& dlg = twoRows();
    const _operation_ui op = dlg._get_operations();
    // The application version is set to the string given to _recipe while the file is written and
    // read, then cleared for later tests. setParams reads the file with no image and a 64 by 48
    // size.
    QCoreApplication::setApplicationVersion("2.15.29.4487");
    const QString path = dir.filePath("tuning.recipe");
    vov::image::_recipe("tuning", "2.15.29.4487", {op.getRecipe()}).writefile(path);
    recipeOperation recipe;
    recipe.setParams(nullptr, 64, 48, path);
    QCoreApplication::setApplicationVersion(QString());
    const auto steps = recipe.get_operation_list();
    // The dialog's two steps come back as a single color-correction step that holds the keys for
    // rows 0 to 2.
    ASSERT_EQ(steps.size(), 1);
    ASSERT_EQ(steps[0].get_name_driver(), "color-correction");
    const auto replayed = steps[0].get_parameters();
    const auto committed = op.get_operation_list();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        for (const char* suffix : {"", "n"}) {
            for (const char* axis : {"e", "f"}) {
                const std::string key = std::string("color-correction.") + axis + std::to_string(i) + suffix;
                SCOPED_TRACE(key);
                // A row not there moves nothing: white stays white.
                const float want = i < committed.size() ? committed[i].get_parameters().get_float(key) : 0.f;
                // Row 2 has no committed step, so all four of its keys are expected as 0 within
                // 1e-4.
                EXPECT_NEAR(replayed.get_float(key), want, 1e-4);
            }
        }
    }
}

TEST_F(ColorTuningDialog, TheToolBarButtonPicksPreviewsAndCommitsOneStep) {
    // The undo count is taken before the tool-bar click, so expectOkCommitsOneStep can check that
    // exactly one step was added.
    openPhoto();
    const size_t undo = undoCount();
    auto* dlg = clickToolButton<colorTuningDlg>("Color Tuning");
    ASSERT_NE(dlg, nullptr);
    ASSERT_EQ(dlg->rows().size(), 1);

    // The pipette takes the pixel's colour as the row's source.
    const vov::color::_Vav pixel = dlg->getImageVavXY(QPoint(40, 20));
    // The expected chroma converts the pixel with the same value neutral() uses, then to _bch, and
    // takes values[1]. The source brightness is the pixel's first value unchanged.
    dlg->clickedPipette(QPoint(40, 20));
    const vov::color::_bch want(vov::color::_vav(pixel, 0.25494695f), -1.f);
    EXPECT_NEAR(dlg->rows()[0]->getSourceColor().point.c, want.values[1], 1e-5);
    EXPECT_EQ(dlg->rows()[0]->getSourceB(), pixel.values[0]);

    source(dlg->rows()[0], "30", "110");
    target(dlg->rows()[0], "32", "112");
    // PREVIEW_RESULT means the preview run produced a result.
    dlg->previewOperation();
    EXPECT_EQ(dlg->getPreviewStatus(), status::PREVIEW_RESULT);
    // The recipe carries the typed target 32 at 112 and source 30 at 110. The other two row slots
    // are zero.
    expectOkCommitsOneStep(
        dlg, undo,
        "Color Tuning(32.000, 112.000, 30.000, 110.000, 0.000, 0.000, 0.000, 0.000, 0.000, 0.000, 0.000, 0.000)",
        e_type::OT_COLOR_TUNING);
}

}  // namespace
