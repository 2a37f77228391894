/*
 * Lets the user choose 8-bit, 16-bit or floating-point TIFF channels and, for the integer depths,
 * an embedded ICC profile, building configuration parameters as the widgets change. The bit-depth
 * slots set "tiff.type", and the ICC box is enabled only outside float. The ICC slot writes
 * "tiff.profile" from m_profile, which setProfile keeps alongside the field's base-name display.
 * The constructor selects float, then restores the stored depth, profile and embed state; Ok
 * stores them and accepts.
 */
#include "ui/output/tiff_setting_dlg.h"

#include <QFileInfo>
#include <QSettings>

#include "core/display/cms_profile.h"
#include "ui/status_bar/cms_profile_dialog.h"
#include "ui_tiff_setting_dlg.h"

namespace {

constexpr int kFloatBits = 32;

}  // namespace

tiffSettingDlg::tiffSettingDlg(bool originalEnabled, const QString& prefix, QWidget* parent)
    : baseSetting(prefix, parent), m_ui(std::make_unique<Ui::TIFFDialog>()) {
    m_ui->setupUi(this);
    placeOnFrame(m_ui->checkBoxEnableICC, m_ui->groupBoxEmbbedICC);
    // Float is checked first, so its slot sets "tiff.type" "float" and disables the ICC box when
    // no depth is stored.
    m_ui->radio32bpp->setChecked(true);
    on_checkBoxEnableICC_stateChanged(Qt::Unchecked);
    m_ui->checkBoxOriginalQuality->setEnabled(originalEnabled);
    m_ui->editIccFile->setReadOnly(true);
    setProfile(_cms_profile::getCurrentMonitorProfileName());
    m_ui->buttonOk->setDefault(true);
    if (!m_prefix.isEmpty()) {
        QSettings settings;
        // Example: a stored 16 checks 16 bits, which enables the ICC box, so the profile and embed
        // state are restored below; 32 or any other number keeps float.
        switch (settings.value(m_prefix + "/bits", kFloatBits).toInt()) {
        case 8: m_ui->radio8bpp->setChecked(true); break;
        case 16: m_ui->radio16bpp->setChecked(true); break;
        default: break;
        }
        if (m_ui->checkBoxEnableICC->isEnabled()) {
            setProfile(settings.value(m_prefix + "/profile", m_profile).toString());
            m_ui->checkBoxEnableICC->setCheckState(storedCheckState("/embbed_icc", Qt::Unchecked));
        }
    }
    exchangeButtons(m_ui->buttonOk, m_ui->buttonCancel, [this] { on_buttonOk_clicked(); },
                    [this] { on_buttonCancel_clicked(); });
}

tiffSettingDlg::~tiffSettingDlg() = default;

void tiffSettingDlg::setProfile(const QString& path) {
    m_profile = path;
    m_ui->editIccFile->setText(QFileInfo(path).baseName());
}

void tiffSettingDlg::on_radio8bpp_toggled(bool on) {
    if (!on) return;
    m_params.set_string("tiff.type", L"8bit");
    // Re-sends the profile, since an earlier switch to float cleared "tiff.profile" while the box
    // stayed checked.
    if (m_ui->checkBoxEnableICC->isChecked()) on_checkBoxEnableICC_stateChanged(Qt::Checked);
}

void tiffSettingDlg::on_radio16bpp_toggled(bool on) {
    if (!on) return;
    m_params.set_string("tiff.type", L"16bit");
    if (m_ui->checkBoxEnableICC->isChecked()) on_checkBoxEnableICC_stateChanged(Qt::Checked);
}

void tiffSettingDlg::on_radio32bpp_toggled(bool on) {
    // A floating-point file never carries a profile; the box keeps its
    // state while disabled, for a later switch back to 8 or 16 bits.
    if (on) {
        m_params.set_string("tiff.type", L"float");
        on_checkBoxEnableICC_stateChanged(Qt::Unchecked);
    }
    // Runs on both toggles, so leaving float re-enables the box.
    m_ui->checkBoxEnableICC->setEnabled(!on);
}

void tiffSettingDlg::on_checkBoxEnableICC_stateChanged(int state) {
    const bool embed = state == Qt::Checked;
    m_ui->editIccFile->setEnabled(embed);
    m_ui->buttonBrowseIcc->setEnabled(embed);
    m_params.set_string("tiff.profile", embed ? m_profile.toStdWString() : std::wstring());
}

void tiffSettingDlg::on_buttonBrowseIcc_clicked() {
    QString path;
    _cms_profile_dialog::openColorProfile(path, this, _cms_profile::SYSTEM_PROFILES);
    if (path.isEmpty()) return;
    setProfile(path);
    m_params.set_string("tiff.profile", path.toStdWString());
}

void tiffSettingDlg::on_checkBoxOriginalQuality_stateChanged(int state) {
    m_params.set_bool("original", state == Qt::Checked);
}

void tiffSettingDlg::on_buttonOk_clicked() {
    if (!m_prefix.isEmpty()) {
        QSettings settings;
        // Example: with neither 8 nor 16 checked, 32 is stored.
        const int bits = m_ui->radio8bpp->isChecked() ? 8 : m_ui->radio16bpp->isChecked() ? 16 : kFloatBits;
        settings.setValue(m_prefix + "/bits", bits);
        settings.setValue(m_prefix + "/embbed_icc", int(m_ui->checkBoxEnableICC->checkState()));
        // The profile is stored even for float, ready for a later 8 or 16-bit session.
        settings.setValue(m_prefix + "/profile", m_profile);
    }
    accept();
}

void tiffSettingDlg::on_buttonCancel_clicked() { reject(); }

vov::configuration::_config_params tiffSettingDlg::getConfiguration() {
    m_params.set_string("format", L"tiff");
    return m_params;
}
