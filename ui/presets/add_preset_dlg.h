#pragma once
// The modal prompt for a new preset's name. Ok stays disabled while the name
// is empty or blanks only: an empty-named user preset would share the key
// (operation, empty description) of the operation's recent preset and be
// overwritten by the dialog's next OK, and a blank one would show as an
// empty line in the Presets menu. A name is kept as typed.

#include "ui/presets/add_preset_dlg_form.h"
#include "ui/dialogs/custom_dialog.h"

class addPresetDlg : public CustomDialog, public Ui::addPresetDialog {
    Q_OBJECT
public:
    explicit addPresetDlg(QWidget* parent);
    ~addPresetDlg() override;

    // The text typed last, as typed.
    QString getPresetName() const { return m_name; }

private slots:
    void on_pushButtonOk_clicked();
    void on_pushButtonCancel_clicked();
    void on_lineEdit_textChanged(const QString& text);

private:
    QString m_name;
};
