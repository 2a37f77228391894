#pragma once
// The Crop dialog: the rectangle is drawn on the image with the view's crop
// tool, freely, at a fixed size typed into the two edits, or bound to an
// aspect ratio from the list; the edits show the rectangle's size. The
// rectangle on the image is the only preview; OK crops the whole image.
//
// The main window hands the dialog its crop tool right after making it
// (setToolCrop) and routes the tool's changingQuadArea to the slot of that
// name. Closing the dialog, by OK or Cancel, empties the rectangle and
// releases the tool's constraints.

#include <QPointer>

#include "ui/view/c_quad.h"
#include "ui/operations/geometry/crop_operation.h"
#include "ui/operations/operation_base_dlg.h"

class QComboBox;
class QLabel;
class editValidatorInt;
class toolCrop;

class cropDlg : public operationBaseDlg, public cropOperation {
    Q_OBJECT

public:
    enum mode { MODE_FREE = 0, MODE_FIXED_SIZE = 1, MODE_ASPECT_RATIO = 2 };

    explicit cropDlg(QWidget* parent);
    ~cropDlg() override;

    // Empties the selection and switches both tool constraints off.
    void resetArea();
    QComboBox* getComboAspect() const { return m_aspectList; }
    QComboBox* getComboType() const { return m_modeList; }
    toolCrop* getCropTool() const { return m_tool; }
    editValidatorInt* widthEdit() const { return m_widthEdit; }
    editValidatorInt* heightEdit() const { return m_heightEdit; }

    bool isDefault() const override;
    bool checkRanges() override;
    void defaultPreset() override;
    void createPreset(_preset_item& item) override;
    void applyPreset(const _preset_item& item) override;
    _operation_ui _get_operations() override;

public slots:
    // Attaches the view's crop tool: anchors and thirds on, no selection.
    void setToolCrop(toolCrop* tool);
    // The tool's selection changed; with updateEdits the edits take its
    // size and their limits its distance to the image's right and bottom.
    void changingQuadArea(cQuad* quad, bool updateEdits = true);
    void editWidthTextChanged(const QString& text);
    void editHeightTextChanged(const QString& text);
    void comboTypeActivated(int mode);
    void comboAspectActivated(int index);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void connectSlotsToSignals();
    // The live selection of the tool, remembered.
    cQuad* fetchSelection();

    QComboBox* m_modeList = nullptr;
    editValidatorInt* m_widthEdit = nullptr;
    editValidatorInt* m_heightEdit = nullptr;
    QComboBox* m_aspectList = nullptr;
    toolCrop* m_tool = nullptr;  // the view's, which outlives the dialog
    QPointer<cQuad> m_selection;
};
