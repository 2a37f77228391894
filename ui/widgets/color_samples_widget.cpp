/*
 * Builds a fixed-size panel showing a source and a target colour, each as a chroma percent field
 * and a hue degree field beside a swatch, with a checkable pipette button between the headings.
 * Typed numbers go into the ui_color members and are announced through sourceColorChanged or
 * targetColorChanged. Values set from outside pass through showValue, which fills both the member
 * and its fields. When m_toolType is toolDialogPipette8 the target mirrors every source change.
 * Each field is also wired by name to matching slots of the parent widget when it has them, and
 * the target fields start disabled.
 */
#include "ui/widgets/color_samples_widget.h"

#include <cmath>

#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include "ui/widgets/color_rect.h"
#include "ui/widgets/edit_validator_double.h"

namespace {

constexpr int kWidth = 274;
constexpr int kHeight = 88;
constexpr int kSwatchSide = 50;
constexpr int kFormSpacing = 6;
constexpr int kFormMargin = 6;
constexpr int kGridSpacing = 6;
const QColor kInitialSwatch(125, 125, 125);

// Field ranges: chroma in percent, hue in degrees, both with two decimals.
constexpr double kMaxPercent = 100.0;
constexpr double kMaxDegrees = 360.0;
constexpr int kPrecision = 2;

constexpr const char* kPipetteIcon = ":/cursor/res/pipette_midtone.png";

// Fixed notation with two decimals, so 12.5 shows as "12.50".
QString shown(float v) { return QString("%1").arg(static_cast<double>(v), 0, 'f', kPrecision); }

// A typed number: 0 when it is not one.
float typed(const QString& text) { return text.toFloat(); }

// The form is created without a parent; adding it to the colour row hands its ownership to that
// layout.
QFormLayout* numbersForm(QLabel* cLabel, QWidget* c, QLabel* hLabel, QWidget* h) {
    auto* form = new QFormLayout;
    form->setSpacing(kFormSpacing);
    form->setContentsMargins(kFormMargin, kFormMargin, kFormMargin, kFormMargin);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->addRow(cLabel, c);
    form->addRow(hLabel, h);
    return form;
}

}  // namespace

// A fixed 274 by 88 panel: headings and pipette on row 0, the two forms and swatches centred
// across row 1.
colorSamplesWidget::colorSamplesWidget(QWidget* parent, eID id) : QWidget(parent), m_id(id) {
    setFixedSize(kWidth, kHeight);
    m_grid = new QGridLayout(this);
    m_grid->setSpacing(kGridSpacing);
    m_grid->setContentsMargins(0, 0, 0, 0);

    m_pipette = new QToolButton(this);
    m_pipette->setCheckable(true);
    m_pipette->setIcon(QIcon(kPipetteIcon));
    m_pipette->setToolTip(tr("Select source color point"));
    m_sourceHeader = new QLabel(tr("Source Color"), this);
    m_targetHeader = new QLabel(tr("Target Color"), this);
    m_sourceHeader->setVisible(id == 0);
    m_targetHeader->setVisible(id == 0);

    m_sourceC = new editValidatorDouble(0.0, kMaxPercent, this, kPrecision);
    m_sourceH = new editValidatorDouble(0.0, kMaxDegrees, this, kPrecision);
    m_sourceSwatch = new _color_rect(this);
    m_targetC = new editValidatorDouble(0.0, kMaxPercent, this, kPrecision);
    m_targetH = new editValidatorDouble(0.0, kMaxDegrees, this, kPrecision);
    m_targetSwatch = new _color_rect(this);
    m_pipette->setObjectName("pipette");
    m_sourceC->setObjectName("sourceChroma");
    m_sourceH->setObjectName("sourceHue");
    m_targetC->setObjectName("targetChroma");
    m_targetH->setObjectName("targetHue");
    m_sourceSwatch->setObjectName("sourceSwatch");
    m_targetSwatch->setObjectName("targetSwatch");
    for (_color_rect* swatch : {m_sourceSwatch, m_targetSwatch}) {
        swatch->setFixedSize(kSwatchSide, kSwatchSide);
        swatch->setFillColor(kInitialSwatch);
    }

    m_sourceForm = numbersForm(new QLabel("c:", this), m_sourceC, new QLabel("h:", this), m_sourceH);
    m_targetForm = numbersForm(new QLabel("c:", this), m_targetC, new QLabel("h:", this), m_targetH);
    m_colorRow = new QHBoxLayout;
    m_colorRow->setSpacing(0);
    m_colorRow->setContentsMargins(0, 0, 0, 0);
    m_colorRow->addLayout(m_sourceForm);
    m_colorRow->addWidget(m_sourceSwatch);
    m_colorRow->addWidget(m_targetSwatch);
    m_colorRow->addLayout(m_targetForm);

    m_grid->addWidget(m_sourceHeader, 0, 0, Qt::AlignRight);
    m_grid->addWidget(m_pipette, 0, 1, Qt::AlignHCenter);
    m_grid->addWidget(m_targetHeader, 0, 2, Qt::AlignLeft);
    m_grid->addLayout(m_colorRow, 1, 0, 1, 3, Qt::AlignHCenter);

    // textEdited fires only for typing, while textChanged fires for setText as well. So values
    // shown by showValue reach the editChanged slots but not the typing handlers, and emit no
    // colour-changed signal.
    connect(m_sourceC, &QLineEdit::textEdited, this, &colorSamplesWidget::textChangedSourceColorC);
    connect(m_sourceH, &QLineEdit::textEdited, this, &colorSamplesWidget::textChangedSourceColorH);
    connect(m_targetC, &QLineEdit::textEdited, this, &colorSamplesWidget::textChangedTargetColorC);
    connect(m_targetH, &QLineEdit::textEdited, this, &colorSamplesWidget::textChangedTargetColorH);
    connect(m_sourceC, &QLineEdit::textChanged, this, &colorSamplesWidget::editChangedSrcC);
    connect(m_sourceH, &QLineEdit::textChanged, this, &colorSamplesWidget::editChangedSrcH);
    connect(m_targetC, &QLineEdit::textChanged, this, &colorSamplesWidget::editChangedDestC);
    connect(m_targetH, &QLineEdit::textChanged, this, &colorSamplesWidget::editChangedDestH);
    connect(m_pipette, &QToolButton::clicked, this, &colorSamplesWidget::clickedPipette);
    // The initial 0 comes through setText, which raises textChanged but not textEdited, so neither
    // the typing handlers nor the dialog's textEdited slot see it.
    for (editValidatorDouble* field : {m_sourceC, m_sourceH, m_targetC, m_targetH}) {
        linkToDialog(field);
        field->setText("0");
    }
    enableTargetEdit(false);
}

colorSamplesWidget::~colorSamplesWidget() = default;

void colorSamplesWidget::linkToDialog(editValidatorDouble* field) {
    QWidget* dialog = parentWidget();
    if (!dialog) return;
    // A parent without the dialog's slots simply gets no link.
    const QMetaObject* meta = dialog->metaObject();
    // The string-based connects are checked against the parent's meta-object at run time, so the
    // parent needs no particular class.
    if (meta->indexOfMethod("textEdited(QString)") >= 0)
        connect(field, SIGNAL(textEdited(QString)), dialog, SLOT(textEdited(QString)));
    if (meta->indexOfSlot("editingFinished()") >= 0)
        connect(field, SIGNAL(editingFinished()), dialog, SLOT(editingFinished()));
}

void colorSamplesWidget::showValue(const vov::color::_bch& value, ui_color& colour,
                                   editValidatorDouble* chroma, editValidatorDouble* hue) {
    // values[1] is chroma as a fraction and values[2] is hue, so a chroma of 0.25 shows as 25.00.
    // A non-finite part leaves the member and the fields unchanged.
    const float c = value.values[1];
    const float h = value.values[2];
    if (!std::isfinite(c) || !std::isfinite(h)) return;
    colour.color = value;
    colour.percent = 100.f * c;
    colour.degrees = ui_hue_degrees(h);
    colour.update_point();
    chroma->setText(shown(colour.percent));
    hue->setText(shown(colour.degrees));
}

void colorSamplesWidget::setSourceColorValue(const vov::color::_bch& value) {
    if (!std::isfinite(value.values[1]) || !std::isfinite(value.values[2])) return;
    showValue(value, m_source, m_sourceC, m_sourceH);
    // In colour tuning a newly picked source is also where the colour goes.
    if (m_toolType == toolDialogPipette8) setTargetColorValue(value);
}

void colorSamplesWidget::setTargetColorValue(const vov::color::_bch& value) {
    showValue(value, m_target, m_targetC, m_targetH);
}

void colorSamplesWidget::setSourceColor(QColor colour) {
    m_sourceSwatch->setFillColor(colour);
    // repaint draws the swatch at once rather than scheduling it.
    m_sourceSwatch->repaint();
}

void colorSamplesWidget::setTargetColor(QColor colour) {
    m_targetSwatch->setFillColor(colour);
    m_targetSwatch->repaint();
}

bool colorSamplesWidget::validSource() {
    // Both results are taken before combining, so the && cannot skip the hue field's validate
    // call.
    const bool chroma = m_sourceC->validate();
    const bool hue = m_sourceH->validate();
    return chroma && hue;
}

bool colorSamplesWidget::validTarget() {
    const bool chroma = m_targetC->validate();
    const bool hue = m_targetH->validate();
    return chroma && hue;
}

void colorSamplesWidget::enableSourceEdit(bool enable) {
    m_sourceC->setEnabled(enable);
    m_sourceH->setEnabled(enable);
}

void colorSamplesWidget::enableTargetEdit(bool enable) {
    m_targetC->setEnabled(enable);
    m_targetH->setEnabled(enable);
}

void colorSamplesWidget::enableSourceColorPipette(bool enable) { m_pipette->setEnabled(enable); }

void colorSamplesWidget::enableSamplesWidget(bool enable) {
    enableSourceEdit(enable);
    enableTargetEdit(enable);
    enableSourceColorPipette(enable);
}

// The flag lets isValidInput later switch the target fields with the source fields' validity.
void colorSamplesWidget::forceEnableTargetEdit(bool enable) {
    m_forceEnableTarget = enable;
    enableTargetEdit(enable);
}

void colorSamplesWidget::checkPipetteButton() {
    emit setCurrentPipetteTool(m_toolType, m_pipette->isChecked());
}

// setChecked raises no clicked, so clickedPipette does not run; the new state is reported here
// directly.
void colorSamplesWidget::checkPipetteButton(bool checked) {
    m_pipette->setChecked(checked);
    checkPipetteButton();
}

// The texts are copied verbatim, not reformatted, so "12.5" stays "12.5". setText brings no
// targetColorChanged, and a text that is no number sets 0.
void colorSamplesWidget::followSource(const QString& chromaText, const QString& hueText) {
    const float percent = typed(chromaText);
    const float degrees = typed(hueText);
    if (!std::isfinite(percent) || !std::isfinite(degrees)) return;
    m_target.percent = percent;
    m_target.degrees = degrees;
    m_targetC->setText(chromaText);
    m_targetH->setText(hueText);
    m_target.update_point();
}

void colorSamplesWidget::textChangedSourceColorC(const QString& text) {
    // An empty source field leaves the colour as it was; any other text that is no number counts
    // as 0.
    if (text.isEmpty()) return;
    const float percent = typed(text);
    if (!std::isfinite(percent)) return;
    m_source.percent = percent;
    m_source.update_point();
    // The target follows before the signal, so listeners already see it updated.
    if (m_toolType == toolDialogPipette8) followSource(text, m_sourceH->text());
    emit sourceColorChanged(this);
}

void colorSamplesWidget::textChangedSourceColorH(const QString& text) {
    if (text.isEmpty()) return;
    const float degrees = typed(text);
    if (!std::isfinite(degrees)) return;
    m_source.degrees = degrees;
    m_source.update_point();
    if (m_toolType == toolDialogPipette8) followSource(m_sourceC->text(), text);
    emit sourceColorChanged(this);
}

void colorSamplesWidget::textChangedTargetColorC(const QString& text) {
    // Unlike the source, an empty target field counts as 0.
    const float percent = typed(text);
    if (!std::isfinite(percent)) return;
    m_target.percent = percent;
    m_target.update_point();
    emit targetColorChanged(this);
}

void colorSamplesWidget::textChangedTargetColorH(const QString& text) {
    const float degrees = typed(text);
    if (!std::isfinite(degrees)) return;
    m_target.degrees = degrees;
    m_target.update_point();
    emit targetColorChanged(this);
}

void colorSamplesWidget::clickedPipette() {
    // The pipette state is reported before the widget names itself current.
    checkPipetteButton();
    emit setCurrentColorSamplesWidget(this);
}

void colorSamplesWidget::isValidInput(bool valid) {
    // Reports of the target fields leave them as they are.
    if (!m_forceEnableTarget) return;
    // sender() is null for a direct call, so only signals from the source fields switch the target
    // fields.
    if (sender() == m_sourceC || sender() == m_sourceH) enableTargetEdit(valid);
}
