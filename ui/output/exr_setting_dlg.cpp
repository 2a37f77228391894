/*
 * Lets the user pick no compression, a lossless codec or a lossy codec for OpenEXR output, and
 * turns that choice into configuration parameters. The constructor fills both codec lists and
 * checks No compression. It then restores the radio button and list position stored under the
 * prefix. The toggled slots keep the lists enabled to match and record the mode in
 * m_compressionMode. Ok writes the checked mode and position back to the settings and accepts,
 * while getConfiguration reads m_compressionMode and the matching list's current text.
 */
#include "ui/output/exr_setting_dlg.h"

#include <QSettings>

#include "ui_exr_setting_dlg.h"

namespace {

// In the order stored as "/compression"; "piz" is among the lossy ones.
const QStringList kLosslessCodecs = {"rle", "zip", "zips"};
const QStringList kLossyCodecs = {"b44", "b44a", "piz", "pxr24"};

}  // namespace

exrSettingDlg::exrSettingDlg(bool originalEnabled, const QString& prefix, QWidget* parent)
    : baseSetting(prefix, parent), m_ui(std::make_unique<Ui::ExrDialog>()) {
    m_ui->setupUi(this);
    m_ui->checkBoxOriginalQuality->setEnabled(originalEnabled);
    m_ui->comboBoxLosslessCompression->addItems(kLosslessCodecs);
    m_ui->comboBoxLossyCompression->addItems(kLossyCodecs);
    m_ui->buttonOk->setDefault(true);
    // Checking No compression first leaves a button checked when nothing is stored or the stored
    // format is neither 1 nor 2.
    m_ui->radioButtonNoCompression->setChecked(true);
    if (!m_prefix.isEmpty()) {
        QSettings settings;
        const int mode = settings.value(m_prefix + "/format", int(NO_COMPRESSION)).toInt();
        // Example: "/format" 2 with "/compression" 3 checks Lossy and selects "pxr24"; with
        // "/compression" 7, "b44" stays current.
        const uint index = settings.value(m_prefix + "/compression", 0).toUInt();
        // A position beyond the list keeps its first codec: a list without
        // a current entry would hand the driver an empty codec name.
        if (mode == LOSSLESS) {
            m_ui->radioButtonLosslessCompression->setChecked(true);
            if (index < uint(kLosslessCodecs.size())) m_ui->comboBoxLosslessCompression->setCurrentIndex(int(index));
        } else if (mode == LOSSY) {
            m_ui->radioButtonLossyCompression->setChecked(true);
            if (index < uint(kLossyCodecs.size())) m_ui->comboBoxLossyCompression->setCurrentIndex(int(index));
        }
    }
    exchangeButtons(m_ui->buttonOk, m_ui->buttonCancel, [this] { on_buttonOk_clicked(); },
                    [this] { on_buttonCancel_clicked(); });
}

exrSettingDlg::~exrSettingDlg() = default;

void exrSettingDlg::on_radioButtonNoCompression_toggled(bool on) {
    m_ui->comboBoxLosslessCompression->setEnabled(!on);
    m_ui->comboBoxLossyCompression->setEnabled(!on);
    m_compressionMode = NO_COMPRESSION;
}

// The button losing the check reports before the one gaining it, so the
// checked button's mode and lists win.
void exrSettingDlg::on_radioButtonLosslessCompression_toggled(bool on) {
    m_ui->comboBoxLosslessCompression->setEnabled(on);
    m_ui->comboBoxLossyCompression->setEnabled(!on);
    m_compressionMode = LOSSLESS;
}

void exrSettingDlg::on_radioButtonLossyCompression_toggled(bool on) {
    m_ui->comboBoxLossyCompression->setEnabled(on);
    m_ui->comboBoxLosslessCompression->setEnabled(!on);
    m_compressionMode = LOSSY;
}

void exrSettingDlg::on_buttonOk_clicked() {
    if (!m_prefix.isEmpty()) {
        QSettings settings;
        if (m_ui->radioButtonLosslessCompression->isChecked()) {
            settings.setValue(m_prefix + "/format", int(LOSSLESS));
            settings.setValue(m_prefix + "/compression", m_ui->comboBoxLosslessCompression->currentIndex());
        } else if (m_ui->radioButtonLossyCompression->isChecked()) {
            settings.setValue(m_prefix + "/format", int(LOSSY));
            settings.setValue(m_prefix + "/compression", m_ui->comboBoxLossyCompression->currentIndex());
        } else {
            // No compression writes no "/compression", so the last codec position stays stored for
            // a later switch back.
            settings.setValue(m_prefix + "/format", int(NO_COMPRESSION));
        }
    }
    accept();
}

void exrSettingDlg::on_buttonCancel_clicked() { reject(); }

vov::configuration::_config_params exrSettingDlg::getConfiguration() {
    m_params.set_string("format", L"exr");
    // Example: mode LOSSLESS with "zips" current gives "exr.compression" "zips"; NO_COMPRESSION
    // gives "no".
    QString compression = "no";
    if (m_compressionMode == LOSSLESS)
        compression = m_ui->comboBoxLosslessCompression->currentText();
    else if (m_compressionMode == LOSSY)
        compression = m_ui->comboBoxLossyCompression->currentText();
    m_params.set_string("exr.compression", compression.toStdWString());
    // All three keys are set on each call, from the widgets' state at that moment.
    m_params.set_bool("original", m_ui->checkBoxOriginalQuality->isChecked());
    return m_params;
}
