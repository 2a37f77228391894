#pragma once
// "Merge to HDR": on the first tab the user collects the exposures of one
// scene, which merge into a new document; on the second a folder's
// merge-input files are grouped into scenes of a fixed number of shots, and
// each checked scene is merged into a file of its own (where and how:
// MergeSettingsDlg). Alignment and the white balance apply to both.
//
// On Merge the dialog fills its mergeHDROperation base, closes and then
// emits mergeImage; the step refers to the dialog's lists, so the dialog
// must live until the merge that the signal starts has finished:
//
//   MergeHDRDlg dialog(window);
//   connect(&dialog, SIGNAL(mergeImage(mergeHDROperation)), window, SLOT(mergeImage(mergeHDROperation)));
//   dialog.setCustomSourceImages(paths);
//   dialog.exec();
//
// The batch tab offers "Default" and "As shot" only: a batch merge never
// develops for a manual white balance, which needs a document to balance.

#include <QFileInfo>
#include <QList>
#include <QStringList>

#include "core/merge/merge_hdr_operation.h"
#include "core/files/vov_file_type.h"
#include "ui/dialogs/custom_dialog.h"
#include "ui/dialogs/modal_runner.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTreeWidgetItem;
class QTreeWidgetRecipe;

class MergeHDRDlg : public CustomDialog, public mergeHDROperation {
    Q_OBJECT
public:
    explicit MergeHDRDlg(QWidget* parent);
    ~MergeHDRDlg() override;

    // Adds files to the custom list as a drop does (no format check).
    void setCustomSourceImages(const QStringList& paths);
    // Command-line switches: "/align_source_off", "/align_source_on",
    // "/wb_default", "/wb_as_shot", "/wb_manual", in order; others are
    // ignored. Any recognised one keeps the show event from restoring the
    // remembered white balance.
    void setPresetArguments(const QStringList& switches);

    // How message boxes, the settings dialog and the folder chooser are run
    // (QDialog::exec() by default).
    void setModalRunner(modalRunner& runner) { m_modal = &runner; }

signals:
    void mergeImage(mergeHDROperation op);
    void showBatchOptions();

public slots:
    void on_addImagesButton_clicked();
    void on_removeButton_clicked();
    void on_removeAllButton_clicked();
    void on_settingsButton_clicked();
    void on_mergeButton_clicked();
    void on_cancelButton_clicked();
    void on_tabWidget_currentChanged(int index);
    void on_comboWBType_currentIndexChanged(int index);
    void on_alignCheck_stateChanged(int state);
    void itemChanged(QTreeWidgetItem* item, int column);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool checkImages(const QStringList& paths, bool messages);
    void collectFileList(const QStringList& paths);
    QStringList addImagesDlg(e_file_actions action);
    QString addFolderDlg();
    void fillBatchMergeTree(const QString& folder);
    // The checked files of each scene with a checked file, and the scenes'
    // names in `names` when given.
    QList<QList<QFileInfo>> getBatchMergeTreeCheckedItems(QList<QString>* names = nullptr);
    QString mergedFileName();
    QString mergedFileName(QTreeWidgetItem* scene);
    void checkMergeButton();
    void fillWBTypes(int tab);
    // A modal message box through the runner.
    void inform(QWidget* parent, int icon, const QString& title, const QString& text);

    int m_scene_counter = 1;
    bool m_switches_applied = false;
    modalRunner* m_modal = &modalRunner::standard();

    QGroupBox* groupBox;
    QTabWidget* tabWidget;
    QListWidget* customMergeList;
    QTreeWidgetRecipe* batchMergeTree;
    QCheckBox* alignCheck;
    QLabel* label;
    QComboBox* comboWBType;
    QPushButton* addImagesButton;
    QPushButton* removeButton;
    QPushButton* removeAllButton;
    QPushButton* settingsButton;
    QPushButton* mergeButton;
    QPushButton* cancelButton;
};
