/*
 * Builds the Merge to HDR dialog, keeps its two lists of sources, and on Merge copies the choices
 * into the mergeHDROperation base before emitting it. The custom tab's list widget and m_files
 * stay row for row in step, and the batch tree's top-level scenes match m_output_names by index;
 * the add and remove paths update both sides. Slots named on_<object>_<signal> are wired by
 * connectSlotsByName, so the object names set in the constructor carry the wiring. Alignment and
 * the white-balance row are written to QSettings as they change and read back when the dialog is
 * built or shown.
 */
#include "ui/merge/merge_hdr_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QSettings>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/facade/doraravovoz.h"
#include "core/files/supported_file_formats.h"
#include "core/document/wb_type.h"
#include "ui/dialogs/custom_message_box.h"
#include "ui/files/file_dialog_seam.h"
#include "ui/merge/folder_dialog.h"
#include "ui/files/image_search.h"
#include "ui/merge/merge_settings_dlg.h"
#include "ui/recipes/q_tree_widget_recipe.h"
#include "vivirovar/zorerror.h"
#include "zuzivu/throwif.h"

using vov::ui::common_types::e_wb_type;

namespace {

const QString kAlignKey = QStringLiteral("Settings/MergeAlign");
const QString kWBTypeKey = QStringLiteral("Settings/CustomMergeWBType");
const QString kFileStateKey = QStringLiteral("Settings/mergeFileState");
// The chooser's last accepted folder, used as its next starting point.
const QString kLastFolderKey = QStringLiteral("Settings/MergeLastFolder");
// Shots per scene when none (or none the folder chooser could give) is stored.
constexpr int kSceneShots = 2;
// Source tag passed to the logic-error throw in the tab switch.
const char* const kWhere = "ui/mergehdrdlg";

// The shot number of a file name: the (up to) four characters before its
// last dot, when they read as a whole number.
bool shotNumber(const QString& name, QString& text, int& value) {
    // For "IMG_0123.cr2" the dot is at 8 and the four characters from 4 are "0123", giving 123;
    // for "a.cr2" only "a" is taken, which fails to parse.
    const int dot = name.lastIndexOf('.');
    if (dot < 0) return false;
    // min(dot, 4) shortens the take when fewer than four characters precede the dot, and max keeps
    // the start at 0 or later.
    text = name.mid(std::max(0, dot - 4), std::min(dot, 4));
    bool ok = false;
    value = text.toInt(&ok, 10);
    return ok;
}

// "hdr-<first>-<last>" of the names' shot numbers; empty when a name has none
// or there are no names.
QString shotRangeName(const QStringList& names) {
    if (names.isEmpty()) return QString();
    // 10000 is above any four-digit number, so the first name sets both ends; the text is kept
    // rather than the value, so leading zeros survive: IMG_0014, IMG_0012 and IMG_0013 give
    // "hdr-0012-0014".
    int smallest = 10000, largest = -1;
    QString first, last;
    for (const QString& name : names) {
        QString text;
        int value = 0;
        // One name without a number voids the whole range; each caller decides what an empty
        // result means.
        if (!shotNumber(name, text, value)) return QString();
        if (value < smallest) {
            smallest = value;
            first = text;
        }
        if (value > largest) {
            largest = value;
            last = text;
        }
    }
    return "hdr-" + first + "-" + last;
}

QTreeWidgetItem* newCheckedItem(const QString& text) {
    auto* item = new QTreeWidgetItem(QStringList(text));
    // Items are checkable but not editable.
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    item->setCheckState(0, Qt::Checked);
    return item;
}

}  // namespace

MergeHDRDlg::MergeHDRDlg(QWidget* parent) : CustomDialog(parent) {
    setObjectName("MergeHDRDlg");
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    groupBox = new QGroupBox(tr("Currently selected source images"), this);
    groupBox->setObjectName("groupBox");
    auto* groupLayout = new QVBoxLayout(groupBox);
    tabWidget = new QTabWidget(groupBox);
    tabWidget->setObjectName("tabWidget");
    auto* customTab = new QWidget;
    customTab->setObjectName("customMergeTab");
    auto* customLayout = new QVBoxLayout(customTab);
    customMergeList = new QListWidget(customTab);
    customMergeList->setObjectName("customMergeList");
    customLayout->addWidget(customMergeList);
    auto* batchTab = new QWidget;
    batchTab->setObjectName("batchMergeTab");
    auto* batchLayout = new QVBoxLayout(batchTab);
    batchMergeTree = new QTreeWidgetRecipe(batchTab);
    batchMergeTree->setObjectName("batchMergeTree");
    batchMergeTree->setColumnCount(1);
    batchMergeTree->header()->hide();
    batchLayout->addWidget(batchMergeTree);
    // Custom comes before batch; the class compares currentIndex with MT_CUSTOM and MT_BATCH and
    // passes it as a _merge_type, so these positions must match those values.
    tabWidget->addTab(customTab, tr("Custom merge"));
    tabWidget->addTab(batchTab, tr("Batch merge"));
    groupLayout->addWidget(tabWidget);
    auto* options = new QHBoxLayout;
    alignCheck = new QCheckBox(tr("Align source images"), groupBox);
    alignCheck->setObjectName("alignCheck");
    label = new QLabel(tr("Use white balance"), groupBox);
    label->setObjectName("label");
    comboWBType = new QComboBox(groupBox);
    comboWBType->setObjectName("comboWBType");
    options->addWidget(alignCheck);
    options->addStretch();
    options->addWidget(label);
    options->addWidget(comboWBType);
    groupLayout->addLayout(options);
    top->addWidget(groupBox, 1);

    auto* side = new QVBoxLayout;
    // The new button is stored into the member passed by reference and stacked in the side column.
    const auto button = [&](QPushButton*& slot, const char* name, const QString& text) {
        slot = new QPushButton(text, this);
        slot->setObjectName(name);
        side->addWidget(slot);
    };
    button(addImagesButton, "addImagesButton", tr("Add Images"));
    button(removeButton, "removeButton", tr("Remove"));
    button(removeAllButton, "removeAllButton", tr("Remove All"));
    button(settingsButton, "settingsButton", tr("Settings"));
    side->addStretch();
    top->addLayout(side);
    layout->addLayout(top);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    mergeButton = new QPushButton(tr("Merge"), this);
    mergeButton->setObjectName("mergeButton");
    mergeButton->setDefault(true);
    cancelButton = new QPushButton(tr("Cancel"), this);
    cancelButton->setObjectName("cancelButton");
    bottom->addWidget(mergeButton);
    bottom->addWidget(cancelButton);
    layout->addLayout(bottom);
    setMinimumSize(560, 380);

    // Filled before connectSlotsByName, so this first fill does not reach
    // on_comboWBType_currentIndexChanged and overwrite the stored row.
    fillWBTypes(MT_CUSTOM);
    // Connects each on_<objectName>_<signal> slot by the object names set above; renaming a widget
    // drops its slot without any error.
    QMetaObject::connectSlotsByName(this);
    setWindowTitle(tr("Merge to HDR"));

    // Alignment defaults to on when nothing is stored.
    m_align = QSettings().value(kAlignKey, true).toBool();
    alignCheck->setChecked(m_align);
    settingsButton->setEnabled(false);
    mergeButton->setEnabled(false);
    setAcceptDrops(true);
    // itemChanged has no on_ name, so it is connected by hand; a click may change a scene's or a
    // file's check box.
    connect(batchMergeTree, &QTreeWidget::itemClicked, this, &MergeHDRDlg::itemChanged);
    disableResizing();
}

MergeHDRDlg::~MergeHDRDlg() = default;

void MergeHDRDlg::fillWBTypes(int tab) {
    // Rows are white-balance types by position (0 default, 1 as shot, 2 manual), and only the
    // custom tab gets manual; refilling moves the current row, which reaches the white-balance
    // slot once it is connected.
    comboWBType->clear();
    comboWBType->addItem(tr("Default"));
    comboWBType->addItem(tr("As shot"));
    if (tab == MT_CUSTOM) comboWBType->addItem(tr("Manual"));
}

void MergeHDRDlg::setCustomSourceImages(const QStringList& paths) {
    collectFileList(paths);
    checkMergeButton();
}

void MergeHDRDlg::setPresetArguments(const QStringList& switches) {
    for (const QString& s : switches) {
        if (s == "/align_source_off") {
            alignCheck->setChecked(false);
        } else if (s == "/align_source_on") {
            alignCheck->setChecked(true);
        } else if (s == "/wb_default" || s == "/wb_as_shot" || s == "/wb_manual") {
            // "/wb_as_shot" maps to row 1; on the batch tab "/wb_manual" gives row 2, which is not
            // below the count of 2, so it is dropped, but it still sets the flag below.
            const int row = s == "/wb_default" ? 0 : s == "/wb_as_shot" ? 1 : 2;
            // A row the current tab does not offer is not taken.
            if (row < comboWBType->count()) {
                comboWBType->setCurrentIndex(row);
                m_wb_type = row;
            }
        } else {
            // Only unrecognised switches skip the flag.
            continue;
        }
        m_switches_applied = true;
    }
}

void MergeHDRDlg::inform(QWidget* parent, int icon, const QString& title, const QString& text) {
    // The icon arrives as an int and is cast back to QMessageBox::Icon; the box runs through
    // m_modal so it can be replaced.
    CustomMessageBox box(QMessageBox::Icon(icon), title, text, QMessageBox::Ok, parent,
                         Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    m_modal->exec(box);
}

bool MergeHDRDlg::checkImages(const QStringList& paths, bool messages) {
    // A name typed in the file dialog may name no file.
    QStringList missing;
    // One missing path rejects the whole list, and every missing one is named in the message.
    for (const QString& path : paths)
        if (!QFileInfo(path).isFile()) missing << QDir::toNativeSeparators(path);
    if (!missing.isEmpty()) {
        if (messages)
            inform(this, QMessageBox::Warning, tr("Warning"),
                   tr("These files were not found, so none of the chosen files was added:") + "\n\n" +
                       missing.join('\n'));
        return false;
    }
    // Each path must pass the facade's file-type check and have a suffix known as a merge input;
    // the first failing path ends the check.
    _supported_file_formats inputs(FA_MERGE_INPUT, FT_NONE);
    for (const QString& path : paths) {
        if (_doraravovoz::instance()->check_file_type(path) && inputs.get_type(QFileInfo(path).suffix()) != FT_NONE)
            continue;
        if (messages) inform(nullptr, QMessageBox::Information, tr("Warning"), tr("Unsupported file types"));
        return false;
    }
    return true;
}

void MergeHDRDlg::collectFileList(const QStringList& paths) {
    QList<QFileInfo> added;
    for (const QString& path : paths) {
        const QFileInfo file(path);
        // QFileInfo equality drops files already listed and repeats within this call.
        if (!m_files.contains(file) && !added.contains(file)) added.append(file);
    }
    if (added.isEmpty()) return;
    // Every new file must share the first new file's extension, ignoring case, or none is added:
    // a.CR2 with b.cr2 passes, a.cr2 with b.jpg is refused.
    const QString suffix = added.first().suffix();
    for (const QFileInfo& file : added) {
        if (file.suffix().compare(suffix, Qt::CaseInsensitive) != 0) {
            inform(this, QMessageBox::Warning, "File extensions", "Please use files of the same extension");
            return;
        }
    }
    // Rows and m_files are appended together, so row i of the widget is m_files[i].
    for (const QFileInfo& file : added) {
        m_files.append(file);
        customMergeList->addItem(file.fileName());
    }
}

QStringList MergeHDRDlg::addImagesDlg(e_file_actions action) {
    _supported_file_formats formats(action, FT_NONE);
    QSettings settings;
    // state carries the file dialog's saved state in and its new state out; it is stored only when
    // files were chosen, so a cancel keeps the old one.
    QByteArray state = settings.value(kFileStateKey).toByteArray();
    const QStringList chosen = _file_dialog_seam::current().get_open_file_names(
        this, tr("Select files to merge"), formats.get_filter(true), formats.get_filter(FT_RAW), state);
    if (chosen.isEmpty()) return {};
    settings.setValue(kFileStateKey, state);
    // If the chosen names fail checkImages, a message is shown and an empty list is returned, so
    // nothing is added.
    return checkImages(chosen, true) ? chosen : QStringList();
}

QString MergeHDRDlg::addFolderDlg() {
    QSettings settings;
    // Without a stored folder the chooser opens at the process's current directory.
    const QString start = settings.value(kLastFolderKey, QDir::currentPath()).toString();
    const QString folder = folderDialog::getExistingDirectory(start, this, *m_modal);
    if (!folder.isEmpty()) settings.setValue(kLastFolderKey, folder);
    return folder;
}

void MergeHDRDlg::on_addImagesButton_clicked() {
    // Disabled while a chooser is open and enabled again afterwards, whatever the outcome.
    addImagesButton->setEnabled(false);
    if (tabWidget->currentIndex() == MT_BATCH) {
        const QString folder = addFolderDlg();
        if (!folder.isEmpty()) fillBatchMergeTree(folder);
    } else {
        const QStringList paths = addImagesDlg(FA_MERGE_INPUT);
        if (!paths.isEmpty()) collectFileList(paths);
    }
    addImagesButton->setEnabled(true);
    checkMergeButton();
}

void MergeHDRDlg::fillBatchMergeTree(const QString& folder) {
    // A cancelled scan still groups what it found.
    const QStringList found = searchImages(this, *m_modal, tr("Finding Images..."), folder,
                                           _supported_file_formats(FA_MERGE_INPUT, FT_NONE).get_filters());
    // Nothing found leaves the tree as it was.
    if (found.isEmpty()) return;

    // The number the folder chooser shows and stores, always within 2..99, so the modulo below
    // never divides by zero; 7 files at 3 shots give scenes of 3, 3 and 1 files.
    const int shots = folderDialog::storedShotsPerScene(kSceneShots);
    batchMergeTree->setUpdatesEnabled(false);
    QTreeWidgetItem* scene = nullptr;
    for (int i = 0; i < found.size(); ++i) {
        if (i % shots == 0) {
            // m_scene_counter carries over between folders, so a second folder's scenes continue
            // the numbering.
            scene = newCheckedItem(QString("Scene%1").arg(m_scene_counter++));
            batchMergeTree->addTopLevelItem(scene);
            scene->setExpanded(true);
        }
        QTreeWidgetItem* file = newCheckedItem(found[i]);
        file->setToolTip(0, found[i]);
        // getBatchMergeTreeCheckedItems reads the path from UserRole, not from the item text.
        file->setData(0, Qt::UserRole, found[i]);
        scene->addChild(file);
    }
    // Starting at the count of names already kept, only the scenes added now are named; a scene
    // whose files give no shot range keeps its SceneN text, and each top-level item gets exactly
    // one entry.
    for (int i = int(m_output_names.size()); i < batchMergeTree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = batchMergeTree->topLevelItem(i);
        const QString name = mergedFileName(item);
        if (!name.isEmpty()) item->setText(0, name);
        m_output_names.append(item->text(0));
    }
    batchMergeTree->setUpdatesEnabled(true);
}

QList<QList<QFileInfo>> MergeHDRDlg::getBatchMergeTreeCheckedItems(QList<QString>* names) {
    QList<QList<QFileInfo>> groups;
    for (int i = 0; i < batchMergeTree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* scene = batchMergeTree->topLevelItem(i);
        QList<QFileInfo> group;
        for (int j = 0; j < scene->childCount(); ++j)
            if (scene->child(j)->checkState(0) == Qt::Checked)
                group.append(QFileInfo(scene->child(j)->data(0, Qt::UserRole).toString()));
        // Scenes with no checked file are skipped, so groups and names stay in step with each
        // other rather than with the tree's rows.
        if (group.isEmpty()) continue;
        groups.append(group);
        // A scene beyond the stored names falls back to its displayed text.
        if (names) names->append(i < m_output_names.size() ? m_output_names[i] : scene->text(0));
    }
    return groups;
}

QString MergeHDRDlg::mergedFileName() {
    QStringList names;
    for (int i = 0; i < customMergeList->count(); ++i) names << customMergeList->item(i)->text();
    const QString name = shotRangeName(names);
    // With no shot range, the custom merge is named "Undefined".
    return name.isEmpty() ? tr("Undefined") : name;
}

QString MergeHDRDlg::mergedFileName(QTreeWidgetItem* scene) {
    QStringList names;
    for (int i = 0; i < scene->childCount(); ++i) names << scene->child(i)->text(0);
    return shotRangeName(names);
}

void MergeHDRDlg::checkMergeButton() {
    // The batch tab counts scenes through the tree widget, and the custom tab needs at least one
    // listed file.
    if (tabWidget->currentIndex() == MT_BATCH)
        mergeButton->setEnabled(batchMergeTree->getCheckedTopLevelItemCount() > 0);
    else
        mergeButton->setEnabled(!m_files.isEmpty());
}

void MergeHDRDlg::itemChanged(QTreeWidgetItem* item, int column) {
    // Only column 0 carries the check boxes.
    if (item && column == 0 && tabWidget->currentIndex() == MT_BATCH) checkMergeButton();
}

void MergeHDRDlg::on_removeButton_clicked() {
    if (tabWidget->currentIndex() == MT_BATCH) {
        if (QTreeWidgetItem* item = batchMergeTree->currentItem()) {
            // For a scene this deletes all its files; a file has no children, so nothing is taken.
            qDeleteAll(item->takeChildren());
            QTreeWidgetItem* scene = item->parent();
            if (scene) {
                delete item;  // leaves its scene
                // A file's scene is removed too once it has no files left; otherwise item becomes
                // null and nothing more is removed.
                item = scene->childCount() ? nullptr : scene;
            }
            if (item) {
                const int index = batchMergeTree->indexOfTopLevelItem(item);
                // The name at the same index goes too, so m_output_names stays aligned with the
                // tree.
                if (index >= 0 && index < m_output_names.size()) m_output_names.removeAt(index);
                delete batchMergeTree->takeTopLevelItem(index);
            }
        }
    } else if (customMergeList->count() > 0) {
        // With no current row, currentRow is -1, so takeItem removes nothing and the bounds check
        // leaves m_files alone.
        const int row = customMergeList->currentRow();
        delete customMergeList->takeItem(row);
        if (row >= 0 && row < m_files.size()) m_files.removeAt(row);
    }
    checkMergeButton();
}

void MergeHDRDlg::on_removeAllButton_clicked() {
    if (tabWidget->currentIndex() == MT_BATCH) {
        batchMergeTree->clear();
        m_groups.clear();
        m_output_names.clear();
        // The counter is reset so the next folder's scenes start again at Scene1.
        m_scene_counter = 1;
    } else {
        customMergeList->clear();
        m_files.clear();
    }
    checkMergeButton();
}

void MergeHDRDlg::on_settingsButton_clicked() {
    // The tab index is passed as the merge type.
    MergeSettingsDlg settings(_merge_type(tabWidget->currentIndex()), this);
    settings.setModalRunner(*m_modal);
    m_modal->exec(settings);
}

void MergeHDRDlg::on_mergeButton_clicked() {
    if (tabWidget->currentIndex() == MT_BATCH) {
        // Asked and told now, before anything runs; the dialog stays open
        // when the merge must not start.
        const QString folder = MergeSettingsDlg::folderForRun(this);
        if (folder.isEmpty()) return;
        MergeSettingsDlg settings(MT_BATCH, this);
        m_save_configuration = settings.getSaveConfiguration(false);
        m_output_folder = folder;
        // Group i and name i belong to the same scene.
        QList<QString> names;
        m_groups = getBatchMergeTreeCheckedItems(&names);
        // From here m_output_names follows m_groups rather than the tree's rows.
        m_output_names = names;
        m_batch = true;
    } else {
        m_batch = false;
        m_custom_file_name = mergedFileName();
    }
    m_align = alignCheck->isChecked();
    // The row is the type, and the batch tab has no row for manual.
    m_wb_type = std::max(0, comboWBType->currentIndex());
    _convert_params();
    // close() comes before the emit, so the dialog is hidden while the merge runs; the signal's
    // by-value parameter copies only the dialog's mergeHDROperation part.
    close();
    emit mergeImage(*this);
}

void MergeHDRDlg::on_cancelButton_clicked() { close(); }

void MergeHDRDlg::on_tabWidget_currentChanged(int index) {
    switch (index) {
    case MT_BATCH:
        addImagesButton->setText(tr("Add Folder"));
        settingsButton->setEnabled(true);
        break;
    case MT_CUSTOM:
        addImagesButton->setText(tr("Add Images"));
        settingsButton->setEnabled(false);
        break;
    // Only two tabs exist; any other index throws a logic error tagged with kWhere.
    default: vov::brxthrowif_impl<vov::_brxerror_logic>(kWhere, __LINE__, "Assertion 'false'");
    }
    // Refilling resets the combo, so a manual choice on the custom tab does not carry over to the
    // batch tab.
    fillWBTypes(index);
    checkMergeButton();
}

void MergeHDRDlg::on_comboWBType_currentIndexChanged(int index) {
    // A combo being refilled passes through no row at all; that is no choice.
    if (index < 0) return;
    m_wb_type = index;
    // Every real change is stored, including one made by refilling or by a switch.
    QSettings().setValue(kWBTypeKey, index);
}

void MergeHDRDlg::on_alignCheck_stateChanged(int state) {
    m_align = state == Qt::Checked;
    QSettings().setValue(kAlignKey, m_align);
}

void MergeHDRDlg::dragEnterEvent(QDragEnterEvent* event) {
    // Drops are offered only to the custom tab.
    if (tabWidget->currentIndex() == MT_CUSTOM)
        event->acceptProposedAction();
    else
        event->ignore();
}

void MergeHDRDlg::dropEvent(QDropEvent* event) {
    if (tabWidget->currentIndex() != MT_CUSTOM) {
        event->ignore();
        return;
    }
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls()) {
        const QString path = url.toLocalFile();
        // Only local files or relative URLs that the facade's file-type check accepts are kept;
        // anything else is dropped silently.
        if ((url.isRelative() || url.scheme() == "file") && _doraravovoz::instance()->check_file_type(path))
            paths << path;
    }
    collectFileList(paths);
    checkMergeButton();
    // The drop is accepted even when collectFileList added nothing.
    event->acceptProposedAction();
}

void MergeHDRDlg::showEvent(QShowEvent* event) {
    CustomDialog::showEvent(event);
    // A switch applied through setPresetArguments takes precedence over the remembered white
    // balance.
    if (m_switches_applied) return;
    // The row last chosen, when it is one the combo offers.
    bool ok = false;
    const int row = QSettings().value(kWBTypeKey, 0).toInt(&ok);
    // A stored row the current tab does not offer, such as 2 on the batch tab, is ignored.
    if (!ok || row < 0 || row >= comboWBType->count()) return;
    comboWBType->setCurrentIndex(row);
    m_wb_type = row;
}
