// The Open File helper: the filters it shows, the filter it preselects from
// the last chosen format, and the white-balance question for raw files.

#include <gtest/gtest.h>

#include <vector>

#include "core/files/supported_file_formats.h"
#include "editor/support/every_input_format.h"
#include "ui/files/file_dialog_seam.h"
#include "ui/files/open_dialog_helper.h"
#include "ui/files/wb_type_chooser_seam.h"

namespace {

// Answers with the next scripted path and records what the dialog was given.
class scriptedFileDialog : public _file_dialog_seam {
public:
    // Fails the test if the helper takes the call without preselection; the empty return reads as
    // no file chosen.
    QString get_open_file_name(QWidget*, const QString&, const QString&, const QString&) const override {
        ADD_FAILURE() << "the preselecting call is expected";
        return {};
    }
    // Records every argument and returns the scripted answer; the method is const, hence the
    // mutable log.
    QString get_open_file_name_preselected(QWidget* parent, const QString& caption, const QString& dir,
                                           const QString& filter, const QString& preselected) const override {
        calls.push_back({parent, caption, dir, filter, preselected});
        return answer;
    }

    struct call {
        QWidget* parent;
        QString caption, dir, filter, preselected;
    };
    QString answer;
    mutable std::vector<call> calls;
};

class scriptedWbChooser : public _wb_type_chooser_seam {
public:
    // Records each path asked about; with accept false it reports a cancel and leaves wb
    // untouched.
    bool choose(const QString& path, int& wb) const override {
        asked.push_back(path);
        if (!accept) return false;
        wb = answer;
        return true;
    }
    bool accept = true;
    int answer = 0;
    mutable std::vector<QString> asked;
};

class OpenDialogHelper : public testing::Test {
protected:
    static void SetUpTestSuite() { editor_test::register_every_input_format(); }
    void SetUp() override {
        // Both seams are replaced for the whole test and uninstalled in TearDown, so later tests
        // get the real dialogs back.
        _file_dialog_seam::install(&dialog);
        _wb_type_chooser_seam::install(&chooser);
        // last_type is static and outlives each helper, so it is reset before and after each test.
        _open_dialog_helper::last_type = FT_NO_TYPE;
    }
    void TearDown() override {
        _file_dialog_seam::install(nullptr);
        _wb_type_chooser_seam::install(nullptr);
        _open_dialog_helper::last_type = FT_NO_TYPE;
    }

    // Runs open() on a fresh helper, as the main window does per action.
    bool open_with(const QString& answer, QString& path) {
        // An empty answer stands for cancelling the file dialog.
        dialog.answer = answer;
        _open_dialog_helper helper;
        helper.setOpenPath("/home/user/Pictures");
        return helper.open(path);
    }

    scriptedFileDialog dialog;
    scriptedWbChooser chooser;
};

TEST_F(OpenDialogHelper, ShowsTheOpenFiltersAndRemembersTheLastFormat) {
    QString path;
    // The upper-case ".JPG" still maps to FT_JPEG.
    EXPECT_TRUE(open_with("/photos/dusk.JPG", path));
    EXPECT_EQ(path, "/photos/dusk.JPG");
    EXPECT_EQ(_open_dialog_helper::last_type, FT_JPEG);

    EXPECT_TRUE(open_with("/photos/scene.hdr", path));
    EXPECT_EQ(_open_dialog_helper::last_type, FT_HDR);

    EXPECT_TRUE(open_with("/photos/odd.png", path));  // no format claims it
    EXPECT_EQ(_open_dialog_helper::last_type, FT_NONE);

    ASSERT_EQ(dialog.calls.size(), 3u);
    _supported_file_formats table(FA_OPEN, FT_NONE);
    for (const auto& call : dialog.calls) {
        EXPECT_EQ(call.parent, nullptr);
        EXPECT_EQ(call.caption, "Open File");
        EXPECT_EQ(call.dir, "/home/user/Pictures");
        EXPECT_EQ(call.filter, table.get_filter(true));
    }
    // First "All supported images", then the entry of the format last chosen.
    EXPECT_EQ(dialog.calls[0].preselected, "");
    EXPECT_EQ(dialog.calls[1].preselected, "JPEG images (*.jpg *.jpeg)");
    EXPECT_EQ(dialog.calls[2].preselected, "HDR/PIC images (*.pic *.hdr)");
    // None of the three files is raw, so the white-balance question never comes up.
    EXPECT_TRUE(chooser.asked.empty());
}

TEST_F(OpenDialogHelper, CancelKeepsTheLastFormat) {
    _open_dialog_helper::last_type = FT_TIFF;
    QString path = "old";
    // A cancel returns false and clears the path, even one that held "old".
    EXPECT_FALSE(open_with(QString(), path));
    EXPECT_TRUE(path.isEmpty());
    EXPECT_EQ(_open_dialog_helper::last_type, FT_TIFF);
    EXPECT_EQ(dialog.calls.back().preselected, "TIFF 8/16/32 bpc images (*.tif *.tiff)");
}

TEST_F(OpenDialogHelper, StoredTypeThatNamesNoFormatPreselectsNothing) {
    // None of these stored values names a format entry, negatives and large numbers included, so
    // each must preselect the empty filter.
    for (int stored : {4, 5, 11, -3, 1000}) {
        SCOPED_TRACE(stored);
        _open_dialog_helper::last_type = stored;
        QString path;
        open_with(QString(), path);
        EXPECT_EQ(dialog.calls.back().preselected, "");
    }
}

TEST_F(OpenDialogHelper, RawFileAsksForTheWhiteBalance) {
    _open_dialog_helper helper;
    // Before any raw file is opened, the helper's choice is 0.
    EXPECT_EQ(helper.get_wb_type(), 0);

    chooser.answer = 1;
    dialog.answer = "/raw/IMG_0001.CR2";
    QString path;
    EXPECT_TRUE(helper.open(path));
    EXPECT_EQ(helper.get_wb_type(), 1);
    EXPECT_EQ(_open_dialog_helper::last_type, FT_RAW);
    EXPECT_EQ(chooser.asked, std::vector<QString>{"/raw/IMG_0001.CR2"});

    // Cancelling the question: false, the file kept, the choice as it was.
    chooser.accept = false;
    chooser.answer = 2;
    dialog.answer = "/raw/IMG_0002.nef";
    // The file dialog succeeded and the question was refused: path and last_type follow the file,
    // while the earlier choice stays.
    EXPECT_FALSE(helper.open(path));
    EXPECT_EQ(path, "/raw/IMG_0002.nef");
    EXPECT_EQ(helper.get_wb_type(), 1);
    EXPECT_EQ(_open_dialog_helper::last_type, FT_RAW);
}

TEST_F(OpenDialogHelper, CaptionCanBeReplaced) {
    _open_dialog_helper helper;
    helper.setCaption("Open Source Image");
    QString path;
    dialog.answer = "/a.tif";
    EXPECT_TRUE(helper.open(path));
    EXPECT_EQ(dialog.calls.back().caption, "Open Source Image");
}

TEST_F(OpenDialogHelper, OpenMergeShowsNothing) {
    _open_dialog_helper helper;
    QStringList none;
    QStringList one{"/a.jpg"};
    // With no file open_merge returns false and with one true; the list is left as given and no
    // dialog is asked either way.
    EXPECT_FALSE(helper.open_merge(none, "/folder"));
    EXPECT_TRUE(helper.open_merge(one, "/folder"));
    EXPECT_EQ(one, QStringList{"/a.jpg"});
    EXPECT_TRUE(dialog.calls.empty());
}

}  // namespace
