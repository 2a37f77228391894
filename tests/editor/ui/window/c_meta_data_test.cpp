// The metadata panel: one row per block with tags, the tags' values as
// text, the operations history as entries with their operations, and the
// real window's dock showing what a save wrote.

#include "ui/window/c_meta_data.h"

#include <QHeaderView>
#include <QStandardItem>
#include <QTreeView>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/support/main_window_fixture.h"
#include "vivirovar/internal_image.h"
#include "vivirovar/meta/meta_adapter_float.h"
#include "vivirovar/meta/meta_adapter_history.h"
#include "vivirovar/meta/meta_adapter_int.h"
#include "vivirovar/meta/meta_adapter_rational.h"
#include "vivirovar/meta/meta_adapter_string.h"

namespace c_meta_data_test {

using vov::image::_meta_tag;

// Builds a tag by hand with a raw type string, a count of 1 and unchecked data, without the typed
// writers, so malformed or untyped tags can be made, such as a rational over 0 or an integer that
// is not a number.
_meta_tag raw(const std::string& type, const std::string& data) {
    _meta_tag tag;
    tag.type() = type;
    tag.size() = 1;
    tag.data() = data;
    return tag;
}

// Makes a history tag through the history writer from the given operation texts, with fixed
// software and version strings; `when` defaults to the timestamp used as the first entry's key.
_meta_tag history(std::vector<std::wstring> operations, std::wstring when = L"2026-01-02 03:04:05") {
    std::wstring software = L"REV Arozezor 2", version = L"2.15.29.4487";
    return vov::image::_meta_tag_write_history::create_tag(
        vov::image::_history_op(software, version, when, operations));
}

// The texts of the item's children in column 0.
QStringList children(const QStandardItem* item) {
    // Rows are read in model order, so comparisons against a QStringList also check the order; an
    // item with no rows gives an empty list.
    QStringList texts;
    for (int r = 0; r < item->rowCount(); ++r) texts << item->child(r, 0)->text();
    return texts;
}

QStandardItem* block(QStandardItemModel& model, const QString& name) {
    // findItems matches exact text in column 0 of top-level rows only, so tag names inside a block
    // are never found; nullptr on no match lets tests check for absence.
    const auto found = model.findItems(name);
    return found.isEmpty() ? nullptr : found.first();
}

// Integers show only their first value ({3, 8, 8} gives "3"); floats keep six significant digits
// and switch to exponent form at seven digits. Tags with no text form, including histories,
// binaries, objects, a zero denominator, broken data and characters outside Latin-1, read as
// empty.
TEST(MetaDataValue, EachTagKindReadsAsText) {
    struct Case { const char* what; _meta_tag tag; const char* text; };
    const Case kCases[] = {
        {"integers", vov::image::_meta_tag_write_int::create_tag(std::vector<int>{3, 8, 8}), "3"},
        {"a small float", vov::image::_meta_tag_write_float::create_tag(0.000123456789f), "0.000123457"},
        {"a float of seven digits", vov::image::_meta_tag_write_float::create_tag(1234567.f), "1.23457e+06"},
        {"a rational", vov::image::_meta_tag_write_rational::create_tag(vov::image::_rational(1, 200)), "1/200"},
        {"a rational over 0", raw(vov::image::G_MTT_RATIONAL, "1/0\t"), ""},
        {"Latin-1 text", vov::image::_meta_tag_write_string::create_tag(L"Zürich"), "Z\xfcrich"},
        {"text beyond Latin-1", vov::image::_meta_tag_write_string::create_tag(L"Ā"), ""},
        {"an object", raw(std::string(vov::image::G_MTT_OBJECT) + "::rgb24", "AAAA"), ""},
        {"binary", raw(vov::image::G_MTT_BINARY, "AAAA"), ""},
        {"a history", history({L"Tint(10%, 45°)"}), ""},
        {"a broken integer", raw(vov::image::G_MTT_INTEGER, "x\t"), ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(cMetaData::getValue(c.tag), QString::fromLatin1(c.text));
    }
}

// A recipe needs the name, in any case, then a blank; the parenthesised body is split on '/'. An
// empty middle part stays as an empty step, but a leading '/' returns true with no steps at all.
TEST(MetaDataRecipe, OnlyTheRecipeNameWithItsBlankSplitsIntoSteps) {
    struct Case { const char* text; bool recipe; std::vector<QString> steps; };
    const Case kCases[] = {
        {"Recipe (A(1.5)/B(2))", true, {"A(1.5)", "B(2)"}},
        {"recipe (A(1))", true, {"A(1)"}},
        {"Recipe(A(1.5)/B(2))", false, {"untouched"}},
        {"Recipe (A(1)//B(2))", true, {"A(1)", "", "B(2)"}},
        {"Recipe (/A(1))", true, {}},
        {"Recipe", false, {"untouched"}},
        {"Tint(10%, 45°)", false, {"untouched"}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        // Seeded with a sentinel, so a non-recipe call can be seen to leave the vector alone,
        // while a recipe call replaces it.
        std::vector<QString> steps{"untouched"};
        EXPECT_EQ(cMetaData::check_auto_adjustment(c.text, "Recipe", steps), c.recipe);
        EXPECT_EQ(steps, c.steps);
    }
}

// Each test gets a fresh panel and an empty 1x1 metadata holder to fill through
// get_format_blocks().
class MetaDataPanel : public vov_test::EditingTest {
protected:
    vov::image::_internal_image_meta meta{1, 1, -1.f};
    cMetaData panel;
};

TEST_F(MetaDataPanel, ShowsBlocksWithTagsAndTheHistoryWithItsOperations) {
    auto& blocks = meta.get_format_blocks();
    // operator[] creates empty blocks; blocks without tags get no row, so only two of the four
    // blocks appear.
    blocks["A empty"];
    blocks["B empty"];
    blocks["EXIF"].put_tag("BitsPerSample", vov::image::_meta_tag_write_int::create_tag(std::vector<int>{3, 8, 8}));
    blocks["EXIF"].put_tag("ExposureTime", vov::image::_meta_tag_write_rational::create_tag(vov::image::_rational(1, 200)));
    auto& ops = blocks["operations history"];
    ops.put_tag("2026-01-02 03:04:05", history({L"Recipe (A(1.5)/B(2))", L"Recipe(A(1.5)/B(2))", L"Brightness(0.5EV)"}));
    // Written elsewhere: no history record; the panel goes on without it.
    // (Without the blank the text is one operation, whose first group
    // "A(1.5" holds no number to rewrite.)
    ops.put_tag("2026-01-03 00:00:00", vov::image::_meta_tag_write_int::create_tag(7));
    ops.put_tag("2026-01-04 00:00:00", history({L"Contrast(1.2)"}, L"2026-01-04 00:00:00"));

    // Blocks appear in name order. In the history block, an entry whose tag is not a history
    // record is dropped. Recipe texts become a parent row with one child per step. Numbers with a
    // fraction are rewritten to three decimals (1.5 to 1.500), while integers such as B(2) stay as
    // they are.
    panel.loadMetadata(&meta);
    QStandardItemModel& model = *panel.model();
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.item(0)->text(), "EXIF");
    EXPECT_EQ(model.item(1)->text(), "operations history");
    EXPECT_EQ(children(model.item(0)), QStringList({"BitsPerSample", "ExposureTime"}));
    EXPECT_EQ(model.item(0)->child(0, 1)->text(), "3");
    EXPECT_EQ(model.item(0)->child(1, 1)->text(), "1/200");
    EXPECT_FALSE(model.item(0)->child(0, 0)->isEditable());

    const QStandardItem* history = model.item(1);
    ASSERT_EQ(children(history), QStringList({"2026-01-02 03:04:05", "2026-01-04 00:00:00"}));
    const QStandardItem* entry = history->child(0);
    EXPECT_TRUE(entry->toolTip().isEmpty());
    ASSERT_EQ(children(entry), QStringList({"Recipe", "Recipe(A(1.5)/B(2))", "Brightness(0.500EV)"}));
    EXPECT_EQ(children(entry->child(0)), QStringList({"A(1.500)", "B(2)"}));
    EXPECT_EQ(children(history->child(1)), QStringList({"Contrast(1.200)"}));
    // History rows have no value column: their texts span both.
    EXPECT_TRUE(panel.treeView()->isFirstColumnSpanned(0, model.indexFromItem(entry)));
    EXPECT_FALSE(panel.treeView()->isFirstColumnSpanned(0, model.indexFromItem(model.item(0))));
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "Tag Name");
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "Tag Value");

    // clear() empties rows and headers but keeps the same model attached to the view, so later
    // loads need no new setModel.
    panel.clear();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_FALSE(model.headerData(0, Qt::Horizontal).isValid());
    EXPECT_EQ(panel.treeView()->model(), &model);
}

TEST_F(MetaDataPanel, BothColumnsTakeHalfTheViewLessTwo) {
    meta.get_format_blocks()["EXIF"].put_tag("Model", vov::image::_meta_tag_write_string::create_tag(L"X"));
    // Both widths give 298: integer half of 600 or 601 is 300, less 2. Column 1 is read only after
    // stretching is turned off, since a stretched last section would fill the rest of the view.
    for (const int width : {600, 601}) {
        SCOPED_TRACE(width);
        panel.treeView()->resize(width, 300);
        panel.loadMetadata(&meta);
        EXPECT_EQ(panel.treeView()->columnWidth(0), 298);
        panel.treeView()->header()->setStretchLastSection(false);
        EXPECT_EQ(panel.treeView()->columnWidth(1), 298);
    }
    // Dragging the divider: the value column gives way, down to its minimum
    // of 100, and the name column then stops short of it.
    panel.treeView()->resize(600, 300);
    panel.loadMetadata(&meta);
    panel.treeView()->header()->setStretchLastSection(false);
    // Widening the name column by 50 (298 to 348) takes 50 from the value column plus 2 more,
    // giving 246. At 550 the value column stops at 100, and the name column is held to 600 - 100 -
    // 4 = 496.
    panel.treeView()->header()->resizeSection(0, 348);
    EXPECT_EQ(panel.treeView()->columnWidth(1), 298 - 50 - 2);
    panel.treeView()->header()->resizeSection(0, 550);
    EXPECT_EQ(panel.treeView()->columnWidth(1), 100);
    EXPECT_EQ(panel.treeView()->columnWidth(0), 600 - 100 - 4);
}

TEST_F(MetaDataPanel, LoadingAStateReplacesWhatIsShown) {
    meta.get_format_blocks()["EXIF"].put_tag("Model", vov::image::_meta_tag_write_string::create_tag(L"X"));
    panel.loadMetadata(&meta);
    auto image = vov_test::tagged_ramp(4, 3);
    const auto state = vov_test::state_of(*image);
    // load() rebuilds the model from an editing state; the blocks loaded before are gone, and the
    // ramp's LibRaw and Operations History blocks take their place.
    panel.load(*state);
    EXPECT_TRUE(block(*panel.model(), "LibRaw"));
    EXPECT_TRUE(block(*panel.model(), "Operations History"));
    EXPECT_FALSE(block(*panel.model(), "Model"));
}

class MetaDataWindow : public MainWindowTest {};

TEST_F(MetaDataWindow, TheDockShowsTheEntryOfAVavSavedAfterTwoEdits) {
    auto* panel = qobject_cast<cMetaData*>(window->metadataDock()->widget());
    ASSERT_NE(panel, nullptr);
    // A freshly opened JPEG carries no history block; only the save adds one.
    window->openImage(jpeg("base.jpg"), vov::ui::common_types::WB_DEFAULT);
    EXPECT_FALSE(block(*panel->model(), "Operations History"));
    applyOperation();
    applyOperation();
    // Sets the path the save dialog will answer with, so save() writes without a real dialog.
    files.answer = dir.filePath("base.vav");
    ASSERT_TRUE(window->save());

    const QStandardItem* history = block(*panel->model(), "Operations History");
    ASSERT_NE(history, nullptr);
    ASSERT_EQ(history->rowCount(), 1);
    // The two edits are listed as two operations of one entry, not as two entries.
    EXPECT_EQ(children(history->child(0)), QStringList({"Tint(20%, 30)", "Tint(20%, 30)"}));

    // Closing the image empties the dock's model.
    window->closeImage();
    EXPECT_EQ(panel->model()->rowCount(), 0);
}

}  // namespace c_meta_data_test
