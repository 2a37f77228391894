/*
 * Embeds a widget-based QFileDialog inside a dialog that also shows a metadata panel for the
 * current file. The browser's accept and reject end the outer dialog, and its current file feeds
 * the panel. Choosing the raw filter enables the white-balance combo; any other filter disables
 * it. The browser state, the combo index and the dialog size are read from QSettings when shown
 * and written when closed. getOpenFileName runs one dialog modally and returns the chosen path,
 * and the white balance too when asked.
 */
#include "ui/files/c_file_dialog.h"

#include <QComboBox>
#include <QFileDialog>
#include <QSettings>

#include "core/files/supported_file_formats.h"
#include "ui/files/c_preview_file_meta_data.h"
#include "ui_c_file_dialog.h"

namespace {

const char* const kState = "Settings/fileDialogState";
const char* const kWhiteBalance = "Settings/fileDialogCbWhiteBalance";
const char* const kWidth = "Settings/fileDialogWidth";
const char* const kHeight = "Settings/fileDialogHeight";

}  // namespace

cFileDialog::cFileDialog(QWidget* parent, Qt::WindowFlags f)
    : CustomDialog(parent), m_ui(std::make_unique<Ui::fileDialog>()),
      m_browser(std::make_unique<QFileDialog>(this, "", "", "")) {
    // A zero flags value keeps the dialog's default window flags.
    if (f) setWindowFlags(f);
    m_ui->setupUi(this);
    setFileDialogWidget();
}

cFileDialog::~cFileDialog() = default;

cPreviewFileMetaData* cFileDialog::metaWidget() const { return m_ui->metaWidget; }

void cFileDialog::setFileDialogWidget() {
    const QSize size = m_browser->size();
    // Masking out the window type makes the browser a plain child of the placeholder rather than a
    // top-level window. Its size from before the reparenting is kept for the geometry.
    m_browser->setParent(m_ui->fileDialogWidget, m_browser->windowFlags() & ~Qt::WindowType_Mask);
    m_browser->setGeometry(QRect(QPoint(0, 0), size));
    connect(m_browser.get(), &QDialog::accepted, this, &cFileDialog::fileDialogAccepted);
    connect(m_browser.get(), &QDialog::rejected, this, &cFileDialog::fileDialogRejected);
    connect(m_browser.get(), &QFileDialog::currentChanged, this, &cFileDialog::fileDialogCurrentChanged);
    connect(m_browser.get(), &QFileDialog::filterSelected, this, &cFileDialog::filterSelected);
    // Only Qt's own widget dialog can live inside another window.
    m_browser->setOption(QFileDialog::DontUseNativeDialog, true);
}

void cFileDialog::fileDialogAccepted() { accept(); }

void cFileDialog::fileDialogRejected() { reject(); }

void cFileDialog::fileDialogCurrentChanged(const QString& path) {
    m_file = path;
    m_ui->metaWidget->setFileName(path);
}

void cFileDialog::filterSelected(const QString& filter) {
    // The raw filter string is rebuilt from the open-mode format list on each call and compared as
    // exact text.
    const QString raw = _supported_file_formats(FA_OPEN, FT_NONE).get_filter(FT_RAW);
    m_ui->metaWidget->getCbWhiteBalance()->setEnabled(filter == raw);
}

vov::ui::common_types::e_wb_type cFileDialog::get_wb_type() const {
    // While the combo is disabled, because a non-raw filter is chosen, the result is WB_DEFAULT
    // whatever index it shows.
    if (!m_ui->metaWidget->getCbWhiteBalance()->isEnabled()) return vov::ui::common_types::WB_DEFAULT;
    return m_ui->metaWidget->getWbType();
}

void cFileDialog::showEvent(QShowEvent* event) {
    QSettings settings;
    // Without a saved state the browser keeps its defaults.
    if (settings.contains(kState)) m_browser->restoreState(settings.value(kState).toByteArray());
    m_ui->metaWidget->getCbWhiteBalance()->setCurrentIndex(settings.value(kWhiteBalance, 0).toInt());
    m_browser->resize(m_ui->fileDialogWidget->size());
    // Both width and height must be stored; one alone is ignored.
    if (settings.contains(kWidth) && settings.contains(kHeight))
        resize(settings.value(kWidth).toInt(), settings.value(kHeight).toInt());
    CustomDialog::showEvent(event);
}

void cFileDialog::closeEvent(QCloseEvent* event) {
    QSettings settings;
    // Stores exactly what showEvent restores: the browser state, the combo index and the outer
    // size.
    settings.setValue(kState, m_browser->saveState());
    settings.setValue(kWhiteBalance, m_ui->metaWidget->getCbWhiteBalance()->currentIndex());
    settings.setValue(kWidth, width());
    settings.setValue(kHeight, height());
    CustomDialog::closeEvent(event);
}

void cFileDialog::resizeEvent(QResizeEvent* event) {
    CustomDialog::resizeEvent(event);
    // The browser has no layout inside the placeholder, so it is resized by hand to follow it.
    m_browser->resize(m_ui->fileDialogWidget->size());
}

QString cFileDialog::getOpenFileName(QWidget* parent, const QString& caption, const QString& dir,
                                     const QString& filter, QString* selectedFilter,
                                     vov::ui::common_types::e_wb_type* wbType) {
    cFileDialog dialog(parent);
    QFileDialog* browser = dialog.getFileDialog();
    browser->setWindowTitle(caption);
    // The embedded browser shows no title: the dialog carries the caption.
    dialog.setWindowTitle(caption);
    browser->setDirectory(dir);
    browser->setNameFilter(filter);
    // selectedFilter is only read here, to preselect a filter; it is not written back.
    if (selectedFilter) browser->selectNameFilter(*selectedFilter);
    dialog.setModal(true);
    // Anything but Accepted returns an empty string and leaves wbType untouched.
    if (dialog.exec() != QDialog::Accepted) return QString();
    if (wbType) *wbType = dialog.get_wb_type();
    return dialog.fileName();
}
