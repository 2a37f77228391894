#pragma once
// "Merge to HDR Options": where batch-merged HDR files go and in which
// format, with that format's own options dialog (kept below
// "Settings/MergeOutput/<format>"). The merge dialog also builds it without
// showing it to read the remembered choices when a batch merge starts:
//
//   op.m_output_folder = MergeSettingsDlg::folderForRun(this);   // empty: do not start
//   MergeSettingsDlg settings(MT_BATCH, this);
//   op.m_save_configuration = settings.getSaveConfiguration(false);
//
// The folder is browsed to (remembered at once) or typed: OK takes a typed
// one by the batch's rules ("~" is the home folder, a relative folder is
// refused, a missing one is made; one that cannot take files is told and
// the dialog stays) and stores it with the format row.

#include "ui/dialogs/custom_dialog.h"
#include "ui/dialogs/modal_runner.h"
#include "vivirovar/config_params.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The merge dialog's tab: 0 custom merge, 1 batch merge.
enum _merge_type { MT_CUSTOM = 0, MT_BATCH = 1 };

class MergeSettingsDlg : public CustomDialog {
    Q_OBJECT
public:
    MergeSettingsDlg(const _merge_type& type, QWidget* parent);
    ~MergeSettingsDlg() override;

    // The selected format's output options: from its options dialog's stored
    // settings when `show` is false, else from that dialog run modally (a
    // cancelled one keeps the options taken before). Empty when none were
    // ever taken.
    vov::configuration::_config_params getSaveConfiguration(bool show);
    // The text of the folder field.
    QString getOutputFolder() const;
    // Stores the format row.
    void saveSettings();

    // The folder used when none is stored: "REV Arozezor/" in the Documents
    // folder.
    static QString defaultOutputFolder();
    // The folder a batch merge about to start writes into, ready to take
    // files: the stored one ("~" read as the home folder), else the default
    // one. A stored folder that has gone is asked about over `parent` (make
    // it again, use the default one, or stop). Empty when the merge must not
    // start: stopped, or the folder cannot take files (told).
    static QString folderForRun(QWidget* parent);

    // How the format's options dialog is run (QDialog::exec() by default).
    void setModalRunner(modalRunner& runner) { m_modal = &runner; }

public slots:
    void on_buttonOk_clicked();
    void on_puttonCancel_clicked();
    void on_buttonBrowse_clicked();
    void on_buttonSettings_clicked();

private:
    void setupOutputPath();
    void setupOutputFormat();

    _merge_type m_type;
    vov::configuration::_config_params m_params;
    modalRunner* m_modal = &modalRunner::standard();

    QGroupBox* m_group;
    QLineEdit* m_folder;
    QComboBox* m_formats;
};
