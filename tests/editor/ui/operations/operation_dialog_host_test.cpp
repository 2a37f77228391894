// The window's side of a hosted operation dialog, driven by a stand-in
// dialog that emits the requests a real one does.

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/facade/doraravovoz.h"
#include "core/document/edited_document.h"
#include "core/document/historic_image.h"
#include "core/document/image_processor.h"
#include "core/document/undo_redo_manager.h"
#include "editor/support/editing_fixture.h"
#include "hosted_document.h"
#include "editor/support/recording_modal_runner.h"
#include "support/synthetic_dng.h"
#include "support/temp_folder.h"
#include "ui/status_bar/display_exposure.h"
#include "ui/operations/operation_dialog_host.h"
#include "ui/dialogs/progress_reporter_dialog.h"

namespace {

using e_type = _operation_ui::e_operation_type;
using vov::configuration::_config_params;
using status = operationBaseDlg::preview_status;

// Stands in for a real operation dialog: each method emits the same signal a real dialog emits, so
// a test can drive the host one request at a time.
class standInDialog : public operationBaseDlg {
public:
    using operationBaseDlg::operationBaseDlg;
    void preview(const _operation_ui& op, status s) { emit operationPreview(op, s); }
    void ok(const _operation_ui& op) { emit operationOk(op); }
    // The host's slot may set accept to false to keep the dialog open; the value it leaves is what
    // the test gets back.
    bool cancel() {
        bool accept = true;
        emit operationCanceled(accept);
        return accept;
    }
    // Returns an operation of the dialog's type with no steps, so that nothing the host asks for
    // on its own adds a step.
    _operation_ui _get_operations() override { return _operation_ui(getType()); }
};

using vov_test::brightness;

// Each test gets a hosted document and a fresh host, and its signals are recorded into the vectors
// below for the expectations to read.
class OperationDialogHost : public vov_test::EditingTest, protected vov_test::hostedDocument {
protected:
    void SetUp() override {
        EditingTest::SetUp();
        hostDocument();
        // Each signal is appended in the order it arrives, so tests can compare whole sequences;
        // changed only counts emissions.
        QObject::connect(host.get(), &operationDialogHost::errorOccurred,
                         [this](const QString& t) { errors.push_back(t); });
        QObject::connect(host.get(), &operationDialogHost::pushedToMenu,
                         [this](const QString& t) { menu.push_back(t); });
        QObject::connect(host.get(), &operationDialogHost::documentChanged,
                         [this] { ++changed; });
        QObject::connect(host.get(), &operationDialogHost::displayExposureRestored,
                         [this](float ev) { restored.push_back(ev); });
    }
    // The dialog is destroyed first, then the document is released.
    void TearDown() override {
        dialog.reset();
        releaseDocument();
        // The image converter is a shared singleton, and the cancel test changes its highlight, so
        // it is reset to 0 for the next test.
        _doraravovoz::instance()->getImageConverter()->set_highlight(0.f);
        EditingTest::TearDown();
    }

    // Assigning a new dialog destroys the one opened before, so a test that calls open in a loop
    // has one dialog at a time. The dialog is shown before the host adopts it.
    standInDialog& open(e_type type) {
        dialog = std::make_unique<standInDialog>(nullptr, type);
        dialog->show();
        host->adopt(dialog.get());
        return *dialog;
    }

    std::unique_ptr<standInDialog> dialog;
    std::vector<QString> errors, menu;
    std::vector<float> restored;
    int changed = 0;
};

// A preview is computed once, in one modal run. Switching to the source and back only changes the
// shown picture, and OK moves the computed state into the history instead of running the operation
// again.
TEST_F(OperationDialogHost, OkAfterAPreviewCommitsThePreviewWithoutRecomputing) {
    auto& dlg = open(e_type::OT_BRIGHTNESS_CONTRAST);
    const float B0 = base->get_internal_image()->get_B0();
    const auto op = brightness(1.f);
    // Asking with PREVIEW_BUSY starts a run; when it succeeds the host sets the dialog to
    // PREVIEW_RESULT and shows the new state.
    dlg.preview(op, operationBaseDlg::PREVIEW_BUSY);
    EXPECT_EQ(modal.calls, 1);
    EXPECT_EQ(dlg.getPreviewStatus(), operationBaseDlg::PREVIEW_RESULT);
    _historic_image* preview = host->task().get_image();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(host->getCurrentImage(), preview);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown.back(), preview);

    // Toggling between source and result only switches the picture.
    dlg.preview(op, operationBaseDlg::PREVIEW_SOURCE);
    dlg.preview(op, operationBaseDlg::PREVIEW_RESULT);
    EXPECT_EQ(shown, (std::vector<_historic_image*>{preview, base, preview}));

    dlg.ok(op);
    // Still one modal run: OK reused the preview.
    EXPECT_EQ(modal.calls, 1);
    EXPECT_EQ(manager->get_current(), preview);
    // Two undo states: the base image and the committed result.
    EXPECT_EQ(manager->get_undo_count(), 2u);
    EXPECT_EQ(manager->get_operation_recipe(0), "Brightness(1)");
    EXPECT_EQ(menu, std::vector<QString>{op.get_description()});
    // After the commit the task no longer holds an image.
    EXPECT_EQ(host->task().get_image(), nullptr);  // the manager owns it now
    EXPECT_EQ(changed, 1);
    // Brightness(1) is +1 EV, so B0 doubles: a base B0 of 0.1 becomes 0.2.
    EXPECT_EQ(manager->get_current()->get_internal_image()->get_B0(), B0 * 2.f);
}

// When no preview exists, OK has to run the operation itself, which is the single modal run
// counted here.
TEST_F(OperationDialogHost, OkWithoutAPreviewComputesTheResult) {
    auto& dlg = open(e_type::OT_BRIGHTNESS_CONTRAST);
    const float B0 = base->get_internal_image()->get_B0();
    // No preview was ever asked for.
    ASSERT_EQ(dlg.getPreviewStatus(), operationBaseDlg::PREVIEW_NONE);
    dlg.ok(brightness(1.f));
    EXPECT_EQ(modal.calls, 1);
    ASSERT_EQ(manager->get_undo_count(), 2u);
    EXPECT_NE(manager->get_current(), nullptr);
    EXPECT_EQ(manager->get_current()->get_internal_image()->get_B0(), B0 * 2.f);
    EXPECT_EQ(changed, 1);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), manager->get_current());
}

// An operation naming a step that does not exist fails both as a preview and as a commit. Each
// failure emits one error, and the history and the view stay as they were.
TEST_F(OperationDialogHost, FailedRunsReportAndLeaveTheHistory) {
    auto& dlg = open(e_type::OT_BRIGHTNESS_CONTRAST);
    const _operation_ui broken(_operation_lib("no-such-step"), e_type::OT_BRIGHTNESS_CONTRAST);
    dlg.preview(broken, operationBaseDlg::PREVIEW_BUSY);
    // On failure the status stays PREVIEW_BUSY; it is not moved to PREVIEW_RESULT.
    EXPECT_EQ(dlg.getPreviewStatus(), operationBaseDlg::PREVIEW_BUSY);
    EXPECT_EQ(errors, std::vector<QString>{"Transformation not found"});
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(host->getCurrentImage(), base);

    dlg.ok(broken);
    EXPECT_EQ(errors.size(), 2u);
    EXPECT_EQ(manager->get_undo_count(), 1u);
    EXPECT_EQ(changed, 0);  // a failed commit leaves the document unmodified
}

// Cancelling drops the preview, shows the base again and puts back the display exposure from when
// the dialog opened. The exposure is only emitted when it differs from the current one.
TEST_F(OperationDialogHost, CancelRestoresTheViewAndTheDisplayExposure) {
    auto* converter = _doraravovoz::instance()->getImageConverter();
    converter->set_highlight(0.5f);
    auto& dlg = open(e_type::OT_TINT);
    dlg.preview(brightness(1.f, e_type::OT_TINT), operationBaseDlg::PREVIEW_BUSY);
    ASSERT_NE(host->task().get_image(), nullptr);
    // This is the current value at cancel time, so the host must restore 0.5 instead of keeping 2.
    converter->set_highlight(2.f);  // changed from the status bar meanwhile

    EXPECT_TRUE(dlg.cancel());
    EXPECT_EQ(shown.back(), base);
    EXPECT_EQ(host->task().get_image(), nullptr);
    EXPECT_EQ(host->getCurrentImage(), base);
    EXPECT_EQ(restored, std::vector<float>{0.5f});
    EXPECT_EQ(manager->get_undo_count(), 1u);

    // An unchanged exposure is not re-applied.
    restored.clear();
    converter->set_highlight(0.5f);
    auto& again = open(e_type::OT_TINT);
    EXPECT_TRUE(again.cancel());
    EXPECT_TRUE(restored.empty());
}

// displayBrightnessStates lists the states that a display-brightness change must re-render. The
// base is always listed while there is a document, and the preview only when the dialog shows a
// tint result. A tint dialog left showing the source goes back to PREVIEW_BUSY, and a
// noise-elimination dialog keeps PREVIEW_RESULT without its preview being listed.
TEST_F(OperationDialogHost, DisplayBrightnessReRendersThePreviewToo) {
    struct Case {
        const char* name;
        e_type type;
        status after;  // the status the dialog is left in before the change
        bool withPreview;
        status expected;
    };
    const Case kCases[] = {
        {"showing the result", e_type::OT_TINT, operationBaseDlg::PREVIEW_RESULT, true,
         operationBaseDlg::PREVIEW_RESULT},
        {"showing the source", e_type::OT_TINT, operationBaseDlg::PREVIEW_SOURCE, false,
         operationBaseDlg::PREVIEW_BUSY},
        {"noise square", e_type::OT_NOISE_ELIMINATION, operationBaseDlg::PREVIEW_RESULT, false,
         operationBaseDlg::PREVIEW_RESULT},
    };
    // With no dialog adopted yet, only the base is listed.
    EXPECT_EQ(host->displayBrightnessStates(), QList<_historic_image*>{base});  // no dialog
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        auto& dlg = open(c.type);
        dlg.preview(brightness(1.f, c.type), operationBaseDlg::PREVIEW_BUSY);
        // The preview run has already set the status; this overrides it with the case's status
        // before the query.
        dlg.setPreviewStatus(c.after);
        QList<_historic_image*> expected{base};
        if (c.withPreview) expected.append(host->task().get_image());
        EXPECT_EQ(host->displayBrightnessStates(), expected);
        EXPECT_EQ(dlg.getPreviewStatus(), c.expected);
    }
    // With the history released there is no state left to re-render.
    manager->release();
    EXPECT_TRUE(host->displayBrightnessStates().isEmpty());
}

// Replaces the fixture's history with a raw image so the manual white-balance paths can be tested.
class OperationDialogHostRaw : public OperationDialogHost {
protected:
    void SetUp() override {
        OperationDialogHost::SetUp();
        // Builds a synthetic DNG and writes it to the temporary folder, because the image
        // processor opens images by path.
        const std::string bytes = vov_test::synthetic_dng({});
        const std::string path = m_folder.path() + "/shot.dng";
        std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
        std::unique_ptr<_image_processor> processor(_image_processor::create());
        // The history is emptied before the raw state is pushed, so the raw state is the only one
        // and becomes base.
        manager->release();
        manager->push_image(processor->create_image(QString::fromStdString(path),
                                                    vov::ui::common_types::WB_MANUAL, QSize(32, 32)));
        base = manager->get_current();
    }

    // A manual white-balance operation with a single "wb" step carrying two float parameters.
    _operation_ui wb() const {
        _config_params params;
        params.set_float("wb.srce", 0.02f);
        params.set_float("wb.srcf", -0.01f);
        return _operation_ui(_operation_lib("wb", params), e_type::OT_WHITE_BALANCE_MANUAL);
    }

    vov_test::TempFolder m_folder;
};

// OK on the manual white-balance dialog starts the history afresh: one state,
// or the state and its dynamic-range mapping as one step.
TEST_F(OperationDialogHostRaw, ManualWhiteBalanceWithoutMappingLeavesOneState) {
    // The committed state replaces the history instead of adding to it: one state, nothing to
    // undo, and no menu entry.
    open(e_type::OT_WHITE_BALANCE_MANUAL).ok(wb());
    EXPECT_EQ(manager->get_undo_count(), 1u);
    EXPECT_FALSE(manager->can_undo());
    EXPECT_NE(manager->get_current(), base);
    EXPECT_TRUE(menu.empty());
    EXPECT_EQ(changed, 1);
}

// When the base's params hold a dynamic_range_mapping value, the host passes it to the mapping
// callback and applies the returned operation after the white balance. That makes a second modal
// run and one undoable step on top of the new state.
TEST_F(OperationDialogHostRaw, ManualWhiteBalanceWithAStoredMappingLeavesOneStep) {
    auto params = base->get_params();
    params.set_int("dynamic_range_mapping", 3);
    base->set_params(params);
    int mappedWith = -1;
    host->setMappingOperation([&](int m) {
        mappedWith = m;
        return brightness(-1.f, e_type::OT_DYNAMIC_RANGE_MAPPING_FAST);
    });
    open(e_type::OT_WHITE_BALANCE_MANUAL).ok(wb());
    EXPECT_EQ(mappedWith, 3);
    EXPECT_EQ(modal.calls, 2);
    EXPECT_EQ(manager->get_undo_count(), 2u);
    EXPECT_TRUE(manager->can_undo());
    EXPECT_EQ(manager->get_undo_operation(), e_type::OT_DYNAMIC_RANGE_MAPPING_FAST);
    EXPECT_EQ(menu.size(), 1u);
}

// With its params cleared, the raw state is redeveloped into an empty result. The host treats that
// as no preview at all: the status stays busy, nothing is shown and no error is emitted.
TEST_F(OperationDialogHostRaw, APreviewThatMadeNothingIsNotAPreview) {
    // Without its screen-size copy a raw state is redeveloped into nothing,
    // and nothing fails.
    base->set_params(_config_params());
    auto& dlg = open(e_type::OT_WHITE_BALANCE_MANUAL);
    dlg.preview(wb(), operationBaseDlg::PREVIEW_BUSY);
    EXPECT_EQ(dlg.getPreviewStatus(), operationBaseDlg::PREVIEW_BUSY);
    EXPECT_FALSE(dlg.isPreviewed());
    EXPECT_TRUE(errors.empty());
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(host->getCurrentImage(), base);
}

TEST_F(OperationDialogHostRaw, CancelAsksWhetherToCloseTheDocument) {
    for (const bool close : {false, true}) {
        SCOPED_TRACE(close);
        // Cancel on the manual white-balance dialog returns whatever the close callback answers,
        // for false and for true.
        host->setCloseDocument([close] { return close; });
        auto& dlg = open(e_type::OT_WHITE_BALANCE_MANUAL);
        EXPECT_EQ(dlg.cancel(), close);
        EXPECT_TRUE(shown.empty());  // the view is the window's to reset
    }
}

// bounded clamps an exposure to [-20, 20] EV and maps NaN to 0, so 25 and infinity give 20 and
// -1e30 gives -20.
TEST(DisplayExposure, IsBoundedAndSmallChangesAreIgnored) {
    struct Case {
        float ev, bounded;
    };
    const Case kCases[] = {{0.f, 0.f}, {-3.5f, -3.5f}, {20.f, 20.f}, {25.f, 20.f},
                           {-1e30f, -20.f}, {INFINITY, 20.f}, {NAN, 0.f}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.ev);
        EXPECT_EQ(displayExposure::bounded(c.ev), c.bounded);
    }
    EXPECT_TRUE(displayExposure::unchanged(1.f, 1.f));
    // The next float above 1 already counts as a change, so the tolerance is smaller than one step
    // of float spacing at 1.
    EXPECT_FALSE(displayExposure::unchanged(1.f, std::nextafter(1.f, 2.f)));
    // The tolerance is absolute: tiny exposures near 0 count as 0.
    EXPECT_TRUE(displayExposure::unchanged(0.f, 1e-30f));
}

}  // namespace
