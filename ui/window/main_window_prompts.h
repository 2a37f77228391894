#pragma once
// What the main window asks the user, or shows in a window of its own, as a
// replaceable service: the questions before a document is closed, its error
// and warning boxes, the output settings of a save, the merge dialog (from
// the menu, or for files handed over at start-up or dropped), the batch
// dialog and its report, the presets manager, the about box and the welcome
// dialog.
//
//   if (_main_window_prompts::current().ask(this, title, text, Yes | No | Cancel) == Cancel) ...
//
// Tests install a double that records and answers at once:
//
//   _main_window_prompts::install(&recorder);   // not owned
//   _main_window_prompts::install(nullptr);     // the standard windows again

#include <QMessageBox>
#include <QString>
#include <QStringList>

#include "core/batch/batch_processor.h"
#include "ui/batch/batch_processing_dlg.h"
#include "vivirovar/config_params.h"

class QWidget;
class modalRunner;
class urlOpener;

class _main_window_prompts {
public:
    virtual ~_main_window_prompts();

    // A modal question with the given buttons; the button pressed.
    virtual QMessageBox::StandardButton ask(QWidget* parent, const QString& title, const QString& text,
                                            QMessageBox::StandardButtons buttons) const;
    // A modal question whose answers are `choices`, one button each, in
    // order; the index of the one pressed. The last must change nothing:
    // Escape and closing the box answer it.
    virtual int choose(QWidget* parent, const QString& title, const QString& text,
                       const QStringList& choices) const;
    // A modal message with no choice (an error, a warning).
    virtual void tell(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                      const QString& text) const;
    // The output settings of a save in the format `type` (e_vov_file_type):
    // the format's settings dialog, run through output_runner() with nothing
    // read from or kept in the settings; true with `params` replaced when
    // accepted. `reuse_quality` enables its "Original quality settings".
    // A format without options (BMP) gets just its "format", and an unknown
    // type false.
    virtual bool output_settings(QWidget* parent, int type, bool reuse_quality,
                                 vov::configuration::_config_params& params) const;
    // The merge dialog over `sources` (none: the user picks them), with the
    // command-line `switches`: modal, or with "/autorun_merge" shown and
    // merged at once. The dialog's merge request reaches the parent's
    // mergeImage(const mergeHDROperation&).
    virtual void merge(QWidget* parent, const QStringList& sources, const QStringList& switches) const;
    // The batch dialog over the known recipes (the built-in ones, then the
    // recent ones); true with the jobs and the save parameters when accepted.
    virtual bool batch(QWidget* parent, QList<batchProcessingDlg::batchItem>& items,
                       vov::configuration::_config_params& save) const;
    // The report of a batch's failures, one row per file, with `summary`
    // beside its OK button; an empty title keeps the report's own.
    virtual void report(QWidget* parent, const QString& title, const QString& summary,
                        const QList<_batch_processor::errorBatchProcessor>& errors) const;
    // The presets manager, modal.
    virtual void presets(QWidget* parent) const;
    // The about box, modal; its licence link opens through `urls`.
    virtual void about(QWidget* parent, urlOpener& urls) const;
    // The welcome dialog, modal.
    virtual void welcome(QWidget* parent) const;

    static const _main_window_prompts& current();
    static void install(const _main_window_prompts* prompts);

protected:
    // How output_settings runs its dialog: QDialog::exec() by default.
    virtual modalRunner& output_runner() const;
    // How merge runs its dialog and the dialog its own windows: exec() by
    // default.
    virtual modalRunner& merge_runner() const;
    // How batch runs its dialog and the dialog its own windows: exec() by
    // default.
    virtual modalRunner& batch_runner() const;
};
