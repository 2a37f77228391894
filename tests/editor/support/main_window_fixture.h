#pragma once
// The main window with every question, file dialog and modal window answered
// by recording doubles, in a temporary settings folder.

#include <QAction>
#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "core/document/historic_image.h"
#include "core/records/operation_lib.h"
#include "core/records/operation_ui.h"
#include "core/facade/progress_reporter.h"
#include "core/document/undo_redo_manager.h"
#include "editor/support/editing_fixture.h"
#include "editor/support/recording_modal_runner.h"
#include "editor/support/recording_prompts.h"
#include "editor/support/saved_images.h"
#include "ui/files/file_dialog_seam.h"
#include "ui/window/main_window.h"
#include "ui/window/main_window_prompts.h"
#include "ui/operations/operation_dialog_factory.h"
#include "ui/dialogs/progress_reporter_dialog.h"
#include "vivirovar/task_controller.h"

namespace {

// The questions and messages recorded, and every other window of the
// prompts answered at once.
struct recordingPrompts : promptRecorder {
    mutable std::vector<QStringList> merges;
    mutable std::vector<QStringList> switches;
    mutable int welcomes = 0;

    // What the merge dialog does once it is up (for example ask the window
    // to merge); nothing by default.
    std::function<void(QWidget*)> on_merge;
    // The batch dialog's answer.
    bool batch_accepted = false;
    QList<batchProcessingDlg::batchItem> batch_items;
    struct reportRecord {
        QString title;
        QList<_batch_processor::errorBatchProcessor> errors;
        QString summary;
    };
    mutable std::vector<reportRecord> reports;
    mutable int presets_shown = 0;
    mutable int abouts = 0;

    void merge(QWidget* parent, const QStringList& sources, const QStringList& given) const override {
        merges.push_back(sources);
        switches.push_back(given);
        if (on_merge) on_merge(parent);
    }
    bool batch(QWidget*, QList<batchProcessingDlg::batchItem>& items,
               vov::configuration::_config_params& save) const override {
        items = batch_items;
        save.set_string("format", L"vav");
        return batch_accepted;
    }
    void report(QWidget*, const QString& title, const QString& summary,
                const QList<_batch_processor::errorBatchProcessor>& errors) const override {
        reports.push_back({title, errors, summary});
    }
    void presets(QWidget*) const override { ++presets_shown; }
    void about(QWidget*, urlOpener&) const override { ++abouts; }
    void welcome(QWidget*) const override { ++welcomes; }

    // Runs the output settings dialog of Save As, which is accepted as it
    // stands unless a test acts on it.
    mutable recordingModalRunner settings_runner;
    recordingPrompts() {
        settings_runner.on_shown = [](QDialog& dialog, QObject&) { dialog.accept(); };
    }
    modalRunner& output_runner() const override { return settings_runner; }
};

struct recordingSaveDialog : _file_dialog_seam {
    mutable QString proposed;
    mutable QString preselected;
    mutable int calls = 0;
    QString answer;
    // The entry of the filter list the user leaves chosen; empty keeps the
    // one preselected.
    QString filter_answer;
    // The file the open dialog chooses; none by default.
    QString open_answer;

    QString get_open_file_name(QWidget*, const QString&, const QString&, const QString&) const override {
        return open_answer;
    }
    QString get_save_file_name(QWidget*, const QString&, const QString& p, const QString&,
                               QString& selected) const override {
        ++calls;
        proposed = p;
        preselected = selected;
        if (!answer.isEmpty() && !filter_answer.isEmpty()) selected = filter_answer;
        return answer;
    }
};

class MainWindowTest : public vov_test::EditingTest {
protected:
    void SetUp() override {
        QSettings().clear();
        EditingTest::SetUp();
        _progress_reporter::release();
        QCoreApplication::setApplicationName("REV Arozezor 2");
        _main_window_prompts::install(&prompts);
        _file_dialog_seam::install(&files);
        window = std::make_unique<MainWindow>();
        window->progressDialog()->set_modal_runner(modal);
    }
    void TearDown() override {
        window.reset();
        _main_window_prompts::install(nullptr);
        _file_dialog_seam::install(nullptr);
        EditingTest::TearDown();
        QSettings().clear();
    }

    // A w x h JPEG in the temporary folder.
    QString jpeg(const QString& name, int w = 64, int h = 48) {
        const QString path = dir.filePath(name);
        auto image = vov_test::ramp_internal(w, h);
        vov_test::save_image(*image, path.toStdString(), "jpeg");
        return path;
    }

    // The operation action with the text, or null.
    QAction* operationAction(const QString& text) const {
        for (QAction* action : window->operationActionList())
            if (action->text() == text) return action;
        return nullptr;
    }
    // The document's current state; null without a document.
    _historic_image* state() const { return window->undoManager()->get_current(); }

    // Records one operation on the document, as a committed edit would.
    void applyOperation() {
        _historic_image* state = window->undoManager()->get_current();
        auto* copy = _historic_image::create(*state->get_internal_image(), vov::g_task_controller_dummy);
        _operation_ui op(_operation_lib("tint"), vov::ui::common_types::_operation_type::OT_TINT);
        op.setRecipe("Tint(20%, 30)");
        window->undoManager()->push_operation(op);
        window->undoManager()->push_image(copy);
        window->setModifiedFlag(true, false);
    }

    // A document of a file of its own with an edit to save: photo.jpg
    // saved as photo.vav, then edited.
    void openSavedPhoto() {
        prompts.answer = QMessageBox::No;
        window->closeImage();
        window->openImage(jpeg("photo.jpg"), vov::ui::common_types::WB_DEFAULT);
        files.answer = dir.filePath("photo.vav");
        files.filter_answer.clear();
        ASSERT_TRUE(window->saveAs());
        applyOperation();
        prompts.clear();
    }

    QTemporaryDir dir;
    recordingPrompts prompts;
    recordingSaveDialog files;
    recordingModalRunner modal;
    std::unique_ptr<MainWindow> window;
};

// The window whose operation actions make the dialogs of `Factory` (a
// test's stand-ins) instead of the editor's own.
template <class Factory>
class MainWindowWithDialogs : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        operationDialogFactory::install(&dialogs);
    }
    void TearDown() override {
        window.reset();
        operationDialogFactory::install(nullptr);
        MainWindowTest::TearDown();
    }

    Factory dialogs;
};

}  // namespace
