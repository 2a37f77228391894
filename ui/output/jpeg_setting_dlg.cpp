/*
 * Lets the user choose a JPEG quality preset, optimised and progressive coding, and an embedded
 * ICC profile, and turns those choices into configuration parameters. Each widget slot writes its
 * own key into m_params as it changes, so getConfiguration only adds the format. The constructor
 * drives those slots by setting the defaults and then the values stored under the prefix.
 * m_profile holds the full profile path, while the read-only field shows only its base name. Ok
 * stores the slider position, the check states and the profile path, then accepts.
 */
#include "ui/output/jpeg_setting_dlg.h"

#include <QFileInfo>
#include <QSettings>

#include <iterator>

#include "core/display/cms_profile.h"
#include "ui/status_bar/cms_profile_dialog.h"
#include "ui_jpeg_setting_dlg.h"

const jpegSettingDlg::qualityPreset jpegSettingDlg::m_quality[3] = {
    {L"75", QT_TR_NOOP("Small size")},
    {L"90", QT_TR_NOOP("Normal")},
    {L"98", QT_TR_NOOP("Good quality")},
};

namespace {

constexpr int kDefaultPosition = 2;  // "Good quality"

}  // namespace

jpegSettingDlg::jpegSettingDlg(bool originalEnabled, const QString& prefix, QWidget* parent)
    : baseSetting(prefix, parent), m_ui(std::make_unique<Ui::JpegDialog>()) {
    m_ui->setupUi(this);
    placeOnFrame(m_ui->checkBoxEnableICC, m_ui->groupBoxEmbbedICC);
    // Called by hand because the box starts unchecked and emits nothing; this disables the file
    // field and browse button and sets an empty "jpeg.profile".
    on_checkBoxEnableICC_stateChanged(Qt::Unchecked);
    m_ui->checkBoxOriginalQuality->setEnabled(originalEnabled);
    setProfile(_cms_profile::getCurrentMonitorProfileName());
    m_ui->labelQuality->setAlignment(Qt::AlignCenter);
    m_ui->editIccFile->setReadOnly(true);
    m_ui->buttonOk->setDefault(true);
    m_ui->sliderQuality->setRange(0, int(std::size(m_quality)) - 1);
    // Setting position 2 lets valueChanged fill the label and set "jpeg.quality" "98"; a stored
    // position outside 0 to 2 is clamped by the slider.
    m_ui->sliderQuality->setValue(kDefaultPosition);
    m_ui->sliderQuality->setPageStep(1);
    m_ui->checkBoxOptimize->setChecked(true);
    if (!m_prefix.isEmpty()) {
        QSettings settings;
        m_ui->sliderQuality->setValue(settings.value(m_prefix + "/quality", kDefaultPosition).toInt());
        m_ui->checkBoxOptimize->setCheckState(storedCheckState("/optimize", Qt::Checked));
        m_ui->checkBoxProgressive->setCheckState(storedCheckState("/progressive", Qt::Unchecked));
        // The stored profile is set before the ICC box is restored, so a box that becomes checked
        // sends this profile as "jpeg.profile" rather than the monitor's.
        setProfile(settings.value(m_prefix + "/profile", m_profile).toString());
        m_ui->checkBoxEnableICC->setCheckState(storedCheckState("/embbed_icc", Qt::Unchecked));
    }
    exchangeButtons(m_ui->buttonOk, m_ui->buttonCancel, [this] { on_buttonOk_clicked(); },
                    [this] { on_buttonCancel_clicked(); });
}

jpegSettingDlg::~jpegSettingDlg() = default;

void jpegSettingDlg::setProfile(const QString& path) {
    m_profile = path;
    m_ui->editIccFile->setText(QFileInfo(path).baseName());
}

void jpegSettingDlg::on_sliderQuality_valueChanged(int position) {
    if (position < 0 || position >= int(std::size(m_quality))) return;
    m_ui->labelQuality->setText(tr(m_quality[position].name));
    m_params.set_string("jpeg.quality", m_quality[position].value);
}

void jpegSettingDlg::on_checkBoxOptimize_stateChanged(int state) {
    m_params.set_bool("jpeg.optimize", state == Qt::Checked);
}

void jpegSettingDlg::on_checkBoxProgressive_stateChanged(int state) {
    m_params.set_bool("jpeg.progressive", state == Qt::Checked);
}

void jpegSettingDlg::on_checkBoxEnableICC_stateChanged(int state) {
    const bool embed = state == Qt::Checked;
    m_ui->editIccFile->setEnabled(embed);
    m_ui->buttonBrowseIcc->setEnabled(embed);
    m_params.set_string("jpeg.profile", embed ? m_profile.toStdWString() : std::wstring());
}

void jpegSettingDlg::on_buttonBrowseIcc_clicked() {
    QString path;
    _cms_profile_dialog::openColorProfile(path, this, _cms_profile::SYSTEM_PROFILES);
    // An empty path, as after a cancelled browse, keeps the current profile.
    if (path.isEmpty()) return;
    setProfile(path);
    m_params.set_string("jpeg.profile", path.toStdWString());
}

void jpegSettingDlg::on_checkBoxOriginalQuality_stateChanged(int state) {
    m_params.set_bool("original", state == Qt::Checked);
}

void jpegSettingDlg::on_buttonOk_clicked() {
    if (!m_prefix.isEmpty()) {
        QSettings settings;
        // The position is stored, not the quality: 1 restores "Normal" and "90".
        settings.setValue(m_prefix + "/quality", m_ui->sliderQuality->value());
        settings.setValue(m_prefix + "/optimize", int(m_ui->checkBoxOptimize->checkState()));
        settings.setValue(m_prefix + "/progressive", int(m_ui->checkBoxProgressive->checkState()));
        settings.setValue(m_prefix + "/embbed_icc", int(m_ui->checkBoxEnableICC->checkState()));
        settings.setValue(m_prefix + "/profile", m_profile);
    }
    accept();
}

void jpegSettingDlg::on_buttonCancel_clicked() { reject(); }

vov::configuration::_config_params jpegSettingDlg::getConfiguration() {
    m_params.set_string("format", L"jpeg");
    return m_params;
}
