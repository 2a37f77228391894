#pragma once
// Base of the output settings dialogs (Vav, TIFF, JPEG, OpenEXR): a small
// modal dialog that turns its controls into the output driver's parameters.
//
//   tiffSettingDlg dialog(false, "Settings/Batch Output/tif", parent);
//   auto params = dialog.getConfiguration();      // without showing it, or
//   if (dialog.exec() == QDialog::Accepted) params = dialog.getConfiguration();
//
// "format" names the driver, "<format>.<option>" carries one of its options
// and "original" asks the output driver to keep the source's compression.
// With a non-empty prefix a dialog restores its choices in its constructor
// from the settings below that prefix and stores them when OK is pressed;
// check boxes are kept as check states (0, 2), sliders and lists as
// positions. Keys the slots have set stay in the set for the dialog's life,
// so callers read the configuration once.

#include <QString>

#include <functional>

#include "ui/dialogs/custom_dialog.h"
#include "vivirovar/config_params.h"

class QCheckBox;
class QGroupBox;
class QPushButton;

class baseSetting : public CustomDialog {
    Q_OBJECT
public:
    baseSetting(const QString& prefix, QWidget* parent);
    ~baseSetting() override;

    // The final keys added to the parameters set so far, as a copy.
    virtual vov::configuration::_config_params getConfiguration() = 0;

protected:
    // The last step of every constructor: the left-hand button, drawn as
    // OK, now reads "Cancel" and rejects through `cancel`; the right-hand
    // one reads "OK", accepts through `ok` and is the default button, so
    // Return accepts. No size grip is shown.
    void exchangeButtons(QPushButton* left, QPushButton* right, const std::function<void()>& ok,
                         const std::function<void()>& cancel);
    // Puts the check box on the top edge of the untitled group box, where
    // a title would stand.
    static void placeOnFrame(QCheckBox* box, QGroupBox* frame);
    // The check state stored under prefix + key: checked only for 2, so a
    // damaged value never makes a two-state box tristate.
    Qt::CheckState storedCheckState(const QString& key, Qt::CheckState fallback) const;

    vov::configuration::_config_params m_params;
    const QString m_prefix;
};
