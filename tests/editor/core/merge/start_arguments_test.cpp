// Sorting the start-up arguments into merge sources and switches, with the
// hand-off file that another program leaves for the editor.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include "core/merge/start_arguments.h"

namespace {

// The image predicate classify is given: jpg or tif suffix in any case; everything else is not an
// image.
bool isImage(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == "jpg" || suffix == "tif";
}

// An ASSERT failure inside this void helper returns only from the helper, not from the calling
// test.
void writeHandOff(const QByteArray& text) {
    const QString path = _start_arguments::handOffFilePath();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(text), text.size());
}

}  // namespace

// A fixed file name under the user's generic data folder, the same on every run.
TEST(StartArguments, HandOffFileLivesInTheUsersDataFolder) {
    EXPECT_EQ(_start_arguments::handOffFilePath(),
              QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                  "/AbCd1234TempInfoFile1234AbCd.vav");
}

// classify skips entries before start; index 1 skips the program path, index 0 suits a list
// holding only files. Sources and switches each keep their order, and entries that are neither (a
// text file, "-v") are dropped.
TEST(StartArguments, SortsSourcesAndSwitchesFromTheStartIndex) {
    struct Case {
        const char* name;
        QStringList args;
        int start;
        QStringList sources, switches;
    };
    const Case kCases[] = {
        {"program path skipped", {"/usr/bin/editor", "/p/a.jpg", "/p/b.tif"}, 1, {"/p/a.jpg", "/p/b.tif"}, {}},
        {"switches keep their order",
         {"/usr/bin/editor", "/p/a.jpg", "/wb_as_shot", "/p/b.tif", "/align_source_off"},
         1,
         {"/p/a.jpg", "/p/b.tif"},
         {"/wb_as_shot", "/align_source_off"}},
        {"other entries ignored", {"x", "notes.txt", "-v", "/p/a.jpg"}, 1, {"/p/a.jpg"}, {}},
        {"desktop list from index 0", {"/p/a.jpg", "/p/снимок.tif"}, 0, {"/p/a.jpg", "/p/снимок.tif"}, {}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const auto sorted = _start_arguments::classify(c.args, c.start, isImage);
        EXPECT_EQ(sorted.sources, c.sources);
        EXPECT_EQ(sorted.switches, c.switches);
        EXPECT_FALSE(sorted.autorunMerge());
    }
}

// The hand-off file's lines become switches at the point where its path appears, ahead of the
// later "/align_source_on"; the file is deleted after reading, and "/autorun_merge" among them
// turns autorunMerge on.
TEST(StartArguments, HandOffFileGivesSwitchesAndIsDeleted) {
    writeHandOff("/autorun_merge\n/wb_manual\n");
    const QString handOff = _start_arguments::handOffFilePath();
    const auto sorted =
        _start_arguments::classify({"editor", "/p/a.jpg", handOff, "/p/b.jpg", "/align_source_on"}, 1, isImage);
    EXPECT_EQ(sorted.sources, (QStringList{"/p/a.jpg", "/p/b.jpg"}));
    EXPECT_EQ(sorted.switches, (QStringList{"/autorun_merge", "/wb_manual", "/align_source_on"}));
    EXPECT_TRUE(sorted.autorunMerge());
    EXPECT_FALSE(QFile::exists(handOff));
}

// "/AUTORUN_MERGE" is taken as given and does not turn autorunMerge on.
TEST(StartArguments, AutorunIsCaseSensitive) {
    writeHandOff("/AUTORUN_MERGE\n");
    const auto sorted = _start_arguments::classify(
        {"editor", "/p/a.jpg", "/p/b.jpg", _start_arguments::handOffFilePath()}, 1, isImage);
    EXPECT_FALSE(sorted.autorunMerge());
}

// With the file missing, its path adds no switches and is not a source.
TEST(StartArguments, MissingHandOffFileGivesNoSwitches) {
    const QString handOff = _start_arguments::handOffFilePath();
    QFile::remove(handOff);
    const auto sorted = _start_arguments::classify({"editor", "/p/a.jpg", handOff}, 1, isImage);
    EXPECT_EQ(sorted.sources, QStringList{"/p/a.jpg"});
    EXPECT_TRUE(sorted.switches.isEmpty()) << "the hand-off path itself is no switch";
}
