#pragma once
// The presets manager (Edit > Presets): the user and constant presets of
// every operation, one row each, with Import (switch the editor to another
// presets file), Export (save the list into another file and switch to it),
// Select All, Deselect All, Remove, OK and Cancel. It works on a manager of
// its own and writes the presets file only on OK and Export; Cancel drops
// the removals.
//
//   QPresetDialog dialog(window);
//   dialog.exec();
//
// Import switches the editor only to a file that loads: one that does not
// parse leaves the list, the table and the presets path as they were.
// Files are chosen through the file-dialog seam.

#include "core/presets/q_preset_manager.h"
#include "ui/dialogs/custom_dialog.h"
#include "ui/presets/preset_dialog_form.h"

class QShowEvent;

class QPresetDialog : public CustomDialog, public Ui::presetForm {
    Q_OBJECT
public:
    explicit QPresetDialog(QWidget* parent);
    ~QPresetDialog() override;

    // Makes the table hold one row per user or constant preset of the list.
    void collectPresets();

public slots:
    void on_pushButtonImport_click();
    void on_pushButtonExport_click();
    void on_pushButtonSelectAll_click();
    void on_pushButtonDeselectAll_click();
    void on_pushButtonRemove_click();
    void on_pushButtonOk_click();
    void on_pushButtonCancel_click();

protected:
    // Loads the presets file; when it loads, fills the table and gives both
    // columns half the table's width less 20 pixels.
    void showEvent(QShowEvent* event) override;

private:
    QPresetManager m_manager;
};
