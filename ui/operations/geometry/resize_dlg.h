#pragma once
// The Resize dialog: the new width and height in pixels (up to three times
// the image's sides) or in percent (1 to 300), optionally with the
// proportions held; in percent mode it shows the size in pixels that will
// result. It has no preview; OK computes the resize on the whole image.
//
// Switching the unit, or switching "Constrain proportions" on, starts again
// from the image's own size (100 % in percent mode); picking the unit that
// is already chosen changes nothing.

#include "core/operations/resize_operation.h"
#include "ui/operations/operation_base_dlg.h"

class QCheckBox;
class QComboBox;
class QLabel;
class editValidatorInt;

class resizeDlg : public operationBaseDlg, public resizeOperation {
    Q_OBJECT

public:
    explicit resizeDlg(QWidget* parent);
    ~resizeDlg() override;

    bool isDefault() const override;
    bool checkRanges() override;
    void defaultPreset() override;
    void createPreset(_preset_item& item) override;
    void applyPreset(const _preset_item& item) override;
    _operation_ui _get_operations() override;

    editValidatorInt* widthEdit() const { return m_widthEdit; }
    editValidatorInt* heightEdit() const { return m_heightEdit; }
    QComboBox* unitList() const { return m_unitList; }
    QCheckBox* constrainBox() const { return m_constrainBox; }
    QLabel* predictionLabel() const { return m_prediction; }

public slots:
    void editChangedWidth(const QString& text);
    void editChangedHeight(const QString& text);
    void clickedConstrainProportions();
    void changeComboType(int index);

private:
    int getMaxWidth() const;
    int getMaxHeight() const;
    void updateRange();
    void updatePrediction();
    // The reference size becomes w x h and the edits show it.
    void presetResize(int w, int h);
    void updateRatios();
    // Both edits show 100 (percent mode's starting point).
    void presetPercent();
    void defaultSettings();
    bool percentMode() const;

    QLabel* m_prediction = nullptr;
    editValidatorInt* m_widthEdit = nullptr;
    editValidatorInt* m_heightEdit = nullptr;
    QComboBox* m_unitList = nullptr;
    QCheckBox* m_constrainBox = nullptr;
    float m_ratioWidthHeight = 0.f;
    float m_ratioHeightWidth = 0.f;
};
