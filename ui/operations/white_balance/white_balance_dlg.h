#pragma once
// The White Balance dialog: a source colour (picked in the image, typed, or
// the blackbody of a colour temperature) becomes the target colour (typed,
// or placed with the mark on the gamut disc), in mode "Standard" (Bradford)
// or "Brenmoor" (along the spectral locus).
//
// Its controls are named for tests and style sheets: "colorTemperature" (the
// check box), "temperatureEdit", "temperatureSlider", "modeCombo",
// "zoomLabel", "zoomIn", "zoomOut"; the gamut view is "Gamut" and the colour
// row is the dialog's colorSamplesWidget.
//
// A target placed outside the human gamut is refused: the target keeps its
// last value and the dialog shows "Incorrect input" until the mark is moved
// back or a target is typed.

#include <QMetaObject>

#include "ui/widgets/color_value.h"
#include "ui/operations/operation_base_dlg.h"
#include "ui/operations/white_balance/white_balance_gamut.h"
#include "ui/operations/white_balance/white_balance_operation.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class _gamut_widget;
class colorSamplesWidget;
class editValidatorInt;
class sliderDblclk;

class whitebalanceDlg : public operationBaseDlg, public whitebalance_operation {
    Q_OBJECT

public:
    explicit whitebalanceDlg(QWidget* parent);
    ~whitebalanceDlg() override;

    void show() override;
    void clickedPipette(const QPoint& p) override;
    bool isDefault() const override;
    void showInfoMessage() override;
    bool checkRanges() override;
    void defaultPreset() override;
    void createPreset(_preset_item& preset) override;
    void applyPreset(const _preset_item& preset) override;
    void uncheckPipette() override;
    _operation_ui _get_operations() override;

    bool isOutsideGamut() const { return m_outside; }
    colorSamplesWidget* samples() const { return m_samples; }
    _gamut_widget* gamutView() const { return m_view; }
    const whiteBalanceGamut& gamut() const { return m_gamut; }

public slots:
    void zoom_in_slot();
    void zoom_out_slot();
    void markerGamutChanging(QPoint p);
    void markerGamutChanged(QPoint p);
    void zoomGamutChanged(float zoom);
    void editChangedDestC(const QString& text);
    void editChangedDestH(const QString& text);
    void editChangedSrcC(const QString& text);
    void editChangedSrcH(const QString& text);
    void editChangedColorTemp(const QString& text);
    void comboModeActivated(int index);
    void sliderColorTempValueChanged(int position);
    void checkChangedColorTemp(int state);
    void updateImages();
    void clickedOkButton();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    void connectControls();
    void update_source();
    void update_target();
    void createGamut();
    void preview();
    // The gamut view at zoom 1 with both marks on white.
    void centreView();

    whiteBalanceGamut m_gamut;
    colorSamplesWidget* m_samples = nullptr;
    QPushButton* m_zoomIn = nullptr;
    QPushButton* m_zoomOut = nullptr;
    QLabel* m_zoomLabel = nullptr;
    _gamut_widget* m_view = nullptr;
    QCheckBox* m_tempBox = nullptr;
    editValidatorInt* m_tempEdit = nullptr;
    sliderDblclk* m_tempSlider = nullptr;
    QComboBox* m_modeCombo = nullptr;
    ui_color m_savedSource;
    bool m_outside = false;
    bool m_applyingPreset = false;
    QMetaObject::Connection m_updateImagesLink;
};
