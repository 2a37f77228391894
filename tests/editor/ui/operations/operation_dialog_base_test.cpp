// The operation dialog base, driven through a small brightness dialog of
// the tests' own (a number field and a slider) against the main window's
// real side of the protocol: previews computed (and counted) by the host,
// the error line, the buttons, the shortcuts and Reset.

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "brightness_stand_in.h"
#include "core/document/edited_document.h"
#include "core/document/undo_redo_manager.h"
#include "editor/ui/operations/hosted_document.h"
#include "editor/support/main_window_fixture.h"
#include "editor/support/recording_modal_runner.h"
#include "support/temp_folder.h"
#include "ui/widgets/edit_validator_int.h"
#include "ui/operations/operation_dialog_host.h"
#include "ui/dialogs/progress_reporter_dialog.h"
#include "ui/presets/q_preset_menu.h"

namespace {

using e_type = _operation_ui::e_operation_type;
using status = operationBaseDlg::preview_status;
using vov_test::brightnessStandIn;

// The dialog alone: what it sends is recorded, nothing answers.
class OperationDialogAlone : public vov_test::EditingTest {
protected:
    // The preset file setting points into the test's temporary folder, and TearDown removes the
    // setting again.
    void SetUp() override {
        EditingTest::SetUp();
        QSettings().setValue("Settings/Presets", QString::fromStdString(folder.path()) + "/presets.xml");
    }
    void TearDown() override {
        // The QPointer is null once the dialog has deleted itself, and deleting null does nothing.
        delete dialog.data();
        QSettings().remove("Settings/Presets");
        EditingTest::TearDown();
    }
    // Any earlier dialog is deleted and the record cleared, so each case starts with a new dialog
    // and sees only its own previews.
    brightnessStandIn& open(e_type type = e_type::OT_BRIGHTNESS_CONTRAST) {
        delete dialog.data();
        dialog = new brightnessStandIn(nullptr, type);
        sent.clear();
        QObject::connect(dialog.data(), &operationBaseDlg::operationPreview,
                         [this](const _operation_ui& op, const status& s) {
                             sent.push_back(s);
                             // The brightness of the first step is recorded with each preview
                             // status, so a test can check the value a preview was asked for.
                             sentEV.push_back(op.get_operation_list().front().get_parameters().get_float("brightness.EV"));
                         });
        // Shown so that mouse clicks and key presses reach its widgets.
        dialog->show();
        return *dialog;
    }
    // A user's click on the Preview box.
    void clickPreview() { QTest::mouseClick(dialog->previewButton(), Qt::LeftButton); }

    vov_test::TempFolder folder;
    QPointer<brightnessStandIn> dialog;
    std::vector<status> sent;
    std::vector<float> sentEV;
};

// The dialog hosted by the main window's side of the protocol, over a small
// document; the host's computations are counted by the modal runner.
class OperationDialogHosted : public OperationDialogAlone, protected vov_test::hostedDocument {
protected:
    // The document and host are built after the base SetUp, over the settings it has just made.
    void SetUp() override {
        OperationDialogAlone::SetUp();
        hostDocument();
    }
    void TearDown() override {
        // The dialog goes before the document is released, as the host must outlive the dialog it
        // adopted.
        delete dialog.data();
        releaseDocument();
        OperationDialogAlone::TearDown();
    }
    brightnessStandIn& openHosted() {
        auto& dlg = open();
        // Adopting hands the dialog's requests to the host, which then computes previews and
        // commits.
        host->adopt(&dlg);
        return dlg;
    }
    // The host task's image is the last preview result the host computed.
    _historic_image* preview() const { return host->task().get_image(); }
    // The B0 of the last state the host asked to show.
    float shownB0() const { return shown.back()->get_internal_image()->get_B0(); }
};

TEST_F(OperationDialogAlone, PreviewBoxClicksFollowTheirTable) {
    struct Case {
        bool checkedAfter;
        status before;
        status after;
    };
    // Checking the box swaps result and source and leaves busy and none; unchecking turns every
    // status but none into source.
    const Case kCases[] = {
        {true, status::PREVIEW_RESULT, status::PREVIEW_SOURCE},
        {true, status::PREVIEW_SOURCE, status::PREVIEW_RESULT},
        {true, status::PREVIEW_BUSY, status::PREVIEW_BUSY},
        {true, status::PREVIEW_NONE, status::PREVIEW_NONE},
        {false, status::PREVIEW_SOURCE, status::PREVIEW_SOURCE},
        {false, status::PREVIEW_BUSY, status::PREVIEW_SOURCE},
        {false, status::PREVIEW_RESULT, status::PREVIEW_SOURCE},
        {false, status::PREVIEW_NONE, status::PREVIEW_NONE},
    };
    for (const bool atDefault : {false, true}) {
        for (const auto& c : kCases) {
            SCOPED_TRACE(testing::Message() << "default " << atDefault << ", checked after " << c.checkedAfter
                                            << ", before " << c.before);
            auto& dlg = open();
            // A value of 0.0 is the default, under which no click may send anything; 1.5 is a
            // changed value.
            dlg.field->setDouble(atDefault ? 0.0 : 1.5, true);
            dlg.setPreviewStatus(c.before);
            // The box is first set to the opposite state, so the one click leaves it at
            // checkedAfter.
            dlg.previewButton()->setChecked(!c.checkedAfter);
            clickPreview();
            EXPECT_EQ(dlg.previewButton()->isChecked(), c.checkedAfter);
            EXPECT_EQ(dlg.getPreviewStatus(), c.after);
            // The new status is sent, unless it is 0 or the values are the defaults.
            const bool sends = !atDefault && c.after != status::PREVIEW_NONE;
            EXPECT_EQ(sent, sends ? std::vector<status>{c.after} : std::vector<status>{});
        }
    }
}

// A value set this way leaves the status at none, so the box's two clicks neither send nor
// compute.
TEST_F(OperationDialogHosted, BeforeAnyChangeThePreviewBoxSendsNothing) {
    auto& dlg = openHosted();
    EXPECT_EQ(dlg.getPreviewStatus(), status::PREVIEW_NONE);
    EXPECT_TRUE(dlg.previewButton()->isChecked());
    dlg.field->setDouble(1.0, true);
    clickPreview();
    clickPreview();
    EXPECT_EQ(dlg.getPreviewStatus(), status::PREVIEW_NONE);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(modal.calls, 0);
}

TEST_F(OperationDialogHosted, DefaultValuesSendNothingAndDisableOk) {
    auto& dlg = openHosted();
    dlg.field->setDouble(0.0, true);
    // At default values the box stays silent, and OK is off while Preview stays on.
    dlg.setPreviewStatus(status::PREVIEW_BUSY);
    clickPreview();
    clickPreview();
    EXPECT_TRUE(sent.empty());
    dlg.checkButtons();
    EXPECT_FALSE(dlg.okButton()->isEnabled());
    EXPECT_TRUE(dlg.previewButton()->isEnabled());
    // A dialog's own request still goes out.
    dlg.previewOperation();
    EXPECT_EQ(sent, std::vector<status>{status::PREVIEW_BUSY});
    EXPECT_EQ(modal.calls, 1);
    EXPECT_EQ(dlg.getPreviewStatus(), status::PREVIEW_RESULT);
}

TEST_F(OperationDialogHosted, TogglingAfterAPreviewSwitchesWithoutRecomputing) {
    auto& dlg = openHosted();
    // The ramp's B0 is read from the base state so the result can be checked as a factor of it.
    const float B0 = base->get_internal_image()->get_B0();
    dlg.field->clear();
    QTest::keyClicks(dlg.field, "1");  // typed: the box drops
    EXPECT_EQ(dlg.getPreviewStatus(), status::PREVIEW_BUSY);
    EXPECT_FALSE(dlg.previewButton()->isChecked());
    clickPreview();
    // The click after typing runs one computation; at 1 EV the shown B0 is the base B0 times 2.
    EXPECT_EQ(modal.calls, 1);
    EXPECT_EQ(dlg.getPreviewStatus(), status::PREVIEW_RESULT);
    EXPECT_TRUE(dlg.previewButton()->isChecked());
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shownB0(), B0 * 2.f);
    // Kept so the toggles below can be checked to show this same state again.
    _historic_image* result = preview();

    clickPreview();  // unchecked: the unedited image
    EXPECT_EQ(dlg.getPreviewStatus(), status::PREVIEW_SOURCE);
    EXPECT_EQ(shown.back(), base);
    clickPreview();  // checked again: the kept result
    EXPECT_EQ(dlg.getPreviewStatus(), status::PREVIEW_RESULT);
    EXPECT_EQ(shown.back(), result);
    // Toggling switches between the base and the kept result with no new computation.
    EXPECT_EQ(modal.calls, 1);

    // One typed character while the result shows: the unedited image at once.
    QTest::keyClicks(dlg.field, "5");
    // The typed character sends source at once, shows the base again, drops the box and computes
    // nothing.
    EXPECT_EQ(sent.back(), status::PREVIEW_SOURCE);
    EXPECT_EQ(shown.back(), base);
    EXPECT_EQ(dlg.getPreviewStatus(), status::PREVIEW_BUSY);
    EXPECT_FALSE(dlg.previewButton()->isChecked());
    EXPECT_EQ(modal.calls, 1);
}

TEST_F(OperationDialogHosted, OkCommitsAKeptPreviewWithoutRecomputing) {
    for (const bool showingResult : {true, false}) {
        SCOPED_TRACE(showingResult ? "status 3" : "status 1");
        // The call count is reset each pass, and the undo count is taken as a baseline, since the
        // manager is kept across passes.
        modal.calls = 0;
        const size_t steps = manager->get_undo_count();
        auto& dlg = openHosted();
        int canceled = 0;
        QObject::connect(&dlg, &operationBaseDlg::operationCanceled, [&](bool&) { ++canceled; });
        dlg.field->setDouble(1.0, true);
        dlg.previewOperation();
        ASSERT_EQ(dlg.getPreviewStatus(), status::PREVIEW_RESULT);
        _historic_image* result = preview();
        // The unchecking click shows the source while the computed result stays kept.
        if (!showingResult) clickPreview();
        QPointer<brightnessStandIn> watch = &dlg;
        // Either way OK commits the kept result state itself, adds one undo step, computes nothing
        // new and raises no cancel.
        QTest::mouseClick(dlg.okButton(), Qt::LeftButton);
        EXPECT_EQ(modal.calls, 1);
        EXPECT_EQ(manager->get_current(), result);
        EXPECT_EQ(manager->get_undo_count(), steps + 1);
        EXPECT_EQ(canceled, 0);  // closing after OK asks nothing
        // The dialog's deletion is posted as a deferred delete; running those events lets the
        // QPointer show it has gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(watch.isNull());  // deleted once closed
    }
}

TEST_F(OperationDialogHosted, ACancelledPreviewLeavesStatusTwoAndOkComputes) {
    auto& dlg = openHosted();
    const float B0 = base->get_internal_image()->get_B0();
    dlg.field->setDouble(1.0, true);
    // The preview's computation is cancelled at its first progress report.
    const auto cancel = vov_test::cancel_at_first_percentage();
    dlg.previewOperation();
    // Disconnecting and clearing the abort keep OK's computation from being cancelled too.
    QObject::disconnect(cancel);
    _progress_reporter::get()->clear_abort();
    EXPECT_EQ(dlg.getPreviewStatus(), status::PREVIEW_BUSY);
    EXPECT_FALSE(dlg.previewButton()->isChecked());
    // The cancelled preview keeps busy with the box unchecked, so OK has no result to reuse and
    // computes a second time.
    EXPECT_EQ(modal.calls, 1);
    dlg.on_okButton_clicked();
    EXPECT_EQ(modal.calls, 2);
    EXPECT_EQ(manager->get_undo_count(), 2u);
    EXPECT_EQ(manager->get_current()->get_internal_image()->get_B0(), B0 * 2.f);
}

// A double click on the handle returns the slider to its default, and the
// preview it asks for is computed with the default value.
TEST_F(OperationDialogHosted, ASliderResetPreviewsTheDefault) {
    auto& dlg = openHosted();
    // The slider value 12 shows as 2.00 in the field through the link between slider and field.
    dlg.slider->setValue(12);  // 2 EV, through the registered link
    EXPECT_EQ(dlg.field->text(), "2.00");
    // The handle's centre is taken from the style's own geometry for the slider's current state,
    // so the clicks land on the handle.
    QStyleOptionSlider option;
    option.initFrom(dlg.slider);
    option.orientation = Qt::Horizontal;
    option.minimum = dlg.slider->minimum();
    option.maximum = dlg.slider->maximum();
    option.sliderPosition = option.sliderValue = dlg.slider->value();
    const QPoint handle =
        dlg.slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, dlg.slider).center();
    // Press, release and double click mirror the events a real double click delivers; the release
    // carries no button held.
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick}) {
        QMouseEvent event(type, handle, dlg.slider->mapToGlobal(handle), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(dlg.slider, &event);
    }
    // The slider, the value and the field are all back at 0, and the last preview requested used 0
    // EV.
    EXPECT_EQ(dlg.slider->value(), 0);
    EXPECT_EQ(dlg.ev, 0.0);
    EXPECT_EQ(dlg.field->text(), "0.00");
    ASSERT_FALSE(sentEV.empty());
    EXPECT_EQ(sentEV.back(), 0.f);
}

TEST_F(OperationDialogAlone, ClosingAsksTheWindowWhichMayVeto) {
    struct Case {
        const char* name;
        std::function<void(brightnessStandIn&)> close;
    };
    // Four ways to close the dialog, each run once with the window vetoing and once accepting.
    const Case kCases[] = {
        {"Cancel", [](brightnessStandIn& d) { QTest::mouseClick(d.cancelButton(), Qt::LeftButton); }},
        {"Escape", [](brightnessStandIn& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
        {"Ctrl+F4", [](brightnessStandIn& d) { QTest::keyClick(&d, Qt::Key_F4, Qt::ControlModifier); }},
        {"close()", [](brightnessStandIn& d) { d.close(); }},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        for (const bool veto : {true, false}) {
            auto& dlg = open();
            // The dialog must be the active window for key presses to reach it.
            dlg.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
            int asked = 0;
            QObject::connect(&dlg, &operationBaseDlg::operationCanceled, [&](bool& accept) {
                ++asked;
                // Setting accept to false vetoes: the dialog stays visible; no close path may emit
                // OK.
                accept = !veto;
            });
            QSignalSpy ok(&dlg, &operationBaseDlg::operationOk);
            c.close(dlg);
            EXPECT_EQ(asked, 1);
            EXPECT_EQ(dlg.isVisible(), veto);
            EXPECT_TRUE(ok.isEmpty());
        }
    }
}

TEST_F(OperationDialogAlone, ReturnRunsOkOnlyWhileOkIsEnabled) {
    // Enter is sent with the keypad modifier, as it arrives from the number pad.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        SCOPED_TRACE(key);
        auto& dlg = open();
        dlg.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
        QSignalSpy ok(&dlg, &operationBaseDlg::operationOk);
        dlg.checkButtons();  // default values: OK disabled
        ASSERT_FALSE(dlg.okButton()->isEnabled());
        // With OK off the key does nothing: no OK signal, and the dialog stays open.
        QTest::keyClick(&dlg, key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        EXPECT_TRUE(ok.isEmpty());
        EXPECT_TRUE(dlg.isVisible());

        dlg.field->setDouble(1.0, true);
        dlg.checkButtons();
        // Once the value changes and OK is on, the same key emits OK once and hides the dialog.
        QTest::keyClick(&dlg, key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        EXPECT_EQ(ok.size(), 1);
        EXPECT_FALSE(dlg.isVisible());
    }
}

TEST_F(OperationDialogAlone, TheNoiseDialogWiresItsOwnButtons) {
    // With this operation type the base's OK, Cancel and Preview clicks emit nothing and change no
    // status.
    auto& dlg = open(e_type::OT_NOISE_ELIMINATION);
    QSignalSpy ok(&dlg, &operationBaseDlg::operationOk);
    int canceled = 0;
    QObject::connect(&dlg, &operationBaseDlg::operationCanceled, [&](bool&) { ++canceled; });
    dlg.field->setDouble(1.0, true);
    dlg.setPreviewStatus(status::PREVIEW_SOURCE);
    dlg.checkButtons();
    QTest::mouseClick(dlg.okButton(), Qt::LeftButton);
    QTest::mouseClick(dlg.cancelButton(), Qt::LeftButton);
    clickPreview();
    EXPECT_TRUE(ok.isEmpty());
    EXPECT_EQ(canceled, 0);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(dlg.getPreviewStatus(), status::PREVIEW_SOURCE);
    EXPECT_TRUE(dlg.isVisible());
}

TEST_F(OperationDialogAlone, AltTurnsCancelIntoResetWhilePresetsShow) {
    auto& dlg = open();
    dlg.field->setDouble(2.0, true);
    // The first text holds a mnemonic marker; after Alt is released it comes back as plain
    // "Cancel".
    EXPECT_EQ(dlg.cancelButton()->text(), "&Cancel");
    QTest::keyPress(&dlg, Qt::Key_Alt, Qt::AltModifier);
    EXPECT_EQ(dlg.cancelButton()->text(), "Reset");
    QTest::keyRelease(&dlg, Qt::Key_Alt);
    EXPECT_EQ(dlg.cancelButton()->text(), "Cancel");

    QTest::keyPress(&dlg, Qt::Key_Alt, Qt::AltModifier);
    // A Leave event while Alt is held turns the button back to Cancel.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&dlg, &leave);
    EXPECT_EQ(dlg.cancelButton()->text(), "Cancel");

    // Reset puts the defaults back and leaves the dialog open.
    QTest::keyPress(&dlg, Qt::Key_Alt, Qt::AltModifier);
    // Clicking the button while it reads Reset calls the defaults once, sets the value to 0 and
    // keeps the dialog open.
    QTest::mouseClick(dlg.cancelButton(), Qt::LeftButton);
    EXPECT_EQ(dlg.defaults, 1);
    EXPECT_EQ(dlg.ev, 0.0);
    EXPECT_EQ(dlg.cancelButton()->text(), "Cancel");
    EXPECT_TRUE(dlg.isVisible());

    // With the presets button hidden, Alt no longer turns Cancel into Reset, and a direct call to
    // the reset slot restores no defaults.
    dlg.presetsButton()->hide();
    QTest::keyPress(&dlg, Qt::Key_Alt, Qt::AltModifier);
    EXPECT_EQ(dlg.cancelButton()->text(), "Cancel");
    dlg.on_resetButton_clicked();
    EXPECT_EQ(dlg.defaults, 1);
}

TEST_F(OperationDialogAlone, InvalidInputShowsTheErrorLineAndDisablesTheButtons) {
    auto& dlg = open();
    QSignalSpy enabled(&dlg, &operationBaseDlg::setEnabledOk);
    dlg.field->setDouble(1.0, true);
    dlg.checkButtons();
    ASSERT_TRUE(dlg.okButton()->isEnabled());
    dlg.field->clear();
    // The value 9 lies outside the field's range yet can be typed, so the dialog must report it.
    QTest::keyClicks(dlg.field, "9");  // out of range, but can be typed
    EXPECT_EQ(dlg.getErrorMsg(), "Incorrect input");
    EXPECT_TRUE(dlg.hasError());
    EXPECT_FALSE(dlg.presetMenu()->addAction()->isEnabled());
    // setEnabledOk is emitted at once, while OK and Preview are only updated by the button timer.
    EXPECT_EQ(enabled.size(), 1);
    // The button timer brings OK and Preview in step.
    QTest::qWait(150);
    EXPECT_FALSE(dlg.okButton()->isEnabled());
    EXPECT_FALSE(dlg.previewButton()->isEnabled());

    QTest::keyClick(dlg.field, Qt::Key_Backspace);
    QTest::keyClicks(dlg.field, "3");
    // A valid value clears the error and enables both buttons and the add-preset action at once;
    // the second setEnabledOk carries true.
    EXPECT_EQ(dlg.getErrorMsg(), "");
    EXPECT_TRUE(dlg.okButton()->isEnabled());
    EXPECT_TRUE(dlg.previewButton()->isEnabled());
    EXPECT_TRUE(dlg.presetMenu()->addAction()->isEnabled());
    EXPECT_EQ(enabled.size(), 2);
    EXPECT_TRUE(enabled.back().at(0).toBool());

    // A program write leaves the field valid and the error line empty.
    dlg.field->clear();
    EXPECT_TRUE(dlg.hasError());
    dlg.field->setDouble(2.0, false);
    EXPECT_FALSE(dlg.hasError());
}

TEST_F(OperationDialogAlone, TheButtonTimerKeepsOkInStep) {
    auto& dlg = open();
    dlg.checkButtons();
    ASSERT_FALSE(dlg.okButton()->isEnabled());
    // No signal announces this change; the timer's own check must find it within 150 ms.
    dlg.ev = 1.0;  // changed behind the base's back
    QTest::qWait(150);
    EXPECT_TRUE(dlg.okButton()->isEnabled());
}

// A whole-number field owned by the dialog: a program write is no user
// edit, so a shown preview stays; typing drops it.
TEST_F(OperationDialogAlone, SetIntKeepsOnlyTheUserEditLinkQuiet) {
    auto& dlg = open();
    // The field is a child of the dialog, so the dialog deletes it with itself.
    auto* whole = new editValidatorInt(0, 100, &dlg);
    QString followed;
    QObject::connect(whole, &QLineEdit::textChanged, [&](const QString& t) { followed = t; });
    dlg.setPreviewStatus(status::PREVIEW_RESULT);
    // The program write still emits textChanged, yet the shown result is kept.
    whole->setInt(40);
    EXPECT_EQ(followed, "40");
    EXPECT_EQ(dlg.getPreviewStatus(), status::PREVIEW_RESULT);
    // One typed character drops the result to busy and sends source once.
    QTest::keyClicks(whole, "1");
    EXPECT_EQ(dlg.getPreviewStatus(), status::PREVIEW_BUSY);
    EXPECT_EQ(sent, std::vector<status>{status::PREVIEW_SOURCE});
}

TEST_F(OperationDialogAlone, FrameTitleAndButtonRow) {
    auto& dlg = open();
    EXPECT_EQ(dlg.windowTitle(), "Brightness/Contrast");
    EXPECT_EQ(dlg.objectName(), "operationDlg");
    EXPECT_TRUE(dlg.windowFlags() & Qt::Tool);
    EXPECT_TRUE(dlg.testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_EQ(dlg.presetsButton()->objectName(), "toolButtonPresets");
    EXPECT_EQ(dlg.presetsButton()->menu(), dlg.presetMenu());
    EXPECT_FALSE(dlg.presetsButton()->icon().isNull());
    EXPECT_EQ(dlg.previewButton()->objectName(), "previewButton");
    EXPECT_EQ(dlg.okButton()->objectName(), "okButton");
    EXPECT_TRUE(dlg.okButton()->isDefault());
    EXPECT_EQ(dlg.cancelButton()->objectName(), "cancelButton");
    // OK is the dialog's default button and has a fixed 75 x 25 size.
    EXPECT_EQ(dlg.okButton()->size(), QSize(75, 25));
}

// The queries by method name, answered by the real main window.
class OperationDialogQueries : public MainWindowTest {};

TEST_F(OperationDialogQueries, TheWindowAnswersByName) {
    window->openImage(jpeg("photo.jpg", 64, 48), vov::ui::common_types::WB_DEFAULT);
    ASSERT_NE(window->getOriginalImage(), nullptr);
    // The dialog asks its parent window by method name; each answer must equal the window's own.
    auto* dlg = new brightnessStandIn(window.get());
    EXPECT_EQ(dlg->getImage(), window->getOriginalImage());
    EXPECT_EQ(dlg->getB0(), window->getImageB0());
    EXPECT_GT(dlg->getB0(), 0.f);
    EXPECT_EQ(dlg->getRadius(), window->getPixelRadius());
    EXPECT_EQ(dlg->getExposure(), window->getExposure());
    int w = 0, h = 0;
    dlg->getImageDimensions(w, h);
    EXPECT_EQ(QSize(w, h), QSize(64, 48));
    const auto* image = window->getOriginalImage()->get_internal_image();
    const vov::color::_Vav colour = dlg->getImageVavXY(QPoint(3, 2));
    // The expected colour is built from the image's values at (3, 2) and its B0.
    const vov::color::_Vav expected(image->get_vav(3, 2), image->get_B0());
    EXPECT_EQ(colour.values[0], expected.values[0]);
    EXPECT_EQ(colour.values[1], expected.values[1]);
    delete dlg;

    // A parent without the methods answers zero.
    QWidget plain;
    // A parent without those methods, or no parent, yields null and zeros.
    for (QWidget* parent : {&plain, static_cast<QWidget*>(nullptr)}) {
        brightnessStandIn orphan(parent);
        EXPECT_EQ(orphan.getImage(), nullptr);
        EXPECT_EQ(orphan.getB0(), 0.f);
        EXPECT_EQ(orphan.getRadius(), 0);
        EXPECT_EQ(orphan.getExposure(), 0.f);
        // Both start at 7, so zeros show the dialog wrote them.
        int ow = 7, oh = 7;
        orphan.getImageDimensions(ow, oh);
        EXPECT_EQ(QSize(ow, oh), QSize(0, 0));
    }
}

}  // namespace

#include "moc_brightness_stand_in.cpp"
