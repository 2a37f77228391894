/*
 * Runs the Resize dialog: a width and a height in pixels or in percent of the image, with an
 * option to keep their proportion. The image size read at construction is the reference for the
 * pixel limits, the proportion ratios and the unchanged state. Typing in one edit updates m_width
 * or m_height and, when the constraint is on, the other edit too. Switching the unit, or turning
 * the constraint on, resets both edits to the unchanged size. _get_operations reads the edits
 * again and builds the step; in percent mode a label shows the resulting pixel size.
 */
#include "ui/operations/geometry/resize_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

#include "ui/widgets/edit_validator_int.h"

namespace {
constexpr int kMaxPercent = 300;
// The largest pixel size is this many times the image's side.
constexpr int kMaxFactor = 3;
// The percentage of a side that is left unchanged.
constexpr int kHundred = 100;
constexpr int kColumnStretch = 5;
}  // namespace

resizeDlg::resizeDlg(QWidget* parent)
    : operationBaseDlg(parent, vov::ui::common_types::_operation_type::OT_RESIZE) {
    // The image size is read first because the limits, the ratios and the unchanged state all
    // derive from it.
    getImageDimensions(m_reference_width, m_reference_height);

    m_unitList = new QComboBox(this);
    m_unitList->addItem(tr("px"));
    m_unitList->addItem(QStringLiteral("%"));
    m_prediction = new QLabel(this);
    auto* widthLabel = new QLabel(tr("Width:"), this);
    auto* heightLabel = new QLabel(tr("Height:"), this);
    // The unit list still shows px here, so each limit is 1 to three times the side. For example,
    // an image 640 wide allows widths of 1 to 1920.
    m_widthEdit = new editValidatorInt(1, getMaxWidth(), this);
    m_heightEdit = new editValidatorInt(1, getMaxHeight(), this);
    m_constrainBox = new QCheckBox(tr("Constrain proportions"), this);

    QGridLayout* grid = gridLayout();
    for (int column = 0; column < 3; ++column) grid->setColumnStretch(column, kColumnStretch);
    grid->addWidget(m_prediction, 0, 0, 1, 3, Qt::AlignCenter);
    grid->addWidget(widthLabel, 1, 0, Qt::AlignRight);
    grid->addWidget(m_widthEdit, 1, 1);
    grid->addWidget(m_unitList, 1, 2, 2, 1, Qt::AlignCenter);
    grid->addWidget(heightLabel, 2, 0, Qt::AlignRight);
    grid->addWidget(m_heightEdit, 2, 1);
    grid->addWidget(m_constrainBox, 3, 0, 1, 3, Qt::AlignCenter);

    // textEdited fires only when the user types, not when code sets the text, so each slot's write
    // to the other edit does not call back.
    connect(m_widthEdit, &QLineEdit::textEdited, this, &resizeDlg::editChangedWidth);
    connect(m_heightEdit, &QLineEdit::textEdited, this, &resizeDlg::editChangedHeight);
    connect(m_constrainBox, &QCheckBox::clicked, this, &resizeDlg::clickedConstrainProportions);
    connect(m_unitList, &QComboBox::activated, this, [this](int index) {
        // Picking the unit already in force again keeps what was typed.
        if (index != m_unit) changeComboType(index);
    });

    previewButton()->hide();
    m_constrainBox->setChecked(true);
    m_constrain = true;
    presetResize(m_reference_width, m_reference_height);
    m_width = m_reference_width;
    m_height = m_reference_height;
    updateRange();
    setPreviewStatus(PREVIEW_NONE);
}

resizeDlg::~resizeDlg() = default;

bool resizeDlg::percentMode() const { return m_unitList->currentIndex() == UNIT_PERCENT; }

int resizeDlg::getMaxWidth() const { return percentMode() ? kMaxPercent : kMaxFactor * m_reference_width; }

int resizeDlg::getMaxHeight() const { return percentMode() ? kMaxPercent : kMaxFactor * m_reference_height; }

// Reads the list's current index, not m_unit, so the list must show the new unit before this runs.
void resizeDlg::updateRange() {
    m_widthEdit->setRange(1, getMaxWidth());
    m_heightEdit->setRange(1, getMaxHeight());
}

void resizeDlg::presetResize(int w, int h) {
    m_reference_width = w;
    m_reference_height = h;
    m_widthEdit->setInt(w);
    m_heightEdit->setInt(h);
    updateRatios();
}

void resizeDlg::updateRatios() {
    // For example, 640 by 480 gives 1.333 width per unit of height and 0.75 height per unit of
    // width.
    m_ratioWidthHeight = float(m_reference_width) / float(m_reference_height);
    m_ratioHeightWidth = float(m_reference_height) / float(m_reference_width);
}

void resizeDlg::presetPercent() {
    m_width = m_height = kHundred;
    m_widthEdit->setInt(kHundred);
    m_heightEdit->setInt(kHundred);
}

void resizeDlg::editChangedWidth(const QString& text) {
    m_width = text.toInt(nullptr, 10);
    if (m_constrainBox->isChecked()) {
        // In percent mode both sides share one value, since equal percentages keep the proportion.
        if (m_unit == UNIT_PERCENT)
            m_height = m_width;
        else
            m_height = int(float(m_width) * m_ratioHeightWidth + 0.5f);
        m_heightEdit->setInt(m_height);
    }
    updatePrediction();
}

void resizeDlg::editChangedHeight(const QString& text) {
    m_height = text.toInt(nullptr, 10);
    if (m_constrainBox->isChecked()) {
        if (m_unit == UNIT_PERCENT)
            m_width = m_height;
        else
            m_width = int(double(float(m_height) * m_ratioWidthHeight) + 0.5);
        m_widthEdit->setInt(m_width);
    }
    updatePrediction();
}

void resizeDlg::changeComboType(int index) {
    updateRange();
    m_unit = index;
    // Switching the unit drops what was typed: percent restarts at 100 by 100, and pixels at the
    // image size.
    if (m_unit == UNIT_PERCENT) {
        presetPercent();
    } else {
        presetResize(m_reference_width, m_reference_height);
        m_width = m_reference_width;
        m_height = m_reference_height;
    }
    updatePrediction();
}

void resizeDlg::clickedConstrainProportions() {
    // Turning the constraint on restarts from the unchanged size so that the pair is proportional;
    // turning it off keeps the values.
    if (m_constrainBox->isChecked()) {
        if (m_unit == UNIT_PERCENT) {
            presetPercent();
            updateRatios();
        } else {
            presetResize(m_reference_width, m_reference_height);
            m_width = m_reference_width;
            m_height = m_reference_height;
        }
    }
    m_constrain = m_constrainBox->isChecked();
    updatePrediction();
}

void resizeDlg::updatePrediction() {
    // In pixels the label is emptied; it shows text only in percent mode.
    if (m_unit != UNIT_PERCENT) {
        m_prediction->clear();
        return;
    }
    const QSize pixels = pixelSize();
    m_prediction->setText(QStringLiteral("%1 x %2 %3").arg(pixels.width()).arg(pixels.height()).arg(tr("px")));
}

bool resizeDlg::isDefault() const {
    // Unchanged means 100 by 100 in percent mode, and the image size in pixel mode.
    if (m_unit == UNIT_PERCENT) return m_width == kHundred && m_height == kHundred;
    return m_width == m_reference_width && m_height == m_reference_height;
}

bool resizeDlg::checkRanges() { return m_widthEdit->valid() && m_heightEdit->valid(); }

_operation_ui resizeDlg::_get_operations() {
    if (QWidget* window = parentWidget()) {
        window->repaint();
        window->update();
    }
    m_width = m_widthEdit->text().toInt(nullptr, 10);
    m_height = m_heightEdit->text().toInt(nullptr, 10);
    m_constrain = m_constrainBox->isChecked();
    m_unit = m_unitList->currentIndex();
    _convert_params();
    return static_cast<const _operation_ui&>(*this);
}

void resizeDlg::createPreset(_preset_item& item) {
    // m_width and m_height come from the last slot update, not from reading the edits again.
    m_unit = m_unitList->currentIndex();
    _convert_params();
    _create_preset(item);
}

void resizeDlg::applyPreset(const _preset_item& item) {
    _apply_preset(item);
    m_constrainBox->setChecked(m_constrain);
    // The list is set before updateRange, which reads the list's index to choose the limits.
    m_unitList->setCurrentIndex(m_unit);
    updateRange();
    updatePrediction();
    // A stored size outside the limits is shown as invalid, as typed text
    // would be, so that OK stays disabled.
    m_widthEdit->setInt(m_width);
    m_widthEdit->validate();
    m_heightEdit->setInt(m_height);
    m_heightEdit->validate();
}

void resizeDlg::defaultPreset() { defaultSettings(); }

void resizeDlg::defaultSettings() {
    m_unit = UNIT_PIXELS;
    // The current size is passed through both edit slots, and the switch to pixels below then
    // resets the edits to the image size.
    editChangedWidth(QString::number(m_width));
    editChangedHeight(QString::number(m_height));
    // Set before changeComboType, so that its updateRange chooses the pixel limits.
    m_unitList->setCurrentIndex(UNIT_PIXELS);
    changeComboType(UNIT_PIXELS);
    m_constrainBox->setChecked(true);
    m_constrain = true;
}
