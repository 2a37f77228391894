/*
 * Maps a slider position to one of six Vav precisions, shows it as "%1 VE", and builds the
 * configuration from either the slider or the original-quality box. The slots are connected by
 * hand before the default position is set, so the label is filled at once. Ok stores the position
 * under the prefix.
 */
#include "ui/output/vav_setting.h"

#include <QSettings>

#include "ui_vav_setting.h"

namespace {

constexpr int kDefaultPosition = 2;  // 1 VE

}  // namespace

vavSetting::vavSetting(bool originalEnabled, const QString& prefix, QWidget* parent)
    : baseSetting(prefix, parent), m_ui(std::make_unique<Ui::vavSettingClass>()),
      m_precisions{5.0f, 2.0f, 1.0f, 0.5f, 0.2f, 0.1f} {
    m_ui->setupUi(this);
    m_ui->sliderQuality->setRange(0, int(m_precisions.size()) - 1);
    m_ui->checkBoxOriginalQualitySettings->setEnabled(originalEnabled);
    connect(m_ui->sliderQuality, &QSlider::valueChanged, this, &vavSetting::sliderQualityChanged);
    m_ui->sliderQuality->setValue(kDefaultPosition);
    connect(m_ui->pushButtonOK, &QPushButton::clicked, this, &vavSetting::clickedOk);
    connect(m_ui->pushButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ui->checkBoxOriginalQualitySettings, &QCheckBox::stateChanged, this,
            &vavSetting::checkBoxOriginalQualityChanged);
    if (!m_prefix.isEmpty())
        m_ui->sliderQuality->setValue(QSettings().value(m_prefix + "/quality", kDefaultPosition).toInt());
    exchangeButtons(m_ui->pushButtonOK, m_ui->pushButtonCancel, [this] { clickedOk(); },
                    [this] { reject(); });
}

vavSetting::~vavSetting() = default;

void vavSetting::sliderQualityChanged(int position) {
    if (position < 0 || position >= m_precisions.size()) return;
    // The 'g' format with 6 digits prints 0.5 as "0.5 VE" and 1.0 as "1 VE".
    m_ui->labelQuality->setText(tr("%1 VE").arg(double(m_precisions[position]), 0, 'g', 6));
}

void vavSetting::checkBoxOriginalQualityChanged(int state) {
    m_ui->sliderQuality->setEnabled(state != Qt::Checked);
}

void vavSetting::clickedOk() {
    if (!m_prefix.isEmpty()) QSettings().setValue(m_prefix + "/quality", m_ui->sliderQuality->value());
    accept();
}

vov::configuration::_config_params vavSetting::getConfiguration() {
    m_params.set_string("format", L"vav");
    // A checked box counts only while it is enabled, that is, when the caller allowed original
    // quality; otherwise the slider's precision is used.
    if (m_ui->checkBoxOriginalQualitySettings->isEnabled() && m_ui->checkBoxOriginalQualitySettings->isChecked())
        m_params.set_bool("original", true);
    else
        m_params.set_float("vav.precision", m_precisions[m_ui->sliderQuality->value()]);
    return m_params;
}
