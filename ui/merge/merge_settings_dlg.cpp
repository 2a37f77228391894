/*
 * Builds the merge-output options dialog in code and keeps its choices in QSettings: the output
 * folder under one key, the format combo's row under another, and each format's own options under
 * a per-format prefix. The constructor gives each button an object name that
 * QMetaObject::connectSlotsByName matches to an on_<name>_clicked slot. It then fills the folder
 * field from the stored folder and the combo from the formats allowed for merge output. Browse
 * stores a chosen folder at once, while OK checks the field's folder before storing it with the
 * format row. getSaveConfiguration maps the combo's item data to an options-dialog prefix and
 * keeps the last options taken in m_params.
 */
#include "ui/merge/merge_settings_dlg.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

#include "core/files/output_folder.h"
#include "core/files/supported_file_formats.h"
#include "ui/batch/batch_processing_options.h"
#include "ui/files/file_dialog_seam.h"
#include "ui/output/output_setting_dialogs.h"

namespace {

// Read by setupOutputPath, folderForRun and Browse, and written by Browse and OK; a stored empty
// string counts as unset.
const QString kFolderKey = QStringLiteral("Settings/MergeOutputFolder");
// Holds the combo's row index, not the format's type value, so the stored choice follows the order
// in which get_file_types lists the formats.
const QString kFormatKey = QStringLiteral("Settings/MergeOutputFormat");

// The settings prefix of a merged-output format's options dialog; empty for
// a format without one.
QString settingsPrefix(int type) {
    switch (type) {
    case FT_VAV: return QStringLiteral("Settings/MergeOutput/vav");
    case FT_EXR: return QStringLiteral("Settings/MergeOutput/exr");
    case FT_TIFF: return QStringLiteral("Settings/MergeOutput/tiff");
    // An empty prefix makes getSaveConfiguration return m_params unchanged without building a
    // dialog.
    default: return QString();
    }
}

// Translates the form's strings under the fixed context "MergeSettings"; the window title below
// uses the class's own tr instead.
QString tr_form(const char* text) { return QCoreApplication::translate("MergeSettings", text); }

}  // namespace

MergeSettingsDlg::MergeSettingsDlg(const _merge_type& type, QWidget* parent) : CustomDialog(parent), m_type(type) {
    setObjectName("MergeSettings");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);

    auto* layout = new QVBoxLayout(this);
    m_group = new QGroupBox(tr_form("Options"), this);
    m_group->setObjectName("groupBox");
    auto* grid = new QGridLayout(m_group);
    auto* folderLabel = new QLabel(tr_form("Output folder:"), m_group);
    folderLabel->setObjectName("labelOutputFolder");
    m_folder = new QLineEdit(m_group);
    m_folder->setObjectName("editOutputFolder");
    m_folder->setMinimumWidth(380);
    auto* browse = new QPushButton(tr_form("Browse"), m_group);
    browse->setObjectName("buttonBrowse");
    auto* typeLabel = new QLabel(tr_form("Output file type:"), m_group);
    typeLabel->setObjectName("labelFileType");
    m_formats = new QComboBox(m_group);
    m_formats->setObjectName("comboFileType");
    auto* settings = new QPushButton(tr_form("Settings"), m_group);
    settings->setObjectName("buttonSettings");
    grid->addWidget(folderLabel, 0, 0);
    grid->addWidget(m_folder, 0, 1);
    grid->addWidget(browse, 0, 2);
    grid->addWidget(typeLabel, 1, 0);
    grid->addWidget(m_formats, 1, 1);
    grid->addWidget(settings, 1, 2);
    layout->addWidget(m_group);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* ok = new QPushButton(tr_form("OK"), this);
    ok->setObjectName("buttonOk");
    ok->setDefault(true);
    auto* cancel = new QPushButton(tr_form("Cancel"), this);
    // The slot on_puttonCancel_clicked is found by this exact object name through
    // connectSlotsByName, so the two must change together.
    cancel->setObjectName("puttonCancel");
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    // Must come after every named button exists, because it connects only the children present
    // now, by the on_<objectName>_<signal> pattern.
    QMetaObject::connectSlotsByName(this);

    setWindowTitle(tr("Merge to HDR Options"));
    setupOutputPath();
    setupOutputFormat();
    disableResizing();
}

MergeSettingsDlg::~MergeSettingsDlg() = default;

// Adds a trailing "/" to the batch default; folderForRun passes this string twice, once as the
// start folder when none is stored and once as the fallback.
QString MergeSettingsDlg::defaultOutputFolder() { return batchProcessingOptions::defaultOutputFolder() + "/"; }

// Static, so a batch run can read the stored folder without building the dialog; an empty stored
// value becomes the default before batchProcessingOptions decides, and its result, even an empty
// one, is returned as is.
QString MergeSettingsDlg::folderForRun(QWidget* parent) {
    const QString stored = QSettings().value(kFolderKey).toString();
    return batchProcessingOptions::folderForRun(parent, tr("Merge to HDR"),
                                                stored.isEmpty() ? defaultOutputFolder() : stored,
                                                defaultOutputFolder());
}

void MergeSettingsDlg::setupOutputPath() {
    // The same fallback as folderForRun: an absent or empty key shows the default folder.
    QString folder = QSettings().value(kFolderKey).toString();
    if (folder.isEmpty()) folder = defaultOutputFolder();
    m_folder->setText(folder);
}

void MergeSettingsDlg::setupOutputFormat() {
    _supported_file_formats formats(FA_MERGE_OUTPUT, FT_NONE);
    // Each item carries its type value as int item data, which getSaveConfiguration reads back
    // through currentData.
    for (const auto& record : formats.get_file_types()) m_formats->addItem(record.name, int(record.type));
    // The stored row defaults to 0, the first format listed.
    m_formats->setCurrentIndex(QSettings().value(kFormatKey, 0).toInt());
}

vov::configuration::_config_params MergeSettingsDlg::getSaveConfiguration(bool show) {
    // The type comes from the selected item's data, not from its row.
    const int type = m_formats->currentData().toInt();
    const QString prefix = settingsPrefix(type);
    if (prefix.isEmpty()) return m_params;
    // A null result from createOutputSetting leaves m_params unchanged.
    auto dialog = createOutputSetting(type, false, prefix, this);
    // With show false the dialog is never run and its configuration is taken at once; with show
    // true only an accepted run replaces m_params.
    if (dialog && (!show || m_modal->exec(*dialog) == QDialog::Accepted)) m_params = dialog->getConfiguration();
    return m_params;
}

QString MergeSettingsDlg::getOutputFolder() const { return m_folder->text(); }

// Only the row is stored here; OK and Browse store the folder.
void MergeSettingsDlg::saveSettings() { QSettings().setValue(kFormatKey, m_formats->currentIndex()); }

void MergeSettingsDlg::on_buttonOk_clicked() {
    // The folder in the field, browsed to or typed, is taken once it can
    // hold results.
    const QString folder = typedOutputFolder(getOutputFolder());
    // A refused folder leaves the dialog open with nothing stored, not even the format row.
    if (!batchProcessingOptions::outputFolderUsable(this, folder)) return;
    // The field is given the folder in the form typedOutputFolder returned, such as a leading "~"
    // read as the home folder, before it is stored.
    m_folder->setText(folder);
    QSettings().setValue(kFolderKey, folder);
    saveSettings();
    accept();
}

void MergeSettingsDlg::on_puttonCancel_clicked() { reject(); }

void MergeSettingsDlg::on_buttonBrowse_clicked() {
    QSettings settings;
    // Starts from the stored folder, or from the process's current directory when none is stored.
    const QString chosen = _file_dialog_seam::current().get_existing_directory(
        this, tr("Select output folder"), settings.value(kFolderKey, QDir::currentPath()).toString());
    // An empty result leaves both the stored folder and the field untouched.
    if (chosen.isEmpty()) return;
    settings.setValue(kFolderKey, chosen);
    // The choice is stored before OK, so it stays even if the dialog is then cancelled;
    // setupOutputPath re-reads it into the field and replaces any typed text.
    setupOutputPath();
}

// With show true, m_params is replaced only when the options dialog is accepted; the returned copy
// is not used here.
void MergeSettingsDlg::on_buttonSettings_clicked() {
    // What counts is the options dialog storing its choices on its own OK.
    getSaveConfiguration(true);
}
