/*
 * Implements the colour-tuning dialog: a stack of rows, each holding a source colour picked from
 * the image or typed and a target placed on a gamut view. The rows are kept in the constraint set
 * m_ccol, where a row's id is its pair's index. A new source adds or replaces a pair whose target
 * starts equal to the source, and the gamut is regenerated to show where that target may go.
 * Dragging the marker sets the target and asks for a preview. Rejection flags drive checkRanges
 * and showInfoMessage, and presets rebuild rows and pairs together through preview_samples.
 */
#include "ui/operations/color/color_tuning_dlg.h"

#include <algorithm>

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

#include "core/display/bitmap_image_rgb32.h"
#include "core/facade/doraravovoz.h"
#include "core/display/image_converter.h"
#include "ui/widgets/color_samples_widget.h"
#include "ui/widgets/gamut_widget.h"
#include "vivirovar/internal_image.h"
#include "vivirovar/zorerror.h"

namespace {
using e_type = vov::ui::common_types::_operation_type::e_operation_type;

// The reference brightness the rows' colours are shown and picked against.
constexpr float kReferenceB0 = 0.25494695f;
// The neutral colour of an empty view and of refused swatches.
const vov::color::_vav kDefaultColour(1.f, 0.f, 0.f);
// Pixels of the allowed region have log brightness 1, the rest of the
// gamut 0.1 and the outside 0.001.
constexpr float kAllowedBrightness = 0.18f;
// The gamut square's centre pixel; genCurrentGamut marks the source there and reads its swatch
// colour from it.
constexpr int kCentre = colorTuningDlg::kGamutSide / 2;
// Lies outside the picture, so pictureColour refuses it and no colour is read for an unset marker.
const QPoint kNoMark(-1, -1);
constexpr int kColumns = 5;
constexpr float kMinZoom = 1.f;
constexpr float kMaxZoom = 3.f;
constexpr float kZoomStep = 0.5f;
constexpr int kViewSide = 270;
const QSize kWideButton(95, 25);
constexpr int kZoomButtonSide = 25;

// The image converter of the process-wide facade, used for every gamut picture and every shown
// colour.
_image_converter& converter() { return *_doraravovoz::instance()->getImageConverter(); }

QPixmap pixmapOf(const _bitmap_image_rgb32& picture) { return QPixmap::fromImage(picture.toQImage()); }

// The wait cursor for one scope.
class waitCursor {
public:
    // Qt stacks override cursors, so nested waitCursors restore in order.
    waitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~waitCursor() { QApplication::restoreOverrideCursor(); }
    waitCursor(const waitCursor&) = delete;
    waitCursor& operator=(const waitCursor&) = delete;
};

}  // namespace

colorTuningDlg::colorTuningDlg(QWidget* parent) : operationBaseDlg(parent, e_type::OT_COLOR_TUNING) {
    buildControls();
    connectControls();
    presetsButton()->setEnabled(true);
}

colorTuningDlg::~colorTuningDlg() = default;

void colorTuningDlg::buildControls() {
    m_addNew = new QPushButton(tr("Add new"), this);
    m_addNew->setObjectName("addNew");
    m_addNew->setEnabled(false);
    m_addNew->setMinimumSize(kWideButton);
    m_zoomIn = new QPushButton("+", this);
    m_zoomIn->setObjectName("zoomIn");
    m_zoomIn->setFixedSize(kZoomButtonSide, kZoomButtonSide);
    m_zoomLabel = new QLabel("100%", this);
    m_zoomLabel->setObjectName("zoomLabel");
    m_zoomOut = new QPushButton("-", this);
    m_zoomOut->setObjectName("zoomOut");
    m_zoomOut->setFixedSize(kZoomButtonSide, kZoomButtonSide);
    m_removeLast = new QPushButton(tr("Remove last"), this);
    m_removeLast->setObjectName("removeLast");
    m_removeLast->setEnabled(false);
    m_removeLast->setMinimumSize(kWideButton);

    m_gamut = new _gamut_widget(this);
    m_gamut->setObjectName("gamutView");
    m_gamut->getScrollArea()->setMinimumSize(kViewSide, kViewSide);
    m_gamut->setMinMaxZoom(kMinZoom, kMaxZoom);
    m_gamut->setZoomStep(kZoomStep);
    m_gamut->setPixmap(QPixmap());
    m_gamut->setEnabled(false);

    QGridLayout* grid = gridLayout();
    // The buttons and the gamut sit below the last possible row, so rows 0..kMaxRows-1 can be
    // added above them without moving them.
    const int buttonsRow = kMaxRows;
    grid->addWidget(m_addNew, buttonsRow, 0, Qt::AlignCenter);
    grid->addWidget(m_zoomIn, buttonsRow, 1, Qt::AlignCenter);
    grid->addWidget(m_zoomLabel, buttonsRow, 2, Qt::AlignCenter);
    grid->addWidget(m_zoomOut, buttonsRow, 3, Qt::AlignCenter);
    grid->addWidget(m_removeLast, buttonsRow, 4, Qt::AlignCenter);
    grid->addWidget(m_gamut->getScrollArea(), buttonsRow + 1, 0, 1, kColumns);
}

void colorTuningDlg::connectControls() {
    connect(m_gamut, &_gamut_widget::markerChanging, this, &colorTuningDlg::markerGamutChanging);
    connect(m_gamut, &_gamut_widget::markerChanged, this, &colorTuningDlg::markerGamutChanged);
    connect(m_gamut, &_gamut_widget::zoomFactorChanged, this, &colorTuningDlg::zoomGamutChanged);
    connect(m_zoomIn, &QPushButton::clicked, this, &colorTuningDlg::zoom_in_slot);
    connect(m_zoomOut, &QPushButton::clicked, this, &colorTuningDlg::zoom_out_slot);
    // One setEnabledOk signal drives both the OK and the preview buttons.
    connect(this, &operationBaseDlg::setEnabledOk, okButton(), &QWidget::setEnabled);
    connect(this, &operationBaseDlg::setEnabledOk, previewButton(), &QWidget::setEnabled);
    connect(m_addNew, &QPushButton::clicked, this, &colorTuningDlg::buttonAddNewClicked);
    connect(m_removeLast, &QPushButton::clicked, this, [this] { buttonRemoveLastClicked(); });
    // Connected by string only when the parent declares updateImages(), so the dialog also works
    // under a parent without it.
    if (parent() && parent()->metaObject()->indexOfSignal("updateImages()") >= 0)
        connect(parent(), SIGNAL(updateImages()), this, SLOT(updateImages()));
}

// ---- rows

void colorTuningDlg::show() {
    operationBaseDlg::show();
    // Each showing adds a row below the last one, unless the row limit has been reached.
    buttonAddNewClicked();
}

void colorTuningDlg::buttonAddNewClicked() {
    setUpdatesEnabled(false);
    int id = 0;
    if (!m_samples.isEmpty()) {
        // Ids run from 0 in order, so the next id is the last id plus one.
        const int last = m_samples.last()->getWidgetID();
        m_removeLast->setEnabled(true);
        // At the limit nothing is added, but Remove last has already been enabled above.
        if (last + 1 >= kMaxRows) {
            setUpdatesEnabled(true);
            return;
        }
        id = last + 1;
    }
    auto* row = new colorSamplesWidget(this, id);
    row->setObjectName(QString("colorRow%1").arg(id));
    // The row's id is also its grid row, above the buttons row.
    gridLayout()->addWidget(row, id, 0, 1, kColumns, Qt::AlignHCenter);
    connect(row, &colorSamplesWidget::setCurrentPipetteTool, this, &operationBaseDlg::setCurrentPipetteTool);
    connect(row, &colorSamplesWidget::sourceColorChanged, this, &colorTuningDlg::sourceColorChanged);
    connect(row, &colorSamplesWidget::targetColorChanged, this, &colorTuningDlg::targetColorChanged);
    connect(row, &colorSamplesWidget::setCurrentColorSamplesWidget, this,
            [this](colorSamplesWidget* w) { setCurrentColorSamplesWidget(w, true); });
    m_samples.append(row);
    // The new row becomes current and updateImages runs; for a row without a pair this shows the
    // default gamut.
    setCurrentColorSamplesWidget(row, true);
    row->show();
    layout()->activate();
    // Fixes the size to the new layout's hint, so the dialog grows by exactly the added row.
    setFixedSize(sizeHint());
    setUpdatesEnabled(true);
}

void colorTuningDlg::buttonRemoveLastClicked(bool update) {
    // The first row stays: the dialog always has one to pick into.
    if (m_samples.size() <= 1) return;
    setUpdatesEnabled(false);
    // The row leaves the list into a unique_ptr and is deleted at reset(), after it has left the
    // layout.
    std::unique_ptr<colorSamplesWidget> row(m_samples.takeLast());
    // Removes the pair only if the row had one; since the row is the last, the other pairs keep
    // their indices.
    _remove_ccol(row->getWidgetID());
    clearFlags();
    // Moves the current row off the row being deleted before deleting it, so m_current never
    // points at a deleted row.
    setCurrentColorSamplesWidget(m_samples.last(), update);
    row->hide();
    gridLayout()->removeWidget(row.get());
    row.reset();
    layout()->activate();
    setFixedSize(sizeHint());
    // Remove last turns off once the current row is the first.
    if (m_current->getWidgetID() == 0) m_removeLast->setEnabled(false);
    setUpdatesEnabled(true);
    // preview_samples passes false to remove many rows without a preview each time.
    if (update) preview();
}

void colorTuningDlg::setCurrentColorSamplesWidget(colorSamplesWidget* row, bool update) {
    // A null row or the current row again does nothing, so updateImages is not rerun.
    if (!row || row == m_current) return;
    if (m_current) m_current->checkPipetteButton(false);
    m_current = row;
    row->checkPipetteButton(true);
    if (update) updateImages();
}

void colorTuningDlg::uncheckPipette() {
    for (colorSamplesWidget* row : m_samples) row->checkPipetteButton(false);
}

// ---- the constraint set

void colorTuningDlg::_set_ccol_source(int idx, const vov::ccol::_c::_ch& p) {
    const auto pairs = static_cast<int>(m_ccol.size());
    // An index equal to the pair count appends and a smaller one replaces; a larger one leaves the
    // set unchanged but still enables the row's target edit.
    if (idx == pairs)
        m_ccol.add_source(p);
    else if (idx < pairs)
        m_ccol.set_source(std::size_t(idx), p);
    if (idx < m_samples.size()) m_samples[idx]->forceEnableTargetEdit(true);
}

void colorTuningDlg::_set_ccol_destination(int idx, const vov::ccol::_c::_ch& p) {
    // A row without a pair gets no destination.
    if (idx >= static_cast<int>(m_ccol.size())) return;
    m_ccol.set_destination(std::size_t(idx), p);
}

void colorTuningDlg::_set_ccol_destination() {
    if (!m_current) return;
    try {
        // May throw when the target is refused; the row then shows the neutral colour and the flag
        // stays set until clearFlags.
        _set_ccol_destination(m_current->getWidgetID(), m_current->getTargetColor().point);
        clearFlags();
    } catch (const vov::_brxerror_runtime&) {
        m_targetRejected = true;
        m_current->setTargetColor(_get_def_color());
    }
}

void colorTuningDlg::_remove_ccol(int idx) {
    if (idx < static_cast<int>(m_ccol.size())) m_ccol.remove_pair(std::size_t(idx));
}

void colorTuningDlg::_clear_ccol() {
    // Removes the front pair once for each pair counted at the start.
    for (std::size_t n = m_ccol.size(); n > 0; --n) m_ccol.remove_pair(0);
}

bool colorTuningDlg::currentHasPair() const {
    // A row has a pair when its id is below the pair count, since ids and pair indices both run
    // from 0.
    return m_current && m_current->getWidgetID() < static_cast<int>(m_ccol.size());
}

void colorTuningDlg::clearFlags() {
    m_targetRejected = false;
    m_sourceRejected = false;
}

// ---- sources and targets

void colorTuningDlg::sourceColorChanged(colorSamplesWidget* row) {
    setCurrentColorSamplesWidget(row, true);
    const int id = row->getWidgetID();
    const vov::ccol::_c::_ch point = row->getSourceColor().point;
    try {
        _set_ccol_source(id, point);
        // The target starts equal to the source; if either call throws, the flag is set and the
        // gamut is left as it was.
        _set_ccol_destination(id, point);
    } catch (const vov::_brxerror_runtime&) {
        // Out of the gamut or too close to another pair: the set stays.
        m_sourceRejected = true;
        return;
    }
    clearFlags();
    // Only an accepted source regenerates the gamut for this row.
    genCurrentGamut();
}

void colorTuningDlg::clickedPipette(const QPoint& p) {
    if (!m_current || !getImage()) return;
    const vov::color::_Vav picked = getImageVavXY(p);
    // The picked colour is recast in log form against the reference brightness, while its first
    // value is kept as the row's source B.
    const vov::color::_vav logForm(picked, kReferenceB0);
    const vov::color::_bch bch(logForm, -1.f);
    m_current->setSourceColorValue(bch);
    m_current->setSourceB(picked.values[0]);
    sourceColorChanged(m_current);
    checkButtons();
}

void colorTuningDlg::markerGamutChanging(QPoint p) {
    if (!m_gamutDisplay || !m_gamutInternal || !m_current) return;
    QColor shown;
    // Positions outside the picture are ignored before any conversion.
    if (!pictureColour(p, shown)) return;
    try {
        m_current->setTargetColor(shown);
        const vov::color::_bch bch(m_gamutInternal->get_vav(p.x(), p.y()), -1.f);
        // Pixels below kAllowedBrightness lie outside the allowed region, so the target falls back
        // to the neutral colour and is flagged as rejected.
        if (bch.values[0] >= kAllowedBrightness) {
            m_current->setTargetColorValue(bch);
            clearFlags();
        } else {
            m_targetRejected = true;
            m_current->setTargetColor(_get_def_color());
        }
    } catch (const std::exception&) {
        // A pixel that does not convert: the mark moves, the target stays.
    }
}

void colorTuningDlg::markerGamutChanged(QPoint) {
    if (hasError()) return;
    _set_ccol_destination();
    preview();
}

void colorTuningDlg::targetColorChanged(colorSamplesWidget* row) {
    setCurrentColorSamplesWidget(row, true);
    const QPoint at = currentTargetColorChanged();
    QColor shown;
    if (pictureColour(at, shown)) m_current->setTargetColor(shown);
    _set_ccol_destination();
}

QPoint colorTuningDlg::currentTargetColorChanged() {
    if (!currentHasPair()) return kNoMark;
    // Converts the stored target to picture coordinates for this pair, so the marker follows a
    // typed value.
    const auto s = m_ccol.convert_destination_coords(std::size_t(m_current->getWidgetID()), kGamutSide,
                                                     m_current->getTargetColor().point);
    const QPoint at(s.x, s.y);
    m_gamut->setMarker(at);
    m_gamut->setEnabled(true);
    m_gamut->update();
    QColor shown;
    if (pictureColour(at, shown)) m_current->setTargetColor(shown);
    return at;
}

bool colorTuningDlg::pictureColour(const QPoint& p, QColor& colour) const {
    // Bounds are checked against the display bitmap, so kNoMark and drags past the edge give no
    // colour.
    if (!m_gamutDisplay || p.x() < 0 || p.y() < 0 || p.x() >= m_gamutDisplay->width() ||
        p.y() >= m_gamutDisplay->height())
        return false;
    unsigned char r = 0, g = 0, b = 0;
    m_gamutDisplay->get_rgb(p.x(), p.y(), r, g, b);
    colour = QColor(r, g, b);
    return true;
}

// ---- the gamut view

QColor colorTuningDlg::_get_def_color() const { return converter().get_color(kDefaultColour, kReferenceB0); }

void colorTuningDlg::genDefGamut() {
    m_gamutDisplay.reset();
    m_gamutInternal.reset();
    vov::image::_internal_image* internal = nullptr;
    // The converter returns the internal image through the out-parameter; both images are owned
    // here and replaced together.
    m_gamutDisplay.reset(converter().create_bitmap(kDefaultColour, kReferenceB0, kGamutSide, &internal));
    m_gamutInternal.reset(internal);
    m_gamut->setPixmap(pixmapOf(*m_gamutDisplay));
    if (m_current) {
        const QColor neutral = _get_def_color();
        m_current->setSourceColor(neutral);
        m_current->setTargetColor(neutral);
    }
    // Both markers are cleared and the view is disabled, since there is no pair to edit.
    m_gamut->setMarker(kNoMark);
    m_gamut->setMarkerX(kNoMark);
    m_gamut->setEnabled(false);
    m_gamut->update();
}

void colorTuningDlg::genCurrentGamut() {
    const waitCursor wait;
    // The wait cursor shows even when nothing is regenerated: a raised flag, an invalid row or a
    // current row without a pair leaves the gamut as it was.
    if (!checkRanges() || !currentHasPair()) return;
    m_gamutDisplay.reset();
    m_gamutInternal.reset();
    vov::image::_internal_image* internal = nullptr;
    m_gamutDisplay.reset(converter().create_allowed_destination_image(
        m_ccol, static_cast<unsigned long>(m_current->getWidgetID()), &internal, m_current->getSourceB(),
        kGamutSide));
    m_gamutInternal.reset(internal);
    m_gamut->setPixmap(pixmapOf(*m_gamutDisplay));
    m_gamut->setMarkerX(QPoint(kCentre, kCentre));
    // Places the marker and the target swatch on the new picture.
    currentTargetColorChanged();
    QColor shown;
    if (pictureColour(QPoint(kCentre, kCentre), shown)) m_current->setSourceColor(shown);
    clearFlags();
}

void colorTuningDlg::updateCurrentGamut() {
    if (!m_current) return;
    if (currentHasPair())
        genCurrentGamut();
    else
        genDefGamut();
}

void colorTuningDlg::zoom_in_slot() {
    m_gamut->zoomIn();
    m_gamut->update();
}

void colorTuningDlg::zoom_out_slot() {
    m_gamut->zoomOut();
    m_gamut->update();
}

void colorTuningDlg::zoomGamutChanged(float zoom) {
    // With the 'g' format a zoom of 1.5 shows as "150%" and a zoom of 1 as "100%".
    m_zoomLabel->setText(QString("%1%").arg(static_cast<double>(zoom) * 100, 0, 'g'));
}

void colorTuningDlg::updateImages() {
    for (colorSamplesWidget* row : m_samples) {
        const float B = row->getSourceB();
        // Recomputes each swatch from its stored colour at the row's own source B, so a change in
        // conversion shows in every row.
        row->setSourceColor(converter().get_color(vov::color::_vav(row->getSourceColor().color, -1.f), B));
        row->setTargetColor(converter().get_color(vov::color::_vav(row->getTargetColor().color, -1.f), B));
    }
    updateCurrentGamut();
}

// ---- validity

bool colorTuningDlg::checkValidSamples() const {
    return std::all_of(m_samples.begin(), m_samples.end(), [](colorSamplesWidget* row) { return row->valid(); });
}

bool colorTuningDlg::checkRanges() {
    // Needs both flags clear and every row valid; the result also enables or disables the other
    // rows.
    const bool ok = !m_targetRejected && checkValidSamples() && !m_sourceRejected;
    enableSamplesWidgets(ok);
    return ok;
}

void colorTuningDlg::enableSamplesWidgets(bool ok) {
    for (colorSamplesWidget* row : m_samples)
        if (row != m_current) row->enableSamplesWidget(ok);
    if (!m_current) return;
    m_current->enableSourceEdit(true);
    m_current->enableSourceColorPipette(true);
    // On the last possible row Add new is off; otherwise it needs every check to pass and the
    // current row to have a pair.
    if (m_current->getWidgetID() + 1 >= kMaxRows)
        m_addNew->setEnabled(false);
    else
        m_addNew->setEnabled(ok && currentHasPair());
}

// A current row without a pair means nothing has been set, so defaultPreset does nothing.
bool colorTuningDlg::isDefault() const { return m_current && !currentHasPair(); }

void colorTuningDlg::showInfoMessage() {
    if (m_sourceRejected) {
        showErrorMsg(tr("This color is too close to the previous source."));
        if (m_current) m_current->forceEnableTargetEdit(false);
        // A source that is too close resets the gamut to the default and locks the target edit.
        genDefGamut();
    } else if (checkRanges()) {
        hideErrorMsg();
    } else {
        showErrorMsgIncorrectInput();
    }
}

void colorTuningDlg::preview() {
    // With preview off, only the status changes, to busy, marking that a fresh preview is wanted.
    if (previewButton()->isChecked())
        previewOperation();
    else
        setPreviewStatus(PREVIEW_BUSY);
}

// ---- presets and the operation

void colorTuningDlg::createPreset(_preset_item& item) { _create_preset(item); }

void colorTuningDlg::applyPreset(const _preset_item& item) {
    QList<ui_color> sources;
    QList<ui_color> targets;
    _apply_preset(item, sources, targets);
    preview_samples(sources, targets);
}

void colorTuningDlg::defaultPreset() {
    if (isDefault()) return;
    ui_color neutral;
    // A neutral colour used as both source and target.
    neutral.color = vov::color::_bch(1.f, 0.f, 0.f);
    setPreviewStatus(PREVIEW_SOURCE);
    preview_samples({neutral}, {neutral});
}

void colorTuningDlg::preview_samples(const QList<ui_color>& sources, const QList<ui_color>& targets) {
    // Lists of different lengths change nothing.
    if (sources.size() != targets.size()) return;
    _clear_ccol();
    clearFlags();
    setUpdatesEnabled(false);
    // A preset with more pairs than kMaxRows keeps only the first kMaxRows.
    const int wanted = static_cast<int>(std::min<qsizetype>(sources.size(), kMaxRows));
    while (m_samples.size() > std::max(wanted, 1)) buttonRemoveLastClicked(false);
    while (m_samples.size() < wanted) buttonAddNewClicked();
    setUpdatesEnabled(true);
    if (wanted == 0) {
        // Nothing stored: the one row left starts over without a source.
        colorSamplesWidget* row = m_samples.first();
        const vov::color::_bch neutral(1.f, 0.f, 0.f);
        row->setSourceColorValue(neutral);
        row->setTargetColorValue(neutral);
        row->setSourceB(1.f);
    }
    for (int i = 0; i < wanted; ++i) {
        colorSamplesWidget* row = m_samples[i];
        row->setSourceColorValue(sources[i].color);
        row->setTargetColorValue(targets[i].color);
        row->setSourceB(1.f);
        try {
            // Pairs are rebuilt in row order, so each id equals the set's size when it is added
            // and is appended.
            _set_ccol_source(row->getWidgetID(), row->getSourceColor().point);
            _set_ccol_destination(row->getWidgetID(), row->getSourceColor().point);
        } catch (const vov::_brxerror_runtime&) {
            m_sourceRejected = true;
            // A refused source stops the rebuild: later rows keep their colours but get no pairs,
            // and neither updateImages nor preview runs.
            return;
        }
    }
    updateImages();
    preview();
}

_operation_ui colorTuningDlg::_get_operations() {
    // Calls _convert_params before returning the dialog's _operation_ui base as a copy.
    _convert_params();
    return static_cast<const _operation_ui&>(*this);
}
