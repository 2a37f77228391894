// The batch worker tasks: the folder search, the output names of a batch
// merge, and the batch merge's progress shares and error records.

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "core/facade/doraravovoz.h"
#include "core/merge/merge_hdr_operation.h"
#include "core/facade/progress_reporter.h"
#include "editor/support/editing_fixture.h"
#include "editor/support/merge_brackets.h"
#include "editor/support/small_drive.h"
#include "support/temp_folder.h"
#include "task/batch_merge_task.h"
#include "task/find_images_task.h"
#include "vivirovar/internal_image.h"
#include "vivirovar/iobase/input_driver.h"
#include "vivirovar/utils/autobuf_pool.h"

namespace {

namespace fs = std::filesystem;

// Makes any missing parent folders and writes a one-byte file ("x"); later tests rely on that size
// to see an existing file left untouched.
void touch(const fs::path& path) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "x";
}

QString q(const fs::path& path) { return QString::fromStdString(path.string()); }

// Converts to std::string so `EXPECT_EQ` compares, and on failure prints, plain strings.
std::vector<std::string> strings(const QStringList& list) {
    std::vector<std::string> out;
    for (const QString& s : list) out.push_back(s.toStdString());
    return out;
}

class BatchTasks : public testing::Test {
protected:
    void SetUp() override { _progress_reporter::release(); }
    // Both singletons are released so no progress state or loaded drivers carry over into the next
    // test.
    void TearDown() override {
        _progress_reporter::release();
        _doraravovoz::release();
    }
    vov_test::TempFolder folder;
    fs::path root() const { return folder.path(); }
};

// The expected order sorts names by character code ("Zulu" before "alpha"), mixes files and
// folders, and enters a folder where its name sorts. Neither the file link nor the folder link is
// followed, so "link.jpg" and "hidden.jpg" are absent.
TEST_F(BatchTasks, FindsFilesDepthFirstInNameOrderWithoutLinks) {
    touch(root() / "beta.jpg");
    touch(root() / "notes.txt");
    touch(root() / "alpha" / "gamma.jpg");
    touch(root() / "Zulu.jpg");  // upper case sorts before lower case
    touch(root() / "deep.d" / "x" / "y" / "z.jpg");
    vov_test::TempFolder elsewhere;
    touch(fs::path(elsewhere.path()) / "hidden.jpg");
    fs::create_symlink(root() / "beta.jpg", root() / "link.jpg");
    fs::create_directory_symlink(elsewhere.path(), root() / "linked");

    findImagesTask task;
    QSignalSpy complete(_progress_reporter::get(), &_progress_reporter::task_complete);
    task.set_params(q(root()), {"*.jpg"});
    task.run();

    const QStringList expected = {q(root() / "Zulu.jpg"), q(root() / "alpha" / "gamma.jpg"),
                                  q(root() / "beta.jpg"), q(root() / "deep.d" / "x" / "y" / "z.jpg")};
    EXPECT_EQ(strings(task.getImages()), strings(expected));
    EXPECT_FALSE(task.hasError());
    EXPECT_TRUE(task.getError().isEmpty());
    // The search reports completion exactly once.
    EXPECT_EQ(complete.count(), 1);
}

TEST_F(BatchTasks, FindingNothingIsAFailure) {
    touch(root() / "notes.txt");
    struct Case { const char* what; QString folder; };
    // A folder with no match and a folder that does not exist both end with an empty list and an
    // error.
    const Case cases[] = {{"no match", q(root())}, {"missing folder", q(root() / "missing")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        findImagesTask task;
        task.set_params(c.folder, {"*.jpg"});
        task.run();
        EXPECT_TRUE(task.getImages().isEmpty());
        EXPECT_TRUE(task.hasError());
    }
}

TEST_F(BatchTasks, AnAbortedSearchStopsWithWhatItFound) {
    touch(root() / "a.jpg");
    touch(root() / "b" / "c.jpg");
    findImagesTask task;
    // With the reporter aborted before the search, `findImage` returns nothing even though two
    // matching files exist.
    _progress_reporter::get()->abort();
    EXPECT_TRUE(task.findImage(q(root()), {"*.jpg"}).isEmpty());
}

TEST_F(BatchTasks, OutputNamesNeverReplaceAFile) {
    struct Case { std::vector<const char*> existing; const char* name; const char* expected; };
    // Each case traced: a free name is kept; "out.vav" taken gives "out(1).vav", and then
    // "out(2).vav". The name is cut at its first dot, so "a.b.vav" gives "a(1).vav", and "a",
    // which has no dot, gives "a(1)." with a trailing dot. A taken "out(1).vav" does not matter
    // while "out.vav" is free.
    const Case cases[] = {
        {{}, "out.vav", "out.vav"},
        {{"out.vav"}, "out.vav", "out(1).vav"},
        {{"out.vav", "out(1).vav"}, "out.vav", "out(2).vav"},
        {{"a.b.vav"}, "a.b.vav", "a(1).vav"},
        {{"a"}, "a", "a(1)."},
        {{"out(1).vav"}, "out.vav", "out.vav"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        vov_test::TempFolder out;
        for (const char* name : c.existing) touch(fs::path(out.path()) / name);
        batchMergeTask task;
        EXPECT_EQ(task.getOutputFilePath(QString::fromStdString(out.path()), c.name),
                  q(fs::path(out.path()) / c.expected));
    }
}

// A batch merge request over groups of files in `folder`.
struct BatchRequest {
    mergeHDROperation op;
    // Each group is one nonexistent JPEG, so every group fails; the outputs are named scene0,
    // scene1 and so on. `_convert_params` is called after the fields are set, and tests below that
    // change a field call it again.
    explicit BatchRequest(const fs::path& folder, int groups, int mapping) {
        op.m_batch = true;
        op.m_dynamic_range = mapping;
        op.m_output_folder = q(folder);
        op.m_save_configuration.set_string("format", L"vav");
        for (int g = 0; g < groups; ++g) {
            op.m_groups.append({QFileInfo(q(folder / ("missing" + std::to_string(g) + ".jpg")))});
            op.m_output_names.append(QString("scene%1").arg(g));
        }
        op._convert_params();
    }
};

TEST_F(BatchTasks, BatchMergeSharesTheBarPerGroupAndRecordsEachFailure) {
    struct Case { int mapping; int count; };
    // Mapping 0 gives 3 groups × 2 = 6 shares, and mapping 2 gives 3 × 3 = 9.
    const Case cases[] = {{0, 6}, {2, 9}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mapping);
        BatchRequest request(root(), 3, c.mapping);
        batchMergeTask task;
        task.setParams(request.op);
        task.run();
        EXPECT_EQ(_progress_reporter::get()->get_count_tasks(), c.count);
        ASSERT_TRUE(task.hasError());
        const auto errors = task.getErrors();
        ASSERT_EQ(errors.size(), 3);
        for (int g = 0; g < 3; ++g) {
            // Each record names the output the group would have written (scene<g>.vav), not its
            // input file.
            EXPECT_EQ(errors[g].file, q(root() / ("scene" + std::to_string(g) + ".vav")));
            EXPECT_FALSE(errors[g].message.isEmpty());
        }
        EXPECT_TRUE(task.getError().isEmpty());
    }
}

TEST_F(BatchTasks, BatchMergeThatCannotStartRecordsOneError) {
    BatchRequest request(root(), 2, 0);
    // Appending a copy of the first step makes a list of two, which the task refuses with one
    // record quoting its check; nothing is written to the folder.
    auto steps = request.op.get_operation_list();
    steps.append(steps.front());
    request.op.set_operation_list(steps);

    batchMergeTask task;
    task.setParams(request.op);
    task.run();
    ASSERT_TRUE(task.hasError());
    ASSERT_EQ(task.getErrors().size(), 1);
    EXPECT_EQ(task.getErrors()[0].message, QString("Assertion 'op_list.size() == 1'"));
    EXPECT_TRUE(fs::is_empty(root()));
}

TEST_F(BatchTasks, BatchMergeRecordsKeepTheLibrarysUtf8Texts) {
    mergeHDROperation op;
    op.m_batch = true;
    op.m_output_folder = q(root());
    op.m_save_configuration.set_string("format", L"vav");
    // A file name outside ASCII; the record's message must contain it unchanged.
    op.m_groups = {{QFileInfo(q(root() / "\u00f1o\u00f1o.jpg"))}};
    op.m_output_names = {"scene"};
    op._convert_params();

    batchMergeTask task;
    task.setParams(op);
    task.run();
    ASSERT_EQ(task.getErrors().size(), 1);
    EXPECT_TRUE(task.getErrors()[0].message.contains(QString::fromUtf8("\u00f1o\u00f1o.jpg")))
        << task.getErrors()[0].message.toStdString();
}

QList<QFileInfo> write_bracket(const fs::path& folder) { return vov_test::write_jpeg_bracket(folder); }

// A batch merge of `groups` copies of the bracket into `out`, as vav.
mergeHDROperation bracket_request(const fs::path& out, const QList<QFileInfo>& bracket, int groups,
                                  int mapping, const wchar_t* format) {
    mergeHDROperation op;
    op.m_batch = true;
    op.m_dynamic_range = mapping;
    op.m_output_folder = q(out);
    op.m_save_configuration.set_string("format", format);
    for (int g = 0; g < groups; ++g) {
        op.m_groups.append(bracket);
        op.m_output_names.append("scene");
    }
    op._convert_params();
    return op;
}

TEST_F(BatchTasks, BatchMergeWritesOneFilePerGroupBesideExistingOnes) {
    _doraravovoz::instance();
    const QList<QFileInfo> bracket = write_bracket(root());
    struct Case { int mapping; const wchar_t* format; const char* written; };
    const Case cases[] = {{0, L"vav", "scene(1).vav"}, {1, L"tiff", "scene(1).tiff"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        vov_test::TempFolder out;
        // One-byte files already hold the plain names, so each case must write under "(1)" with
        // the extension of its format: vav for mapping 0, tiff for mapping 1.
        touch(fs::path(out.path()) / "scene.vav");
        touch(fs::path(out.path()) / "scene.tiff");
        const mergeHDROperation op = bracket_request(out.path(), bracket, 1, c.mapping, c.format);

        batchMergeTask task;
        task.setParams(op);
        task.run();
        for (const auto& e : task.getErrors())
            ADD_FAILURE() << e.file.toStdString() << ": " << e.message.toStdString();
        EXPECT_EQ(task.writtenCount(), 1);

        // The files that were there are untouched.
        EXPECT_EQ(fs::file_size(fs::path(out.path()) / "scene.vav"), 1u);
        EXPECT_EQ(fs::file_size(fs::path(out.path()) / "scene.tiff"), 1u);
        // The written file is read back through the input driver to check that it is a whole
        // picture of the expected size.
        vov::configuration::_config_params params;
        params.set_string("file", (fs::path(out.path()) / c.written).wstring());
        std::unique_ptr<vov::image::_internal_image> merged;
        ASSERT_NO_THROW(merged.reset(vov::io::_input_driver().create_image(
            vov::g_task_controller_dummy, vov::cmss::_cmss(true), params)));
        EXPECT_EQ(merged->get_width(), 48);
        EXPECT_EQ(merged->get_height(), 32);
    }
}

// Once a batch merge has ended, the idle editor keeps none of the planes of
// its frames and scenes.
TEST_F(BatchTasks, BatchMergeGivesBackTheMemoryOfItsScenesWhenItEnds) {
    _doraravovoz::instance();
    const QList<QFileInfo> bracket = write_bracket(root());
    vov_test::TempFolder out;
    vov::utils::_block_pool& pool = vov::utils::_block_pool::instance();
    ASSERT_GT(pool.limit(), 0u) << "the pool keeps blocks for reuse";
    // The request's parameters point into it: it outlives the run.
    const mergeHDROperation op = bracket_request(out.path(), bracket, 2, 1, L"tiff");
    batchMergeTask task;
    task.setParams(op);
    task.run();
    EXPECT_FALSE(task.hasError());
    EXPECT_EQ(task.writtenCount(), 2);
    EXPECT_EQ(pool.kept_bytes(), 0u);
}

TEST_F(BatchTasks, BatchMergeMakesAMissingOutputFolder) {
    _doraravovoz::instance();
    const QList<QFileInfo> bracket = write_bracket(root());
    vov_test::TempFolder out;
    // Two levels of missing folders, one name containing a space; the run must create both.
    const fs::path folder = fs::path(out.path()) / "REV Arozezor" / "merged";
    const mergeHDROperation op = bracket_request(folder, bracket, 1, 0, L"vav");
    batchMergeTask task;
    task.setParams(op);
    task.run();
    EXPECT_FALSE(task.hasError());
    EXPECT_TRUE(fs::exists(folder / "scene.vav"));
}

// A relative output folder would land below wherever the program started:
// the run stops with one record before any scene is merged.
TEST_F(BatchTasks, BatchMergeIntoARelativeFolderRecordsOneErrorAndWritesNothing) {
    _doraravovoz::instance();
    const QList<QFileInfo> bracket = write_bracket(root());
    const QString relative = "batch-merge-relative";
    mergeHDROperation op = bracket_request(root(), bracket, 2, 0, L"vav");
    // The folder is made relative after the request is built, and the params are converted again
    // so the task sees the change.
    op.m_output_folder = relative;
    op._convert_params();
    batchMergeTask task;
    task.setParams(op);
    task.run();
    ASSERT_EQ(task.getErrors().size(), 1);
    EXPECT_EQ(task.getErrors()[0].file, relative);
    EXPECT_TRUE(task.getErrors()[0].message.contains("is not a full path"))
        << task.getErrors()[0].message.toStdString();
    // Nothing is created under the process's current folder.
    EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath(relative)));
}

// Camera raw brackets merge from their raw data: only that path knows the
// as-shot white, so "as shot" and "default" give different files.
TEST_F(BatchTasks, ADngBracketMergesFromItsRawData) {
    _doraravovoz::instance();
    const QList<QFileInfo> bracket = vov_test::write_dng_bracket(root());
    std::unique_ptr<vov::image::_internal_image> merged[2];
    for (int wb = 0; wb < 2; ++wb) {
        SCOPED_TRACE(wb);
        vov_test::TempFolder out;
        mergeHDROperation op = bracket_request(out.path(), bracket, 1, 0, L"vav");
        // wb 0 and then wb 1, each merged into its own folder and read back.
        op.m_wb_type = wb;
        op._convert_params();
        batchMergeTask task;
        task.setParams(op);
        task.run();
        for (const auto& e : task.getErrors())
            ADD_FAILURE() << e.file.toStdString() << ": " << e.message.toStdString();

        vov::configuration::_config_params params;
        params.set_string("file", (fs::path(out.path()) / "scene.vav").wstring());
        ASSERT_NO_THROW(merged[wb].reset(vov::io::_input_driver().create_image(
            vov::g_task_controller_dummy, vov::cmss::_cmss(true), params)));
        EXPECT_EQ(merged[wb]->get_width(), 64);
        EXPECT_EQ(merged[wb]->get_height(), 48);
    }
    // 64 × 48 floats, 12288 bytes when a float has 4 bytes, compared over the first plane of each
    // result.
    const size_t bytes = size_t(64) * 48 * sizeof(float);
    EXPECT_NE(std::memcmp(merged[0]->channele().data(), merged[1]->channele().data(), bytes), 0);
}

// A cancel is no failure: the group being merged ends without a record and
// no further group is begun; the report tells what was written.
TEST_F(BatchTasks, ACancelledBatchMergeRecordsNothingAndWritesNothing) {
    _doraravovoz::instance();
    const QList<QFileInfo> bracket = write_bracket(root());
    const fs::path out = root() / "out";
    fs::create_directories(out);
    const mergeHDROperation op = bracket_request(out, bracket, 3, 0, L"vav");

    // The user cancels as soon as the first percentage shows.
    const auto cancel = vov_test::cancel_at_first_percentage();
    _progress_reporter* reporter = _progress_reporter::get();
    batchMergeTask task;
    task.setParams(op);
    task.run();
    QObject::disconnect(cancel);

    EXPECT_TRUE(reporter->is_aborted());
    EXPECT_TRUE(task.getErrors().isEmpty());
    EXPECT_TRUE(task.getError().isEmpty());
    EXPECT_TRUE(fs::is_empty(out));
    EXPECT_EQ(task.writtenCount(), 0);
    // All three groups count as planned even though none was written.
    EXPECT_EQ(task.plannedCount(), 3);
}

// A drive that fills up, or an output folder that goes while the run goes
// on (a drive unplugged): the run stops at that scene with one record that
// says why, merges no further scene and lists the rest as not processed;
// the folder is never made again.
TEST_F(BatchTasks, ABatchMergeStopsOnAFullDriveOrAFolderGone) {
    _doraravovoz::instance();
    const QList<QFileInfo> bracket = write_bracket(root());
    // Scenes "first", "second" and "third" into `out`.
    const auto request = [&](const fs::path& out) {
        mergeHDROperation op = bracket_request(out, bracket, 3, 0, L"vav");
        op.m_output_names = {"first", "second", "third"};
        op._convert_params();
        return op;
    };
    const std::string notProcessed = "Not processed: the batch stopped.";

    {
        SCOPED_TRACE("the folder gone while the second scene is merged");
        const fs::path out = root() / "card";
        fs::create_directories(out);
        const mergeHDROperation op = request(out);
        // Each scene is a third of the bar.
        const auto unplug = QObject::connect(_progress_reporter::get(),
                                             qOverload<int>(&_progress_reporter::report_progress), [&](int percent) {
                                                 // Since each scene is a third of the bar, 40% falls
                                                 // inside the second scene. The `exists` check makes
                                                 // the rename happen only once, and the first scene's
                                                 // file moves along with the folder.
                                                 if (percent >= 40 && fs::exists(out))
                                                     fs::rename(out, root() / "unplugged");
                                             });
        batchMergeTask task;
        task.setParams(op);
        task.run();
        QObject::disconnect(unplug);
        // The task must not recreate the vanished folder when it tries to save the second scene.
        EXPECT_FALSE(fs::exists(out)) << "made again";
        EXPECT_TRUE(fs::exists(root() / "unplugged" / "first.vav"));
        EXPECT_EQ(task.writtenCount(), 1);
        const auto errors = task.getErrors();
        ASSERT_EQ(errors.size(), 2);
        EXPECT_EQ(errors[0].file, q(out / "second.vav"));
        EXPECT_EQ(errors[0].message.toStdString(), "The output folder '" + out.string() +
                                                       "' is gone (its drive disconnected, or the folder removed): "
                                                       "the batch stopped.");
        EXPECT_EQ(errors[1].file, q(out / "third.vav"));
        EXPECT_EQ(errors[1].message.toStdString(), notProcessed);
    }
    {
        SCOPED_TRACE("a full drive");
        // A 1 MB drive mounted at "full"; where it cannot be mounted, this case is skipped.
        const vov_test::smallDrive card(q(root() / "full"), "1m");
        if (!card.mounted) GTEST_SKIP() << vov_test::smallDrive::kWhyNot;
        const fs::path out = root() / "full" / "merged";
        fs::create_directories(out);
        ASSERT_TRUE(card.fill());
        _progress_reporter::get()->reset();
        int scenesBegun = 0;
        const auto count = QObject::connect(_progress_reporter::get(),
                                            qOverload<int>(&_progress_reporter::report_progress),
                                            [&](int percent) { scenesBegun = std::max(scenesBegun, 1 + percent / 34); });
        const mergeHDROperation op = request(out);
        batchMergeTask task;
        task.setParams(op);
        task.run();
        QObject::disconnect(count);
        EXPECT_EQ(task.writtenCount(), 0);
        EXPECT_TRUE(fs::is_empty(out));
        EXPECT_EQ(scenesBegun, 1) << "scenes merged for nothing";
        const auto errors = task.getErrors();
        ASSERT_EQ(errors.size(), 3);
        EXPECT_EQ(errors[0].file, q(out / "first.vav"));
        // The record joins the stop reason with the save error text for the path it could not
        // write.
        EXPECT_EQ(errors[0].message.toStdString(), "No space is left on the drive: the batch stopped. Can't save file '" +
                                                       (out / "first.vav").string() + "': No space left on device");
        for (int i = 1; i < 3; ++i) EXPECT_EQ(errors[i].message.toStdString(), notProcessed);
    }
}

}  // namespace
