/*
 * Implements the standard prompts. Each virtual method builds a Qt message box or one of the
 * editor's dialogs over the given parent, runs it modally, and hands back what the user picked or
 * entered. The output-settings, merge and batch methods run their dialogs through a modalRunner
 * that a protected virtual returns, so a subclass can change how those dialogs run and keep the
 * rest of the method. current() returns the installed object when one is set, else a
 * function-local standard instance. install() only stores the pointer, so the installed object
 * must outlive every call made through current().
 */
#include "ui/window/main_window_prompts.h"

#include <QAbstractButton>
#include <QPushButton>

#include "core/recipes/recipe_folder.h"
#include "core/files/supported_file_formats.h"
#include "ui/services/about_dlg.h"
#include "ui/batch/batch_processing_error.h"
#include "ui/dialogs/custom_message_box.h"
#include "ui/merge/merge_hdr_dlg.h"
#include "ui/dialogs/modal_runner.h"
#include "ui/output/output_setting_dialogs.h"
#include "ui/presets/q_preset_dialog.h"
#include "ui/application/start_up_dlg.h"

namespace {

// Set by install() and not owned; while it is null, current() answers with the standard instance.
const _main_window_prompts* g_installed = nullptr;

}  // namespace

_main_window_prompts::~_main_window_prompts() = default;

QMessageBox::StandardButton _main_window_prompts::ask(QWidget* parent, const QString& title,
                                                      const QString& text,
                                                      QMessageBox::StandardButtons buttons) const {
    // The information icon is used whatever the question; the standard button pressed is returned
    // as it is.
    return QMessageBox::information(parent, title, text, buttons);
}

int _main_window_prompts::choose(QWidget* parent, const QString& title, const QString& text,
                                 const QStringList& choices) const {
    // NoButton, so the box holds only the buttons added below, one per choice.
    CustomMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, parent,
                         Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    QList<QAbstractButton*> buttons;
    for (qsizetype i = 0; i < choices.size(); ++i) {
        // Every choice accepts except the last, which takes RejectRole: for {"Save", "Discard",
        // "Cancel"}, only Cancel rejects.
        const bool last = i + 1 == choices.size();
        buttons << box.addButton(choices[i], last ? QMessageBox::RejectRole : QMessageBox::AcceptRole);
    }
    // With no choices there is no button to press, so nothing is shown and -1 is returned.
    if (buttons.isEmpty()) return -1;
    // Enter answers the first choice; the cast holds because addButton with a text creates a
    // QPushButton.
    box.setDefaultButton(qobject_cast<QPushButton*>(buttons.front()));
    box.setEscapeButton(buttons.back());
    box.exec();
    // clickedButton() is null when the box is closed without a button, so indexOf gives -1 and
    // that maps to the last choice: with three choices, closing returns 2, the same as pressing
    // the last.
    const qsizetype pressed = buttons.indexOf(box.clickedButton());
    return int(pressed < 0 ? buttons.size() - 1 : pressed);
}

void _main_window_prompts::tell(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                const QString& text) const {
    CustomMessageBox box(icon, title, text, QMessageBox::NoButton, parent,
                         Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    box.exec();
}

bool _main_window_prompts::output_settings(QWidget* parent, int type, bool reuse_quality,
                                           vov::configuration::_config_params& params) const {
    // `params` is replaced only when the format's dialog is accepted; a rejected dialog leaves it
    // as it was and returns false.
    if (auto dialog = createOutputSetting(type, reuse_quality, QString(), parent)) {
        if (output_runner().exec(*dialog) != QDialog::Accepted) return false;
        params = dialog->getConfiguration();
        return true;
    }
    // The type has no settings dialog: it is looked up among the save formats, and a known one
    // gets fresh parameters holding just its extension under "format".
    _supported_file_formats formats(FA_SAVE, FT_NONE);
    for (const auto& record : formats.get_file_types()) {
        if (record.type == type) {
            params = vov::configuration::_config_params();
            params.set_string("format", record.ext.toStdWString());
            return true;
        }
    }
    return false;
}

// The default runner; subclasses override it to run the dialog another way.
modalRunner& _main_window_prompts::output_runner() const { return modalRunner::standard(); }

void _main_window_prompts::merge(QWidget* parent, const QStringList& sources, const QStringList& switches) const {
    // The merge runs inside the signal, while the dialog whose lists the
    // request refers to still exists.
    MergeHDRDlg dialog(parent);
    // String-based connections: the parent must declare these slots, or Qt only warns at run time
    // and the request goes nowhere.
    QObject::connect(&dialog, SIGNAL(mergeImage(mergeHDROperation)), parent, SLOT(mergeImage(mergeHDROperation)));
    QObject::connect(&dialog, SIGNAL(showBatchOptions()), parent, SLOT(showBatchOptions()));
    // The dialog runs its own windows through the same runner as this method.
    dialog.setModalRunner(merge_runner());
    dialog.setCustomSourceImages(sources);
    dialog.setPresetArguments(switches);
    // On the same thread invokeMethod calls the slot at once, so the merge runs before the dialog
    // on the stack is destroyed at return.
    if (switches.contains("/autorun_merge")) {
        dialog.show();
        QMetaObject::invokeMethod(&dialog, "on_mergeButton_clicked");
        return;
    }
    merge_runner().exec(dialog);
}

modalRunner& _main_window_prompts::merge_runner() const { return modalRunner::standard(); }

modalRunner& _main_window_prompts::batch_runner() const { return modalRunner::standard(); }

bool _main_window_prompts::batch(QWidget* parent, QList<batchProcessingDlg::batchItem>& items,
                                 vov::configuration::_config_params& save) const {
    batchProcessingDlg dialog(parent, _recipe_folder::knownRecipes());
    dialog.setModalRunner(batch_runner());
    // When the dialog is not accepted, `items` and `save` are left untouched.
    if (batch_runner().exec(dialog) != QDialog::Accepted) return false;
    items = dialog.getBatchItems();
    save = dialog.getSaveConfiguration();
    return true;
}

void _main_window_prompts::report(QWidget* parent, const QString& title, const QString& summary,
                                  const QList<_batch_processor::errorBatchProcessor>& errors) const {
    batchProcessingError dialog(parent, errors);
    if (!title.isEmpty()) dialog.setWindowTitle(title);
    dialog.setSummary(summary);
    dialog.exec();
}

void _main_window_prompts::presets(QWidget* parent) const {
    QPresetDialog dialog(parent);
    dialog.exec();
}

void _main_window_prompts::about(QWidget* parent, urlOpener& urls) const {
    aboutDlg dialog(parent, urls);
    dialog.exec();
}

void _main_window_prompts::welcome(QWidget* parent) const {
    StartUpDlg dialog(parent);
    // As with merge, the parent must have these slots for the welcome dialog's buttons to reach
    // it.
    QObject::connect(&dialog, SIGNAL(openImage()), parent, SLOT(openImage()));
    QObject::connect(&dialog, SIGNAL(mergeImage()), parent, SLOT(mergeImage()));
    QObject::connect(&dialog, SIGNAL(batchProcessing()), parent, SLOT(batchProcessing()));
    QObject::connect(&dialog, SIGNAL(startUpDlgStateChanged(bool)), parent, SLOT(startUpDlgStateChanged(bool)));
    dialog.exec();
}

const _main_window_prompts& _main_window_prompts::current() {
    // Built on the first call and kept for the program's life.
    static const _main_window_prompts standard;
    return g_installed ? *g_installed : standard;
}

// Only the pointer is kept; nullptr brings back the standard instance.
void _main_window_prompts::install(const _main_window_prompts* prompts) { g_installed = prompts; }
