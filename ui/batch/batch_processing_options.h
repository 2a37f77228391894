#pragma once
// The batch's output options: the output folder, whether file names get an
// automatic number, the output file type and that type's settings (its
// output settings dialog, kept below "Settings/Batch Output/<ext>").
// Everything lives in the settings; the batch builds the dialog without
// showing it and reads them back:
//
//   batchProcessingOptions options(parent);
//   job.save = options.getSaveConfiguration(false);
//   job.folder = options.getOutputFolder();
//
// The folder is browsed to or typed ("~" is the home folder; a relative
// folder is refused). OK stores the folder, the auto-number box and the
// type's list position once the folder can hold results (made when
// missing; otherwise the user is told why and the dialog stays); Cancel
// stores nothing (a folder browsed to and an accepted Settings dialog stay
// stored). A stored folder that has gone is shown as the default one; a
// batch about to start asks about it instead (folderForRun).

#include <memory>

#include "ui/dialogs/custom_dialog.h"
#include "vivirovar/config_params.h"

class modalRunner;

namespace Ui {
class batchProcessingOptions;
}

class batchProcessingOptions : public CustomDialog {
    Q_OBJECT
public:
    // Where the last folder chosen for the batch was kept (the output
    // folder's Browse and the batch dialog's Add Folder share it).
    static const QString kBrowseFolderKey;

    explicit batchProcessingOptions(QWidget* parent);
    ~batchProcessingOptions() override;

    // The chosen type's output parameters: at once from its stored settings
    // when `show` is false; otherwise from its dialog, run modally, and
    // empty when that is cancelled. Empty for a type without options.
    vov::configuration::_config_params getSaveConfiguration(bool show);
    QString getOutputFolder() const;
    bool getAutoNumber() const;

    // The folder used when none is stored, or the stored one is gone.
    static QString defaultOutputFolder();
    // The stored folder ("~" read as the home folder), or the default one
    // when none is stored; it may be missing.
    static QString storedOutputFolder();
    // The folder a batch about to start writes into, ready to take files:
    // the stored one. When that is missing (a drive removed, a folder
    // deleted) the user is asked over `parent`, with both folders named:
    // make it again, use the default folder shown instead, or stop. Empty
    // when the batch must not start: stopped, or the folder cannot take
    // files (told).
    QString folderForRun(QWidget* parent) const;
    // The same for any run that writes into a stored folder (`stored`, "~"
    // read as the home folder) with `fallback` in its place: the question,
    // titled `title`, is asked when `stored` is missing and is not
    // `fallback`.
    static QString folderForRun(QWidget* parent, const QString& title, const QString& stored,
                                const QString& fallback);
    // True when results can be written into `folder` (made when missing);
    // otherwise false after a warning box over `parent` that says why.
    static bool outputFolderUsable(QWidget* parent, const QString& folder);

    // How the Settings dialog is run (QDialog::exec() by default).
    void setModalRunner(modalRunner& runner) { m_modal = &runner; }

public slots:
    void on_pushButtonOk_clicked();
    void on_pushButtonSettings_clicked();
    void on_pushButtonBrowse_clicked();

private:
    std::unique_ptr<Ui::batchProcessingOptions> m_ui;
    modalRunner* m_modal;
};
