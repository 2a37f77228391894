#pragma once
// The Vav quality dialog: one slider over six precisions, in VE (visual
// error), from 5 VE (smallest file) to 0.1 VE (highest quality). Returns
// "format" "vav" and "vav.precision", or "original" true when the enabled
// original-quality box is checked. Keeps prefix + "/quality", the slider
// position (default 2, 1 VE). See baseSetting for the shared conventions.

#include <QVector>

#include <memory>

#include "ui/output/base_setting.h"

namespace Ui {
class vavSettingClass;
}

class vavSetting : public baseSetting {
    Q_OBJECT
public:
    vavSetting(bool originalEnabled, const QString& prefix, QWidget* parent);
    ~vavSetting() override;

    vov::configuration::_config_params getConfiguration() override;

public slots:
    void sliderQualityChanged(int position);
    void clickedOk();
    void checkBoxOriginalQualityChanged(int state);

private:
    std::unique_ptr<Ui::vavSettingClass> m_ui;
    const QVector<float> m_precisions;
};
