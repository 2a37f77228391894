#pragma once
// One row of colour entry of the colour dialogs: a source and a target
// colour, each a swatch and two numbers (chroma in percent, hue in
// degrees), with a pipette button that asks the image view for a click to
// pick the source. The row keeps each colour as a ui_color and tells its
// dialog when the user changes one; it converts no colours and reads no
// image: the dialog fills the swatches and interprets the values.
//
// The parent must be the dialog (an operationBaseDlg): the row's fields
// report their typing to the dialog's textEdited(QString) and their end of
// editing to its editingFinished(). With the colour-tuning pipette as tool
// type (8) the target follows every source change.

#include <QColor>
#include <QWidget>

#include "ui/view/gl_scene.h"
#include "ui/widgets/color_value.h"

class QFormLayout;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QToolButton;
class _color_rect;
class editValidatorDouble;

class colorSamplesWidget : public QWidget {
    Q_OBJECT
public:
    // The row's index in its dialog; only row 0 shows the column headers.
    using eID = int;

    colorSamplesWidget(QWidget* parent, eID id);
    ~colorSamplesWidget() override;

    eID getWidgetID() const { return m_id; }
    void setToolType(enumToolType tool) { m_toolType = tool; }
    enumToolType toolType() const { return m_toolType; }
    // The linear brightness of the picked source pixel (the dialog's).
    float getSourceB() const { return m_sourceB; }
    void setSourceB(const float& B) { m_sourceB = B; }

    ui_color getSourceColor() const { return m_source; }
    ui_color getTargetColor() const { return m_target; }
    // A colour from a value, its numbers shown; with tool type 8 the
    // source's also becomes the target. A value whose chroma or hue is not
    // finite is refused (nothing changes).
    void setSourceColorValue(const vov::color::_bch& value);
    void setTargetColorValue(const vov::color::_bch& value);
    // The swatches' colours (repainted at once).
    void setSourceColor(QColor colour);
    void setTargetColor(QColor colour);

    bool validSource();
    bool validTarget();
    bool valid() { return validSource() && validTarget(); }

    void enableSourceEdit(bool enable);
    void enableTargetEdit(bool enable);
    void enableSourceColorPipette(bool enable);
    void enableSamplesWidget(bool enable);
    // While set, an invalid source text locks the target fields and a valid
    // one unlocks them.
    void forceEnableTargetEdit(bool enable);

    // Tells the main window to select (or drop) this row's pipette tool, as
    // the button shows.
    void checkPipetteButton();
    void checkPipetteButton(bool checked);

public slots:
    void textChangedSourceColorC(const QString& text);
    void textChangedSourceColorH(const QString& text);
    void textChangedTargetColorC(const QString& text);
    void textChangedTargetColorH(const QString& text);
    void clickedPipette();
    void isValidInput(bool valid);
    // The fields' own typing report; the dialog gets it directly.
    void textEdited(const QString&) {}

signals:
    void sourceColorChanged(colorSamplesWidget* row);
    void targetColorChanged(colorSamplesWidget* row);
    void setCurrentPipetteTool(enumToolType tool, bool on);
    void setCurrentColorSamplesWidget(colorSamplesWidget* row);
    void editChangedSrcC(const QString& text);
    void editChangedSrcH(const QString& text);
    void editChangedDestC(const QString& text);
    void editChangedDestH(const QString& text);

private:
    // One side's colour from a value, shown in its two fields.
    void showValue(const vov::color::_bch& value, ui_color& colour, editValidatorDouble* chroma,
                   editValidatorDouble* hue);
    // The target takes the source's numbers as the source fields hold them.
    void followSource(const QString& chromaText, const QString& hueText);
    void linkToDialog(editValidatorDouble* field);

    QGridLayout* m_grid;
    QHBoxLayout* m_colorRow;
    QFormLayout* m_sourceForm;
    QFormLayout* m_targetForm;
    QToolButton* m_pipette;
    QLabel* m_sourceHeader;
    QLabel* m_targetHeader;
    editValidatorDouble* m_sourceC;
    editValidatorDouble* m_sourceH;
    _color_rect* m_sourceSwatch;
    editValidatorDouble* m_targetC;
    editValidatorDouble* m_targetH;
    _color_rect* m_targetSwatch;
    eID m_id;
    ui_color m_source;
    ui_color m_target;
    enumToolType m_toolType = toolDialogPipette8;
    float m_sourceB = 1.f;
    bool m_forceEnableTarget = false;
};
