// The presets manager on a presets file in a temporary folder: what its
// table lists, and what Remove, Import, Export, OK and Cancel leave in the
// files and in the editor's presets path.

#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>

#include <gtest/gtest.h>

#include "core/presets/q_preset_manager.h"
#include "support/temp_folder.h"
#include "ui/files/file_dialog_seam.h"
#include "ui/presets/operation_icons.h"
#include "ui/presets/q_preset_dialog.h"
#include "ui/presets/q_preset_table_item.h"

namespace {

using e_type = _preset_item::e_operation_type;
using T = vov::ui::common_types::_operation_type;

// Every preset has the same EV, so presets differ only by operation, description and kind.
_preset_item managedPreset(e_type type, const QString& description, enumPresetKindType kind) {
    _preset_item item(type);
    item.set_description(description);
    item.set_kind(kind);
    item.set_param("EV", "1.00");
    return item;
}

// Answers the open and save dialogs with a path set by the test.
struct presetsFileAnswer : _file_dialog_seam {
    QString answer;
    // The counters are mutable because the overrides are const. They show how many times each
    // dialog was asked. An empty answer acts as a cancelled dialog.
    mutable int opens = 0;
    mutable int saves = 0;
    QString get_open_file_name(QWidget*, const QString&, const QString&, const QString&) const override {
        ++opens;
        return answer;
    }
    QString get_save_file_name(QWidget*, const QString&, const QString&, const QString&,
                               QString&) const override {
        ++saves;
        return answer;
    }
};

// A file that cannot be opened gives empty bytes.
QByteArray presetFileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Truncate replaces any earlier content. The ASSERTs end only this helper when they fail.
void writePresetFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Each test gets a fresh presets.xml as the presets path, and file dialogs are answered by files.
// TearDown removes the seam and the stored path so neither reaches the next test.
class PresetsManager : public testing::Test {
protected:
    void SetUp() override {
        dir = QString::fromStdString(folder.path());
        file = dir + "/presets.xml";
        QPresetManager::setPresetsPath(file);
        _file_dialog_seam::install(&files);
    }
    void TearDown() override {
        _file_dialog_seam::install(nullptr);
        QSettings().remove("Settings/Presets");
    }

    void save(const QList<_preset_item>& presets) {
        QPresetManager manager;
        manager.merge(presets);
        ASSERT_TRUE(manager.savePresets());
    }
    // Reads the given path, not the current presets path, since Import and Export can change that
    // path.
    static QList<_preset_item> stored(const QString& path) {
        QPresetManager manager;
        EXPECT_TRUE(manager.openPresets(path)) << path.toStdString();
        return manager.getPresets();
    }
    // The (operation, preset) texts of the rows, top to bottom.
    static QStringList rows(const QPresetDialog& dialog) {
        QStringList out;
        const QTableWidget& table = *dialog.tablePresets;
        for (int r = 0; r < table.rowCount(); ++r)
            out << table.item(r, 0)->text() + " / " + table.item(r, 1)->text();
        return out;
    }
    // Selects every row with this description. Two calls leave both rows selected, as the Select
    // all test checks.
    static void selectRow(QPresetDialog& dialog, const QString& description) {
        QTableWidget& table = *dialog.tablePresets;
        for (int r = 0; r < table.rowCount(); ++r)
            if (table.item(r, 1)->text() == description) table.selectRow(r);
    }

    vov_test::TempFolder folder;
    QString dir;
    QString file;
    presetsFileAnswer files;

    // Indices used below: 0 Warm (user), 1 recent, 2 Square (constant), 3 Vivid (user), 4
    // PKT_NONE. Only 0, 2 and 3 appear in the table, in list order.
    const QList<_preset_item> kMixed = {
        managedPreset(T::OT_TINT, "Warm", PKT_USER),
        managedPreset(T::OT_BRIGHTNESS_CONTRAST, "Recent one", PKT_RECENT),
        managedPreset(T::OT_CROP, "Square", PKT_CONST),
        managedPreset(T::OT_SATURATION, "Vivid", PKT_USER),
        managedPreset(T::OT_RESIZE, "Odd kind", PKT_NONE),
    };
};

TEST_F(PresetsManager, OnlyRecentPresetsShowAnEmptyTable) {
    save({managedPreset(T::OT_TINT, "", PKT_RECENT), managedPreset(T::OT_CROP, "", PKT_RECENT)});
    QPresetDialog dialog(nullptr);
    dialog.show();
    EXPECT_EQ(dialog.tablePresets->rowCount(), 0);
}

TEST_F(PresetsManager, RowsOfUserAndConstantPresetsInListOrder) {
    save(kMixed);
    QPresetDialog dialog(nullptr);
    EXPECT_EQ(dialog.tablePresets->rowCount(), 0) << "filled on show";
    dialog.show();
    // Unlike the menu, constant and user presets are not grouped: Square stays between Warm and
    // Vivid.
    EXPECT_EQ(rows(dialog), (QStringList{"Tint / Warm", "Crop / Square", "Saturation / Vivid"}));
    QTableWidget& table = *dialog.tablePresets;
    // Row 1 holds kMixed[2], so each row's item carries its own preset.
    const auto* first = dynamic_cast<QPresetTableItem*>(table.item(1, 0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getPreset(), kMixed[2]);
    EXPECT_FALSE(table.item(0, 0)->icon().isNull());
    EXPECT_TRUE(table.item(2, 0)->icon().isNull()) << "Saturation has no icon";
    for (int r = 0; r < table.rowCount(); ++r) {
        EXPECT_EQ(table.rowHeight(r), 20);
        for (int c = 0; c < 2; ++c)
            EXPECT_EQ(table.item(r, c)->textAlignment(), int(Qt::AlignLeft | Qt::AlignVCenter));
    }
    // Each column is half the table's width less 20. A 500-pixel table would give 230 for each.
    const int width = table.width() / 2 - 20;
    EXPECT_EQ(table.columnWidth(0), width);
    EXPECT_EQ(table.columnWidth(1), width);
    EXPECT_EQ(dialog.size(), QSize(529, 471));
}

TEST_F(PresetsManager, AnUnreadableFileOnShowLeavesTheTableEmpty) {
    writePresetFile(file, "<operations><operation");
    QPresetDialog dialog(nullptr);
    dialog.show();
    EXPECT_EQ(dialog.tablePresets->rowCount(), 0);
    // 160 is the width before any presets are loaded. A failed read leaves the columns unsized.
    EXPECT_EQ(dialog.tablePresets->columnWidth(0), 160) << "the widths stay as they are";
}

TEST_F(PresetsManager, SelectAllDeselectAllAndClicksThatToggle) {
    save(kMixed);
    QPresetDialog dialog(nullptr);
    dialog.show();
    dialog.pushButtonSelectAll->click();
    EXPECT_EQ(dialog.tablePresets->selectionModel()->selectedRows().size(), 3);
    dialog.pushButtonDeselectAll->click();
    EXPECT_TRUE(dialog.tablePresets->selectionModel()->selectedRows().isEmpty());
    selectRow(dialog, "Warm");
    selectRow(dialog, "Vivid");
    EXPECT_EQ(dialog.tablePresets->selectionModel()->selectedRows().size(), 2) << "each row toggles";
}

// Remove takes rows out at once but writes only on OK; Cancel drops it.
TEST_F(PresetsManager, RemovedPresetsLeaveTheFileOnOkOnly) {
    // The same steps run once ending in OK and once ending in Cancel. save() rewrites kMixed at
    // the start of each pass.
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        save(kMixed);
        QPresetDialog dialog(nullptr);
        dialog.show();
        selectRow(dialog, "Square");
        selectRow(dialog, "Vivid");
        dialog.pushButtonRemove->click();
        EXPECT_EQ(rows(dialog), QStringList{"Tint / Warm"});
        EXPECT_EQ(stored(file), kMixed) << "nothing written before OK";
        (ok ? dialog.pushButtonOk : dialog.pushButtonCancel)->click();
        EXPECT_EQ(dialog.result(), ok ? QDialog::Accepted : QDialog::Rejected);
        // The presets that were never shown, the recent one and the PKT_NONE one, survive the OK.
        if (ok)
            EXPECT_EQ(stored(file), (QList<_preset_item>{kMixed[0], kMixed[1], kMixed[4]}));
        else
            EXPECT_EQ(stored(file), kMixed);
    }
}

TEST_F(PresetsManager, ImportingAFileWithoutValidPresetsEmptiesTheTable) {
    save(kMixed);
    const QString other = dir + "/other.xml";
    // The file parses, but its one operation names no known type, so it holds no valid presets.
    writePresetFile(other, "<operations><operation name=\"No such operation\" kind=\"user\" data=\"0\"/></operations>");
    QPresetDialog dialog(nullptr);
    dialog.show();
    files.answer = other;
    dialog.pushButtonImport->click();
    EXPECT_EQ(files.opens, 1);
    EXPECT_EQ(dialog.tablePresets->rowCount(), 0);
    // The import is accepted even with nothing in it: the presets path moves to the imported file.
    EXPECT_EQ(QPresetManager::getPresetsPath(), other);
    dialog.pushButtonOk->click();
    const QByteArray written = presetFileBytes(other);
    // Both spellings are accepted for an empty root element.
    EXPECT_TRUE(written.contains("<operations/>") || written.contains("<operations></operations>"))
        << written.toStdString();
    EXPECT_TRUE(stored(other).isEmpty());
    EXPECT_EQ(stored(file), kMixed) << "the file left behind is not touched";
}

// A file that does not parse (any XML picked through "All Files") is not
// taken: the list, the table, the presets path and that file stay as they
// were, and OK writes the old file.
TEST_F(PresetsManager, ImportingAFileThatDoesNotParseChangesNothing) {
    save(kMixed);
    const QString broken = dir + "/broken.xml";
    const QByteArray junk = "<html><body>not presets</html>";
    writePresetFile(broken, junk);
    QPresetDialog dialog(nullptr);
    dialog.show();
    selectRow(dialog, "Warm");
    dialog.pushButtonRemove->click();
    files.answer = broken;
    dialog.pushButtonImport->click();
    // The earlier Remove of Warm still shows, and the path is unchanged.
    EXPECT_EQ(rows(dialog), (QStringList{"Crop / Square", "Saturation / Vivid"}));
    EXPECT_EQ(QPresetManager::getPresetsPath(), file);
    dialog.pushButtonOk->click();
    EXPECT_EQ(presetFileBytes(broken), junk);
    // OK writes the old file without Warm. The broken file keeps its bytes.
    EXPECT_EQ(stored(file), (QList<_preset_item>{kMixed[1], kMixed[2], kMixed[3], kMixed[4]}));
}

TEST_F(PresetsManager, CancelledImportAndExportChangeNothing) {
    save(kMixed);
    QPresetDialog dialog(nullptr);
    dialog.show();
    // An empty answer from both dialogs means each is asked once and nothing else changes.
    files.answer.clear();
    dialog.pushButtonImport->click();
    dialog.pushButtonExport->click();
    EXPECT_EQ(files.opens, 1);
    EXPECT_EQ(files.saves, 1);
    EXPECT_EQ(rows(dialog).size(), 3);
    EXPECT_EQ(QPresetManager::getPresetsPath(), file);
}

TEST_F(PresetsManager, ExportThenCancelLeavesTheEditorOnTheExportedFile) {
    save(kMixed);
    const QString exported = dir + "/exported.xml";
    QPresetDialog dialog(nullptr);
    dialog.show();
    files.answer = exported;
    // Export writes the list as it is now and moves the presets path to that file at once.
    dialog.pushButtonExport->click();
    EXPECT_EQ(files.saves, 1);
    EXPECT_EQ(rows(dialog).size(), 3) << "the table is not changed";
    selectRow(dialog, "Warm");
    dialog.pushButtonRemove->click();
    // Cancel drops the Remove but does not move the path back, and the exported file keeps all
    // five presets.
    dialog.pushButtonCancel->click();
    EXPECT_EQ(QPresetManager::getPresetsPath(), exported);
    EXPECT_EQ(stored(exported), kMixed) << "the list as it was at the export";
    EXPECT_EQ(stored(file), kMixed);
}

// Export to a name typed without the presets' extension: the file gets it,
// and the editor goes on with that file.
TEST_F(PresetsManager, ExportAddsTheExtensionToANameTypedWithoutIt) {
    save(kMixed);
    struct Case {
        const char* typed;
        const char* file;
    };
    // "mine" gets .xml. "theirs.xml" is kept as typed. "v1.2" becomes "v1.2.xml", since ".2" does
    // not count as the presets extension.
    const Case cases[] = {{"mine", "mine.xml"}, {"theirs.xml", "theirs.xml"}, {"v1.2", "v1.2.xml"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        QPresetDialog dialog(nullptr);
        dialog.show();
        files.answer = dir + "/" + c.typed;
        dialog.pushButtonExport->click();
        const QString exported = dir + "/" + c.file;
        EXPECT_EQ(QPresetManager::getPresetsPath(), exported);
        EXPECT_EQ(stored(exported), kMixed);
        dialog.pushButtonCancel->click();
        // Moves the path back so each case exports from the original presets.
        QPresetManager::setPresetsPath(file);
    }
    EXPECT_FALSE(QFileInfo::exists(dir + "/mine"));
}

TEST(OperationIcons, SixteenPixelIconsByType) {
    struct Case {
        int type;
        const char* file;  // null: no icon
    };
    // Numbers missing from this table are not checked. Some types share a picture, such as 13 and
    // 14, 12 and 24, or 25 and 34. 0 and 99 have no icon.
    const Case kCases[] = {
        {1, "crop"}, {2, "rotate_cw"}, {3, "rotate_ccw"}, {4, "resize"}, {5, nullptr},
        {6, "brightness_contrast"}, {7, "toning"}, {9, "noise_elimination"}, {10, nullptr},
        {12, "shadow_highlight"}, {13, "sharpness"}, {14, "sharpness"}, {15, "localcontrast"},
        {22, "rotate"}, {23, nullptr}, {24, "shadow_highlight"}, {25, "veiling_glare"}, {26, nullptr},
        {27, "white_balance"}, {28, nullptr}, {29, "color_tuning"}, {30, nullptr}, {31, nullptr},
        {32, nullptr}, {33, nullptr}, {34, "veiling_glare"}, {0, nullptr}, {99, nullptr},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.type);
        const QIcon icon = operationIcon16x16(e_type(c.type));
        if (!c.file) {
            EXPECT_TRUE(operationIconPath16x16(e_type(c.type)).isEmpty());
            EXPECT_TRUE(icon.isNull());
            continue;
        }
        EXPECT_EQ(operationIconPath16x16(e_type(c.type)),
                  QStringLiteral(":/icons/res/popup_menu/%1.png").arg(QLatin1String(c.file)));
        // A 16x16 pixmap can be made only if the resource exists; a null icon gives an empty one.
        EXPECT_EQ(icon.pixmap(16, 16).toImage().size(), QSize(16, 16)) << "the picture is in the resources";
    }
}

}  // namespace
