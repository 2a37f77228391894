#pragma once
// The Color Tuning dialog: up to three rows, each a colour picked in the
// image (or typed) and where it is to go, and below them the gamut view of
// the current row: where its target may lie, the allowed region around its
// source in full colour and the rest dimmed. The rows' colours obey the
// colour-tuning geometry (helpers/image/ccol.h): a source too close to
// another row's, or a target outside its region, is refused and blocks OK.
//
// Every opening starts with one row (ID 0) without a source; "Add new"
// appends a row once the current one has a source, "Remove last" drops the
// last.

#include <memory>

#include "helpers/image/ccol.h"
#include "ui/operations/color/color_tuning_operation.h"
#include "ui/operations/operation_base_dlg.h"

class QLabel;
class QPushButton;
class _bitmap_image_rgb32;
class _gamut_widget;
namespace vov::image {
class _internal_image;
}

class colorTuningDlg : public operationBaseDlg, public colorTuningOperation {
    Q_OBJECT

public:
    explicit colorTuningDlg(QWidget* parent);
    ~colorTuningDlg() override;

    void show() override;
    void clickedPipette(const QPoint& p) override;
    bool isDefault() const override;
    void showInfoMessage() override;
    bool checkRanges() override;
    void defaultPreset() override;
    void createPreset(_preset_item& item) override;
    void applyPreset(const _preset_item& item) override;
    void uncheckPipette() override;
    _operation_ui _get_operations() override;

    const QList<colorSamplesWidget*>& rows() const { return m_samples; }
    colorSamplesWidget* currentRow() const { return m_current; }
    const vov::ccol::_c& constraints() const { return m_ccol; }
    QPushButton* addNewButton() const { return m_addNew; }
    QPushButton* removeLastButton() const { return m_removeLast; }
    QLabel* zoomLabel() const { return m_zoomLabel; }
    _gamut_widget* gamutView() const { return m_gamut; }
    // The picture the gamut view shows (null before the first).
    const _bitmap_image_rgb32* gamutPicture() const { return m_gamutDisplay.get(); }
    using operationBaseDlg::okButton;

    // The side of the gamut picture in pixels.
    static constexpr int kGamutSide = 401;

public slots:
    void sourceColorChanged(colorSamplesWidget* row);
    void targetColorChanged(colorSamplesWidget* row);
    void zoom_in_slot();
    void zoom_out_slot();
    void markerGamutChanged(QPoint p);
    void markerGamutChanging(QPoint p);
    void zoomGamutChanged(float zoom);
    // The display changed, or the current row: swatches and view anew.
    void updateImages();
    void setCurrentColorSamplesWidget(colorSamplesWidget* row, bool update = true);
    void buttonAddNewClicked();
    void buttonRemoveLastClicked(bool update = true);

private:
    void buildControls();
    void connectControls();
    void preview();
    QColor _get_def_color() const;
    void genDefGamut();
    void genCurrentGamut();
    void updateCurrentGamut();
    // Puts the target mark where the current row's target lies; returns
    // that pixel of the picture ((-1, -1) when the row has no pair).
    QPoint currentTargetColorChanged();
    void _set_ccol_source(int idx, const vov::ccol::_c::_ch& p);
    void _set_ccol_destination(int idx, const vov::ccol::_c::_ch& p);
    void _set_ccol_destination();
    void _remove_ccol(int idx);
    void _clear_ccol();
    void enableSamplesWidgets(bool ok);
    bool checkValidSamples() const;
    void preview_samples(const QList<ui_color>& sources, const QList<ui_color>& targets);
    // Whether the current row has an accepted source (a pair in the set).
    bool currentHasPair() const;
    // The display picture's colour at p, if p lies in it.
    bool pictureColour(const QPoint& p, QColor& colour) const;
    void clearFlags();

    colorSamplesWidget* m_current = nullptr;
    QPushButton* m_addNew = nullptr;
    QPushButton* m_zoomIn = nullptr;
    QLabel* m_zoomLabel = nullptr;
    QPushButton* m_zoomOut = nullptr;
    QPushButton* m_removeLast = nullptr;
    vov::ccol::_c m_ccol;
    _gamut_widget* m_gamut = nullptr;
    std::unique_ptr<_bitmap_image_rgb32> m_gamutDisplay;
    std::unique_ptr<vov::image::_internal_image> m_gamutInternal;
    bool m_targetRejected = false;
    bool m_sourceRejected = false;
};
