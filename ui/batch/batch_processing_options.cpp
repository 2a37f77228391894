/*
 * Keeps the batch's output choices in the settings and edits them in a dialog. The constructor
 * loads the stored values into the controls, OK checks the folder and writes them back, and the
 * getters read the controls, so a dialog built but never shown answers with what is stored. Each
 * file type entry carries its type number, which picks the output settings dialog and its settings
 * prefix. The static folder checks serve other runs too.
 */
#include "ui/batch/batch_processing_options.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <algorithm>

#include "core/files/documents_folder.h"
#include "core/files/output_folder.h"
#include "core/files/supported_file_formats.h"
#include "ui/files/file_dialog_seam.h"
#include "ui/window/main_window_prompts.h"
#include "ui/dialogs/modal_runner.h"
#include "ui/output/output_setting_dialogs.h"
#include "ui_batch_processing_options.h"

namespace {

const QString kFormatKey = QStringLiteral("Settings/Batch Output/Batch Output Format");
const QString kFolderKey = QStringLiteral("Settings/Batch Output/Batch Output Folder");
const QString kAutoNumberKey = QStringLiteral("Settings/Batch Output/Batch Append Number");

// The settings prefix of a file type's output settings dialog.
QString settingsPrefix(int type) {
    // Types without an entry here get an empty prefix.
    switch (type) {
    case FT_VAV: return QStringLiteral("Settings/Batch Output/vav");
    case FT_TIFF: return QStringLiteral("Settings/Batch Output/tif");
    case FT_JPEG: return QStringLiteral("Settings/Batch Output/jpg");
    case FT_EXR: return QStringLiteral("Settings/Batch Output/exr");
    default: return QString();
    }
}

}  // namespace

const QString batchProcessingOptions::kBrowseFolderKey = QStringLiteral("Settings/BatchProcessingFolder");

batchProcessingOptions::batchProcessingOptions(QWidget* parent)
    : CustomDialog(parent), m_ui(std::make_unique<Ui::batchProcessingOptions>()),
      m_modal(&modalRunner::standard()) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    m_ui->setupUi(this);

    // The stored choice is a list position, so the list keeps one order:
    // the save formats by type number, BMP left out.
    _supported_file_formats formats(FA_SAVE, FT_NONE);
    QVector<_vov_file_type> types = formats.get_file_types();
    // Stable, so two records of one type keep the library's order and every start builds the same
    // list.
    std::stable_sort(types.begin(), types.end(),
                     [](const _vov_file_type& a, const _vov_file_type& b) { return a.type < b.type; });
    for (const auto& record : types)
        if (record.type != FT_BMP) m_ui->comboBoxOutputfileType->addItem(record.name, int(record.type));

    QSettings settings;
    // A position beyond the list (a list that shrank, a damaged value)
    // selects the first entry rather than none, which would leave the batch
    // without a format.
    const int index = settings.value(kFormatKey, 0).toInt();
    m_ui->comboBoxOutputfileType->setCurrentIndex(index >= 0 && index < m_ui->comboBoxOutputfileType->count() ? index
                                                                                                            : 0);
    QString folder = storedOutputFolder();
    // Only the shown text falls back; the stored value stays until OK writes what is shown.
    if (!QFileInfo(folder).isDir()) folder = defaultOutputFolder();
    m_ui->lineEditOutputFolder->setText(folder);
    // Stored as a Qt::CheckState number; only 2 (Checked) ticks the box, so a stored 1 reads as
    // unticked.
    m_ui->checkBoxAutoNumber->setChecked(settings.value(kAutoNumberKey, int(Qt::Unchecked)).toInt() == Qt::Checked);
    disableResizing();
}

batchProcessingOptions::~batchProcessingOptions() = default;

QString batchProcessingOptions::defaultOutputFolder() {
    return documentsFolder();
}

QString batchProcessingOptions::storedOutputFolder() {
    return typedOutputFolder(QSettings().value(kFolderKey, defaultOutputFolder()).toString());
}

QString batchProcessingOptions::folderForRun(QWidget* parent) const {
    // The dialog shows the default folder when the stored one is missing.
    return folderForRun(parent, tr("Batch Processing"), storedOutputFolder(), getOutputFolder());
}

QString batchProcessingOptions::folderForRun(QWidget* parent, const QString& title, const QString& stored,
                                             const QString& fallback) {
    QString folder = typedOutputFolder(stored);
    // A relative folder is refused below, whether it exists or not.
    if (!QFileInfo(folder).isDir() && !QDir::isRelativePath(folder) &&
        QDir::cleanPath(folder) != QDir::cleanPath(fallback)) {
        const QString text = tr("The output folder '%1' is missing: it may be on a drive that is not "
                                "connected, or it was removed.\n\nMake it again, or write the results into "
                                "'%2'?")
                                 .arg(QDir::toNativeSeparators(folder), QDir::toNativeSeparators(fallback));
        const int answer = _main_window_prompts::current().choose(
            parent, title, text, {tr("Make It Again"), tr("Use the Default Folder"), tr("Cancel")});
        // Answer 0 (Make It Again) keeps the folder for outputFolderUsable to create, 1 switches
        // to the fallback, and any other value stops the run.
        if (answer == 1)
            folder = fallback;
        else if (answer != 0)
            return QString();
    }
    // Whichever folder was picked is still checked, so the fallback can be refused too.
    return outputFolderUsable(parent, folder) ? folder : QString();
}

vov::configuration::_config_params batchProcessingOptions::getSaveConfiguration(bool show) {
    // The item data is the type number, not the list position, so it stays right however the list
    // is ordered.
    const int type = m_ui->comboBoxOutputfileType->currentData().toInt();
    auto dialog = createOutputSetting(type, false, settingsPrefix(type), this);
    // No dialog for this type means no parameters.
    if (!dialog) return {};
    if (!show) return dialog->getConfiguration();
    if (m_modal->exec(*dialog) != QDialog::Accepted) return {};
    return dialog->getConfiguration();
}

QString batchProcessingOptions::getOutputFolder() const { return m_ui->lineEditOutputFolder->text(); }

bool batchProcessingOptions::outputFolderUsable(QWidget* parent, const QString& folder) {
    const QString problem = outputFolderProblem(folder);
    if (problem.isEmpty()) return true;
    _main_window_prompts::current().tell(parent, QMessageBox::Warning, tr("Warning"), problem);
    return false;
}

bool batchProcessingOptions::getAutoNumber() const { return m_ui->checkBoxAutoNumber->isChecked(); }

void batchProcessingOptions::on_pushButtonOk_clicked() {
    // A folder typed here is taken once it can hold results.
    const QString folder = typedOutputFolder(getOutputFolder());
    if (!outputFolderUsable(this, folder)) return;
    m_ui->lineEditOutputFolder->setText(folder);
    QSettings settings;
    // The position is stored, which stays valid only while the constructor builds the list in the
    // same order.
    settings.setValue(kFormatKey, m_ui->comboBoxOutputfileType->currentIndex());
    settings.setValue(kFolderKey, folder);
    settings.setValue(kAutoNumberKey, int(m_ui->checkBoxAutoNumber->checkState()));
    // Accepts only after all three values are written.
    accept();
}

void batchProcessingOptions::on_pushButtonSettings_clicked() {
    // Only the dialog's own storing of its settings on OK counts here.
    getSaveConfiguration(true);
}

void batchProcessingOptions::on_pushButtonBrowse_clicked() {
    QSettings settings;
    const QString chosen = _file_dialog_seam::current().get_existing_directory(
        this, tr("Select output folder"), settings.value(kBrowseFolderKey, QDir::currentPath()).toString());
    // A cancelled choice changes neither the stored key nor the field.
    if (chosen.isEmpty()) return;
    settings.setValue(kBrowseFolderKey, chosen);
    // Only the field changes here; the output folder is stored when OK succeeds.
    m_ui->lineEditOutputFolder->setText(chosen);
}
