/*
 * Shows the presets of its own QPresetManager in a two-column table and maps the form's seven
 * buttons onto that manager. The constructor wires the buttons and fills the table once. showEvent
 * loads the presets file and fills the table again. Import reloads the table from another file,
 * and Remove deletes rows along with their presets in the manager. Only OK and Export write the
 * manager back. Column 0 holds QPresetTableItem cells, so that Remove can get a row's preset back
 * from the table.
 */
#include "ui/presets/q_preset_dialog.h"

#include <QHeaderView>
#include <QPushButton>
#include <QShowEvent>
#include <QTableWidget>

#include <algorithm>
#include <functional>

#include "ui/presets/operation_icons.h"
#include "ui/presets/presets_file_chooser.h"
#include "ui/presets/q_preset_table_item.h"

namespace {

// Subtracted from each half of the table width: a 500-pixel table gives each column 500 / 2 - 20 =
// 230 pixels.
constexpr int kColumnMargin = 20;
constexpr auto kCellAlignment = Qt::AlignLeft | Qt::AlignVCenter;

}  // namespace

QPresetDialog::QPresetDialog(QWidget* parent) : CustomDialog(parent) {
    setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    // Together with the fixed-size window hint and the disabled size grip, the dialog keeps the
    // size the form was laid out for.
    setFixedSize(529, 471);
    setSizeGripEnabled(false);
    connect(pushButtonImport, &QPushButton::clicked, this, &QPresetDialog::on_pushButtonImport_click);
    connect(pushButtonExport, &QPushButton::clicked, this, &QPresetDialog::on_pushButtonExport_click);
    connect(pushButtonSelectAll, &QPushButton::clicked, this, &QPresetDialog::on_pushButtonSelectAll_click);
    connect(pushButtonDeselectAll, &QPushButton::clicked, this, &QPresetDialog::on_pushButtonDeselectAll_click);
    connect(pushButtonRemove, &QPushButton::clicked, this, &QPresetDialog::on_pushButtonRemove_click);
    connect(pushButtonOk, &QPushButton::clicked, this, &QPresetDialog::on_pushButtonOk_click);
    connect(pushButtonCancel, &QPushButton::clicked, this, &QPresetDialog::on_pushButtonCancel_click);
    // No openPresets has been called on the manager at this point, so this fill shows whatever the
    // manager holds when it is constructed; showEvent fills the table again after loading.
    collectPresets();
}

QPresetDialog::~QPresetDialog() = default;

void QPresetDialog::collectPresets() {
    // Rows go in the list's order; the user's sort, if any, is applied after.
    const bool sorting = tablePresets->isSortingEnabled();
    // Sorting is off while rows are added, because with it on a row could move after setItem(row,
    // 0), and setItem(row, 1) would then put the description on another preset's row.
    tablePresets->setSortingEnabled(false);
    tablePresets->clearSelection();
    tablePresets->setRowCount(0);
    for (const _preset_item& preset : m_manager.getPresets()) {
        // Recent presets, and any kind other than user or constant, get no row.
        if (preset.get_kind() != PKT_USER && preset.get_kind() != PKT_CONST) continue;
        const int row = tablePresets->rowCount();
        tablePresets->insertRow(row);
        auto* operation = new QPresetTableItem(preset.get_name());
        operation->setPreset(preset);
        operation->setIcon(operationIcon16x16(preset.get_type()));
        operation->setTextAlignment(kCellAlignment);
        tablePresets->setItem(row, 0, operation);
        auto* description = new QTableWidgetItem(preset.get_description());
        description->setTextAlignment(kCellAlignment);
        tablePresets->setItem(row, 1, description);
    }
    tablePresets->setSortingEnabled(sorting);
}

void QPresetDialog::showEvent(QShowEvent* event) {
    CustomDialog::showEvent(event);
    // When the file does not load, the table keeps the rows from the constructor's fill, and the
    // column widths are left as they are.
    if (!m_manager.openPresets()) return;
    collectPresets();
    const int width = tablePresets->width() / 2 - kColumnMargin;
    tablePresets->setColumnWidth(0, width);
    tablePresets->setColumnWidth(1, width);
}

void QPresetDialog::on_pushButtonImport_click() {
    const QString path = QPresetManager::askPresetsPath(true, presetsFileChooser());
    // An empty path means the chooser was cancelled. The path is stored only after openPresets
    // succeeds, in the reverse order from Export.
    if (path.isEmpty() || !m_manager.openPresets(path)) return;
    QPresetManager::setPresetsPath(path);
    collectPresets();
}

void QPresetDialog::on_pushButtonExport_click() {
    // A file that cannot be written fails without a message; the editor has
    // switched to it all the same, as it asked.
    if (QPresetManager::choosePresetsPath(false, presetsFileChooser())) m_manager.savePresets();
}

void QPresetDialog::on_pushButtonSelectAll_click() { tablePresets->selectAll(); }

void QPresetDialog::on_pushButtonDeselectAll_click() { tablePresets->clearSelection(); }

void QPresetDialog::on_pushButtonRemove_click() {
    QList<int> rows;
    // The row numbers are collected first, because removing rows while walking the selection would
    // change the selection under the loop.
    for (const QModelIndex& index : tablePresets->selectionModel()->selectedRows()) rows.append(index.row());
    // Rows are removed from the bottom up. With rows 0 and 2 selected, removing row 2 first leaves
    // row 0 in place, whereas removing row 0 first would move the other selected row to 1.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    for (const int row : rows) {
        // A cell that is not a QPresetTableItem only loses its row, and its preset stays in the
        // manager.
        if (const auto* item = dynamic_cast<const QPresetTableItem*>(tablePresets->item(row, 0)))
            m_manager.removePresetItem(item->getPreset());
        tablePresets->removeRow(row);
    }
}

void QPresetDialog::on_pushButtonOk_click() {
    // A file that cannot be written fails without a message.
    m_manager.savePresets();
    // The dialog closes as accepted whether or not the save succeeded.
    accept();
}

void QPresetDialog::on_pushButtonCancel_click() { reject(); }
