/*
 * Runs the Crop dialog around the view's crop tool, which owns the live selection rectangle. The
 * tool reports its selection through changingQuadArea, which fills the width and height edits and
 * stores left, top, right and bottom. Typing into the edits goes the other way: it resizes the
 * tool's selection and its fixed size. The mode list switches the tool between the free,
 * fixed-size and aspect-ratio constraints, and the ratio list supplies the ratio. _get_operations
 * copies the widgets into the cropOperation fields and builds the step from the stored bounds,
 * while presets replay a stored rectangle, mode and ratio into the tool.
 */
#include "ui/operations/geometry/crop_dlg.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

#include "ui/view/c_quad.h"
#include "ui/widgets/edit_validator_int.h"
#include "ui/view/tools/tool_crop.h"

namespace {
// One entry of the ratio list: the text shown, and the ratio, which is stored as the item's data
// and read back with toSize when the tool is given a ratio.
struct aspectEntry {
    const char* text;
    QSize ratio;
};
// Turned pairs stand next to each other: from one to its neighbour the tool
// turns the selection instead of refitting it.
const aspectEntry kAspects[cropOperation::kAspectCount] = {
    {"3:2", {3, 2}}, {"2:3", {2, 3}},   {"4:3", {4, 3}}, {"3:4", {3, 4}}, {"16:9", {16, 9}}, {"9:16", {9, 16}},
    {"5:4", {5, 4}}, {"4:5", {4, 5}},   {"1:1", {1, 1}}, {"5:7", {5, 7}}, {"7:5", {7, 5}},
};
// The number of entries in the mode list; applyPreset sends a stored mode outside 0 to 2 to Free
// Select.
constexpr int kModeCount = 3;
}  // namespace

cropDlg::cropDlg(QWidget* parent) : operationBaseDlg(parent, vov::ui::common_types::_operation_type::OT_CROP) {
    // The image size is read first because the edits' upper limits are built from it.
    getImageDimensions(m_image_width, m_image_height);

    m_modeList = new QComboBox(this);
    m_modeList->addItems({tr("Free Select"), tr("Fixed Size"), tr("Aspect Ratio")});
    // Both edits start with limits of 1 to the image side; the starting text 0 set further down
    // lies under that minimum.
    m_widthEdit = new editValidatorInt(1, m_image_width, this);
    m_heightEdit = new editValidatorInt(1, m_image_height, this);
    // An unusable size only keeps OK disabled; the dialog shows no message.
    for (editValidatorInt* edit : {m_widthEdit, m_heightEdit})
        disconnect(edit, SIGNAL(isValidInput(bool)), this, SLOT(isValidInput(bool)));
    auto* sizeLabel = new QLabel(tr("Width x Height:"), this);
    auto* aspectLabel = new QLabel(tr("Aspect Ratio:"), this);
    auto* separator = new QLabel(QStringLiteral(":"), this);
    m_aspectList = new QComboBox(this);
    for (const aspectEntry& entry : kAspects) m_aspectList->addItem(QString::fromLatin1(entry.text), entry.ratio);
    // Gives _apply_preset the list length, so that a stored ratio index is clamped into 0 to 10.
    m_aspect_count = kAspectCount;

    QGridLayout* grid = gridLayout();
    grid->addWidget(m_modeList, 0, 0, 1, 4);
    grid->addWidget(sizeLabel, 1, 0);
    grid->addWidget(m_widthEdit, 1, 1);
    grid->addWidget(separator, 1, 2, Qt::AlignCenter);
    grid->addWidget(m_heightEdit, 1, 3);
    grid->addWidget(aspectLabel, 2, 0);
    grid->addWidget(m_aspectList, 2, 1, 1, 3);

    previewButton()->hide();
    // The ratio list is enabled only in Aspect Ratio mode, and the dialog opens in Free Select.
    m_aspectList->setEnabled(false);
    m_widthEdit->setText(QStringLiteral("0"));
    m_heightEdit->setText(QStringLiteral("0"));
    // The slots are connected after the starting texts are set, so those texts reach no slot.
    connectSlotsToSignals();
}

cropDlg::~cropDlg() = default;

void cropDlg::connectSlotsToSignals() {
    connect(m_widthEdit, &QLineEdit::textChanged, this, &cropDlg::editWidthTextChanged);
    connect(m_heightEdit, &QLineEdit::textChanged, this, &cropDlg::editHeightTextChanged);
    connect(m_modeList, &QComboBox::activated, this, &cropDlg::comboTypeActivated);
    connect(m_aspectList, &QComboBox::activated, this, &cropDlg::comboAspectActivated);
}

void cropDlg::setToolCrop(toolCrop* tool) {
    m_tool = tool;
    if (!m_tool) return;
    m_tool->setQuadAnchor(true);
    m_tool->setQuadNet(true);
    m_tool->setCropArea(cQuad());
}

cQuad* cropDlg::fetchSelection() {
    // m_selection is a QPointer, so it turns null by itself if the tool's quad is destroyed.
    m_selection = m_tool ? m_tool->getSelectedQuad() : nullptr;
    return m_selection;
}

void cropDlg::changingQuadArea(cQuad* quad, bool updateEdits) {
    if (!quad) return;
    // An empty quad is only remembered; the edits and the stored bounds keep their last values.
    if (!quad->isEmpty()) {
        if (updateEdits) {
            // The limits are the room left to the image's right and bottom. For example, an image
            // 640 wide with the quad at x 100 allows widths of 1 to 540.
            m_widthEdit->setRange(1, m_image_width - quad->x());
            m_heightEdit->setRange(1, m_image_height - quad->y());
            m_widthEdit->setInt(quad->width());
            m_heightEdit->setInt(quad->height());
        }
        m_left = quad->left();
        m_top = quad->top();
        // Right and bottom come from the edits' texts, not from the quad, so without updateEdits
        // they follow what was typed. For example, left 100 with width text 200 gives right 300.
        m_bottom = m_top + m_heightEdit->text().toInt();
        m_right = m_left + m_widthEdit->text().toInt();
    }
    m_selection = quad;
}

void cropDlg::editWidthTextChanged(const QString& text) {
    const int n = text.toInt();
    if (!m_tool) return;
    // Only the width of the tool's fixed size changes, in every mode; its height stays as the tool
    // has it.
    m_tool->setCropFixedSize(QSize(n, m_tool->cropFixedSize().height()));
    if (cQuad* quad = fetchSelection()) {
        quad->setWidth(n);
        // false leaves the edits as typed and only recomputes the stored bounds from them.
        changingQuadArea(quad, false);
    }
}

void cropDlg::editHeightTextChanged(const QString& text) {
    const int n = text.toInt();
    if (!m_tool) return;
    m_tool->setCropFixedSize(QSize(m_tool->cropFixedSize().width(), n));
    if (cQuad* quad = fetchSelection()) {
        quad->setHeight(n);
        changingQuadArea(quad, false);
    }
}

void cropDlg::comboTypeActivated(int mode) {
    m_widthEdit->setEnabled(true);
    m_heightEdit->setEnabled(true);
    // The window attaches its crop tool before the dialog shows.
    if (!m_tool) return;
    // Both constraints are released before the chosen one is set, so at most one is on after the
    // switch.
    m_tool->setIsFixedSize(false);
    m_tool->setIsAspectRatio(false);
    switch (mode) {
    case MODE_FIXED_SIZE:
        m_aspectList->setEnabled(false);
        // Fixed Size starts from the numbers that are in the edits now.
        m_tool->setCropFixedSize(QSize(m_widthEdit->text().toInt(), m_heightEdit->text().toInt()));
        m_tool->setIsFixedSize(true);
        break;
    case MODE_ASPECT_RATIO:
        m_widthEdit->setEnabled(false);
        m_heightEdit->setEnabled(false);
        m_aspectList->setEnabled(true);
        // Aspect Ratio locks the edits and takes the ratio of the entry the list shows now.
        m_tool->setAspectRatio(m_aspectList->currentData().toSize());
        m_tool->setIsAspectRatio(true);
        break;
    default:
        m_aspectList->setEnabled(false);
        break;
    }
    // Refreshes the edits and bounds from the selection the tool may have refitted; with no
    // selection remembered, this does nothing.
    changingQuadArea(m_selection, true);
}

void cropDlg::comboAspectActivated(int index) {
    if (!m_tool) return;
    // The ratio is handed to the tool whatever the current mode is.
    m_tool->setAspectRatio(m_aspectList->itemData(index).toSize());
    changingQuadArea(m_selection, true);
}

void cropDlg::resetArea() {
    // Constraints first: releasing one refits the selection to the other.
    if (m_tool) {
        m_tool->setIsAspectRatio(false);
        m_tool->setIsFixedSize(false);
        m_tool->getSelectedQuad()->emptyQuad();
    }
    // The remembered selection is emptied too, even when no tool is attached.
    if (m_selection) m_selection->emptyQuad();
}

bool cropDlg::isDefault() const {
    // There is nothing to crop when there is no selection, an empty one, or one with a zero side.
    return !m_selection || m_selection->isEmpty() || m_selection->width() == 0 || m_selection->height() == 0;
}

bool cropDlg::checkRanges() { return m_widthEdit->valid() && m_heightEdit->valid(); }

_operation_ui cropDlg::_get_operations() {
    // The sizes and list indices are stored for presets. The step itself is built from the bounds
    // that changingQuadArea last stored, together with the image size.
    m_width = m_widthEdit->text().toInt();
    m_height = m_heightEdit->text().toInt();
    m_mode = m_modeList->currentIndex();
    m_aspect_index = m_aspectList->currentIndex();
    _convert_params();
    // Returns only the _operation_ui part, by value.
    return static_cast<const _operation_ui&>(*this);
}

void cropDlg::createPreset(_preset_item& item) {
    _get_operations();
    _create_preset(item);
}

void cropDlg::applyPreset(const _preset_item& item) {
    _apply_preset(item);
    // A mode the list does not have is shown, and acts, as Free Select.
    if (m_mode < 0 || m_mode >= kModeCount) m_mode = MODE_FREE;
    // Taken before the edits change: their slots move the live selection.
    const int left = m_left, top = m_top, mode = m_mode, aspect = m_aspect_index;
    // For example, a stored left of 10 and right of 110 give a width of 100.
    const int width = m_right - m_left, height = m_bottom - m_top;
    m_widthEdit->setText(QString::number(width));
    m_heightEdit->setText(QString::number(height));
    // The stored rectangle becomes the tool's selection. fetchSelection then remembers the tool's
    // quad for the mode slots below.
    cQuad area;
    area.setX(left);
    area.setY(top);
    area.setWidth(width);
    area.setHeight(height);
    if (m_tool) m_tool->setCropArea(area);
    fetchSelection();
    // QComboBox emits activated only on a user's choice, so setCurrentIndex alone would leave the
    // tool unchanged. The slot is therefore called directly, and the list is then set to match.
    comboTypeActivated(mode);
    m_modeList->setCurrentIndex(mode);
    comboAspectActivated(aspect);
    m_aspectList->setCurrentIndex(aspect);
}

void cropDlg::defaultPreset() {
    m_mode = MODE_FREE;
    // Free Select, with an empty selection, zero-sized edits and the first ratio, 3:2.
    if (m_selection) m_selection->emptyQuad();
    m_widthEdit->setText(QStringLiteral("0"));
    m_heightEdit->setText(QStringLiteral("0"));
    comboTypeActivated(MODE_FREE);
    m_modeList->setCurrentIndex(MODE_FREE);
    comboAspectActivated(0);
    m_aspectList->setCurrentIndex(0);
}

void cropDlg::closeEvent(QCloseEvent* event) {
    operationBaseDlg::closeEvent(event);
    // Cancel refused by the window: the dialog and its rectangle stay.
    if (event->isAccepted()) resetArea();
}

void cropDlg::showEvent(QShowEvent* event) {
    operationBaseDlg::showEvent(event);
    // On reopening, the edits are refilled from whatever selection is remembered.
    if (m_selection) changingQuadArea(m_selection, true);
}
