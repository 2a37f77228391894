// The table of supported formats: which formats each action offers, which
// format owns an extension, and the file dialogs' filter texts, byte for byte.

#include <gtest/gtest.h>

#include <vector>

#include "core/files/supported_file_formats.h"
#include "editor/support/every_input_format.h"
#include "support/error_text.h"

namespace {

// The table lists the formats whose input driver is registered: all of them
// here.
class SupportedFileFormats : public testing::Test {
protected:
    // Runs once before the suite's tests, so every table below lists all seven formats.
    static void SetUpTestSuite() { editor_test::register_every_input_format(); }
};

// The 19 RAW patterns appear both in the all-images group and in the RAW entry; 19 is also the
// count used in the folder-scan test.
const char* const kRawPatterns =
    "*.3fr *.arw *.crw *.cr2 *.dcr *.dng *.kdc *.k25 *.mef *.mrw *.nef *.raw *.raf *.rw2 *.orf "
    "*.pef *.pnx *.sfr *.sr2";

// Collects the record names in the order the table keeps them.
std::vector<QString> names(_supported_file_formats& table) {
    std::vector<QString> out;
    for (const auto& record : table.get_file_types()) out.push_back(record.name);
    return out;
}

// Open lists all seven formats; save drops HDR/PIC and RAW; merge input keeps JPEG, RAW and TIFF;
// merge output keeps VAV, OpenEXR and TIFF. Before any filter is built, every record has index 0
// and listed true.
TEST_F(SupportedFileFormats, EachActionOffersItsFormatsInTableOrder) {
    struct Case {
        e_file_actions action;
        std::vector<QString> formats;
    };
    const Case cases[] = {
        {FA_ANY, {"VAV", "BMP", "OpenEXR", "JPEG", "HDR/PIC", "RAW", "TIFF 8/16/32 bpc"}},
        {FA_OPEN, {"VAV", "BMP", "OpenEXR", "JPEG", "HDR/PIC", "RAW", "TIFF 8/16/32 bpc"}},
        {FA_SAVE, {"VAV", "BMP", "OpenEXR", "JPEG", "TIFF 8/16/32 bpc"}},
        {FA_MERGE_INPUT, {"JPEG", "RAW", "TIFF 8/16/32 bpc"}},
        {FA_MERGE_OUTPUT, {"VAV", "OpenEXR", "TIFF 8/16/32 bpc"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        _supported_file_formats table(c.action, FT_NONE);
        EXPECT_EQ(names(table), c.formats);
        for (const auto& record : table.get_file_types()) {
            EXPECT_EQ(record.index, 0);
            EXPECT_TRUE(record.listed);
        }
    }
    // The second argument narrows the table to one format; HDR is not offered for saving, so that
    // table is empty.
    _supported_file_formats only_tiff(FA_OPEN, FT_TIFF);
    EXPECT_EQ(names(only_tiff), std::vector<QString>{"TIFF 8/16/32 bpc"});
    _supported_file_formats none(FA_SAVE, FT_HDR);
    EXPECT_TRUE(none.get_file_types().empty());
}

// Lookup ignores case ("JPG", "Tif", "NEF"), and several extensions share one canonical name: hdr
// gives "pic", nef and dng give "raw". "jp" is only a prefix of jpg and matches nothing.
TEST_F(SupportedFileFormats, ExtensionsFindTheirFormat) {
    struct Case {
        const char* ext;
        e_vov_file_type type;
        const char* canonical;  // null: no format owns it
    };
    const Case cases[] = {
        {"JPG", FT_JPEG, "jpeg"}, {"jpeg", FT_JPEG, "jpeg"}, {"Tif", FT_TIFF, "tiff"},
        {"hdr", FT_HDR, "pic"},   {"NEF", FT_RAW, "raw"},    {"dng", FT_RAW, "raw"},
        {"raw", FT_RAW, "raw"},   {"vav", FT_VAV, "vav"},    {"exr", FT_EXR, "exr"},
        {"bmp", FT_BMP, "bmp"},   {"png", FT_NONE, nullptr}, {"", FT_NONE, nullptr},
        {"jp", FT_NONE, nullptr},
    };
    _supported_file_formats table(FA_ANY, FT_NONE);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ext);
        EXPECT_EQ(table.get_type(c.ext), c.type);
        if (c.canonical) {
            EXPECT_EQ(table.get_ext(QString(c.ext)), c.canonical);
            QString format;
            table.find_format(c.ext, format);
            EXPECT_EQ(format, c.canonical);
            // Index 0 here because no filter has been built on this table yet.
            EXPECT_EQ(table.get_index(c.ext), 0);
        } else {
            // For an unknown extension, get_ext and find_format throw "Unsupported file type";
            // find_format leaves its output argument as it was, and get_index answers -1 instead
            // of throwing.
            EXPECT_EQ(vov_test::what_of([&] { table.get_ext(QString(c.ext)); }), "Unsupported file type");
            QString format = "kept";
            EXPECT_EQ(vov_test::what_of([&] { table.find_format(c.ext, format); }), "Unsupported file type");
            EXPECT_EQ(format, "kept");
            EXPECT_EQ(table.get_index(c.ext), -1);
        }
    }
}

// With true, the filter opens with an all-supported group holding every pattern and ends with "All
// files (*)"; entries are joined by ";;".
TEST_F(SupportedFileFormats, OpenFilterIsByteExact) {
    _supported_file_formats table(FA_OPEN, FT_NONE);
    const QString expected =
        QString("All supported images (*.vav *.bmp *.exr *.jpg *.jpeg *.pic *.hdr %1 *.tif *.tiff);;"
                "VAV images (*.vav);;BMP images (*.bmp);;OpenEXR images (*.exr);;"
                "JPEG images (*.jpg *.jpeg);;HDR/PIC images (*.pic *.hdr);;RAW images (%1);;"
                "TIFF 8/16/32 bpc images (*.tif *.tiff);;All files (*)")
            .arg(kRawPatterns);
    EXPECT_EQ(table.get_filter(true).toStdString(), expected.toStdString());

    // Building it numbers the formats by their position in it.
    EXPECT_EQ(table.get_index("jpg"), 4);
    // Counting the all-supported group as 0: VAV 1, BMP 2, OpenEXR 3, JPEG 4, HDR/PIC 5, RAW 6,
    // TIFF 7. Entry 8 is "All files", which has no extension, so get_ext(8) is empty.
    EXPECT_EQ(table.get_index("tiff"), 7);
    EXPECT_EQ(table.get_ext(6), "raw");
    EXPECT_EQ(table.get_ext(8), "");
}

// Without the all-files ending, each entry keeps a trailing ";;". Save and merge tables get no
// all-supported group even when asked for one, merge output's entries lack the word "images", and
// the FA_ANY table gives an empty filter.
TEST_F(SupportedFileFormats, FiltersOfOtherActions) {
    struct Case {
        e_file_actions table_action;
        bool with_all;
        QString expected;
    };
    const Case cases[] = {
        {FA_OPEN, false,
         QString("VAV images (*.vav);;BMP images (*.bmp);;OpenEXR images (*.exr);;"
                 "JPEG images (*.jpg *.jpeg);;HDR/PIC images (*.pic *.hdr);;RAW images (%1);;"
                 "TIFF 8/16/32 bpc images (*.tif *.tiff);;")
             .arg(kRawPatterns)},
        {FA_SAVE, true,
         "VAV images (*.vav);;BMP images (*.bmp);;OpenEXR images (*.exr);;"
         "JPEG images (*.jpg *.jpeg);;TIFF 8/16/32 bpc images (*.tif *.tiff);;"},
        {FA_MERGE_INPUT, true,
         QString("JPEG images (*.jpg *.jpeg);;RAW images (%1);;TIFF 8/16/32 bpc images (*.tif *.tiff);;")
             .arg(kRawPatterns)},
        {FA_MERGE_OUTPUT, true, "VAV  (*.vav);;OpenEXR  (*.exr);;TIFF 8/16/32 bpc  (*.tif *.tiff);;"},
        {FA_ANY, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table_action);
        _supported_file_formats table(c.table_action, FT_NONE);
        EXPECT_EQ(table.get_filter(c.with_all).toStdString(), c.expected.toStdString());
    }
}

// The single-format overload gives one entry with no trailing ";;".
TEST_F(SupportedFileFormats, OneFormatsFilter) {
    _supported_file_formats open(FA_OPEN, FT_NONE);
    EXPECT_EQ(open.get_filter(FT_JPEG), "JPEG images (*.jpg *.jpeg)");
    EXPECT_EQ(open.get_filter(FT_HDR), "HDR/PIC images (*.pic *.hdr)");
    // FT_NO_TYPE gives a null string, whereas a type missing from the table gives an empty but
    // non-null one.
    EXPECT_TRUE(open.get_filter(FT_NO_TYPE).isNull());

    _supported_file_formats save(FA_SAVE, FT_NONE);
    const QString missing = save.get_filter(FT_HDR);
    EXPECT_TRUE(missing.isEmpty());
    EXPECT_FALSE(missing.isNull());

    // The word is "images" whatever the table's action.
    _supported_file_formats merged(FA_MERGE_OUTPUT, FT_NONE);
    // Unlike this table's full filter, where merge-output entries have no "images".
    EXPECT_EQ(merged.get_filter(FT_VAV), "VAV images (*.vav)");
}

TEST_F(SupportedFileFormats, NamePatternsForFolderScans) {
    _supported_file_formats merge_input(FA_MERGE_INPUT, FT_NONE);
    const QString expected = QString("*.jpg *.jpeg %1 *.tif *.tiff").arg(kRawPatterns);
    // Patterns come in table order: JPEG's two, RAW's nineteen, TIFF's two.
    EXPECT_EQ(merge_input.get_filters().join(' '), expected);

    // The overload appends to what the vector already holds: 1 kept + 2 + 19 + 2 = 24.
    QVector<QString> out{"*.keep"};
    merge_input.get_filters(out);
    EXPECT_EQ(out.size(), 1 + 2 + 19 + 2);
    EXPECT_EQ(out.front(), "*.keep");
}

}  // namespace
