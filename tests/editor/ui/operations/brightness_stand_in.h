#pragma once
// A small operation dialog as the real ones are built: one number field and
// one slider that follow each other and drive the "brightness" step (EV =
// slider position / 6, -5 to 5 EV). Its preset holds "EV". Counts what the
// base asks of it. Its moc output is included by one test file per program
// (#include "moc_brightness_stand_in.cpp").

#include <QGridLayout>

#include "editor/support/editing_fixture.h"
#include "ui/widgets/edit_validator_double.h"
#include "ui/operations/operation_base_dlg.h"
#include "ui/widgets/slider_dblclk.h"
#include "ui/widgets/slider_position.h"

namespace vov_test {

class brightnessStandIn : public operationBaseDlg {
    Q_OBJECT
public:
    static constexpr double kStepsPerEV = 6.0;

    explicit brightnessStandIn(QWidget* parent,
                               e_operation_type type = e_operation_type::OT_BRIGHTNESS_CONTRAST)
        : operationBaseDlg(parent, type) {
        slider = new sliderDblclk(Qt::Horizontal, this);
        slider->setRange(-30, 30);
        slider->setMinimumWidth(160);
        field = new editValidatorDouble(-5.0, 5.0, this, 2);
        gridLayout()->addWidget(slider, 0, 0);
        gridLayout()->addWidget(field, 0, 1);
        slider->connect(SLOT(setValueBrightness(int)), SIGNAL(valueChanged(int)));
        field->connect(SLOT(setValueBrightness(QString)), SIGNAL(textChanged(QString)));
        QObject::connect(slider, &sliderDblclk::sliderDblclkReleased, this, &operationBaseDlg::sliderDblclkReleased);
        slider->setDefSliderPosition(0);
        field->setDouble(0.0, false);
        resize(sizeHint());
    }

    bool isDefault() const override { return ev == 0.0; }
    bool checkRanges() override { return field->valid(); }
    void defaultPreset() override {
        ++defaults;
        slider->setSliderPositionTracking(0, true);
        field->setDouble(0.0, true);
        previewOperation();
    }
    void createPreset(_preset_item& preset) override { preset.set_param("EV", field->text()); }
    void applyPreset(const _preset_item& preset) override {
        ++applied;
        field->setDouble(QString::fromStdWString(preset.get_params().get_string("EV", L"0")).toDouble(), true);
        previewOperation();
    }
    _operation_ui _get_operations() override {
        ++built;
        return brightness(static_cast<float>(ev));
    }

    using operationBaseDlg::cancelButton;
    using operationBaseDlg::okButton;
    using operationBaseDlg::presetsButton;
    using operationBaseDlg::previewButton;

    sliderDblclk* slider = nullptr;
    editValidatorDouble* field = nullptr;
    double ev = 0.0;
    int defaults = 0;
    int applied = 0;
    int built = 0;

public slots:
    void setValueBrightness(int position) {
        ev = position / kStepsPerEV;
        field->setDouble(ev, false);
    }
    void setValueBrightness(const QString& text) {
        bool ok = false;
        const double value = text.toDouble(&ok);
        if (!ok) return;
        ev = value;
        slider->setSliderPositionTracking(sliderPosition(value * kStepsPerEV, *slider), true);
    }
};

}  // namespace vov_test
