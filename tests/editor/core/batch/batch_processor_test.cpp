// The batch processor: output names, the files it writes, and what it
// records when a file fails or the user stops the batch.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "core/batch/batch_processor.h"
#include "core/facade/doraravovoz.h"
#include "core/document/historic_image.h"
#include "core/document/image_processor.h"
#include "core/recipes/recipe_operation.h"
#include "task/batch_processing_task.h"
#include "core/facade/progress_reporter.h"
#include "core/recipes/recipe.h"
#include "editor/support/saved_images.h"
#include "editor/support/unusable_folders.h"
#include "vivirovar/cmss/cms.h"
#include "vivirovar/iobase/input_driver.h"

namespace {

using Errors = QList<_batch_processor::errorBatchProcessor>;
using vov::configuration::_config_params;

QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class BatchProcessor : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        _doraravovoz::instance();  // the drivers the pictures are written with
        _progress_reporter::release();
        QDir().mkpath(in());
        recipe = dir.filePath("turn.recipe");
        vov::image::_recipe(QVector<QString>{"Rotate CW"}).writefile(recipe);
    }
    void TearDown() override { _progress_reporter::release(); }

    QString in() const { return dir.filePath("in"); }
    QString out() const { return dir.filePath("out"); }

    // A w x h picture saved under `in` in the named format.
    QString picture(const QString& name, int w, int h, const char* format = "tiff") {
        const QString path = QDir(in()).filePath(name);
        auto image = vov_test::ramp_internal(w, h);
        vov_test::save_image(*image, path.toStdString(), format);
        return path;
    }
    static _config_params saveAs(const char* format) {
        _config_params save;
        save.set_string("format", QString::fromLatin1(format).toStdWString());
        return save;
    }
    bool process(const QStringList& files, Errors& errors, const char* format = "tiff", bool numbered = false,
                 const QString& folder = QString()) {
        const std::unique_ptr<_batch_processor> processor(_batch_processor::create());
        _progress_reporter::get()->reset();
        _progress_reporter::get()->set_task_count(int(files.size()) * 3);
        return processor->processBatch(files, recipe, folder.isEmpty() ? out() : folder, numbered, saveAs(format),
                                       errors);
    }

    QTemporaryDir dir;
    QString recipe;
};

TEST_F(BatchProcessor, NamesTheOutputAfterTheSourceAndTheFormat) {
    QDir().mkpath(out());
    QFile(QDir(out()).filePath("photo.tiff")).open(QIODevice::WriteOnly);
    struct Case {
        const char* what;
        const char* source;
        const char* format;
        bool numbered;
        const char* existing;  // made in the output folder first
        const char* expected;
    };
    const Case cases[] = {
        {"an existing name is replaced without numbering", "photo.tif", "tiff", false, "", "photo.tiff"},
        {"numbering starts at 0", "photo.tif", "tiff", true, "", "photo - 0.tiff"},
        {"numbering skips a taken number", "photo.tif", "tiff", true, "photo - 0.tiff", "photo - 1.tiff"},
        {"the name ends at its first dot", "scan.v2.jpg", "jpeg", false, "", "scan.jpeg"},
        {"each format has its own extension", "/elsewhere/dusk.exr", "vav", false, "", "dusk.vav"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (*c.existing) QFile(QDir(out()).filePath(c.existing)).open(QIODevice::WriteOnly);
        EXPECT_EQ(_batch_processor::autonumering(c.source, c.format, out(), c.numbered),
                  QDir(out()).absoluteFilePath(c.expected));
    }
}

TEST_F(BatchProcessor, MakesAMissingOutputFolderWithItsParents) {
    const QString folder = dir.filePath("a/b/c");
    EXPECT_EQ(_batch_processor::autonumering("x.tif", "tiff", folder, false), folder + "/x.tiff");
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

TEST_F(BatchProcessor, NeverWritesOverOneOfItsOwnSources) {
    const QString first = picture("first.jpeg", 16, 8, "jpeg");
    const QString second = picture("second.jpeg", 16, 8, "jpeg");
    const QByteArray before = bytesOf(first);
    for (bool numbered : {false, true}) {
        SCOPED_TRACE(numbered ? "numbered" : "not numbered");
        Errors errors;
        EXPECT_TRUE(process({first, second}, errors, "jpeg", numbered, in()));
        EXPECT_TRUE(errors.isEmpty());
        EXPECT_EQ(bytesOf(first), before);
    }
    // Each run writes new files beside the sources.
    EXPECT_EQ(vov_test::image_size(QDir(in()).filePath("first - 0.jpeg")), QSize(8, 16));
    EXPECT_EQ(vov_test::image_size(QDir(in()).filePath("first - 1.jpeg")), QSize(8, 16));
    EXPECT_TRUE(QFileInfo::exists(QDir(in()).filePath("second - 1.jpeg")));
}

TEST_F(BatchProcessor, AnEmptyListDoesNothing) {
    Errors errors{{"kept", "from before"}};
    EXPECT_FALSE(process({}, errors));
    EXPECT_EQ(errors.size(), 1);
    EXPECT_FALSE(QFileInfo::exists(out()));
}

TEST_F(BatchProcessor, AppliesTheRecipeToEachFileAndWritesIt) {
    const QStringList files{picture("a.tif", 32, 24), picture("b.vav", 20, 10, "vav")};
    Errors errors;
    EXPECT_TRUE(process(files, errors));
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(vov_test::image_size(QDir(out()).filePath("a.tiff")), QSize(24, 32));
    EXPECT_EQ(vov_test::image_size(QDir(out()).filePath("b.tiff")), QSize(10, 20));
}

TEST_F(BatchProcessor, ASecondSourceOfTheSameNameIsNumberedNotWrittenOver) {
    const QStringList files{picture("x.tif", 32, 24), picture("x.vav", 20, 10, "vav")};
    Errors errors;
    EXPECT_TRUE(process(files, errors));
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(QDir(out()).entryList(QDir::Files), (QStringList{"x - 0.tiff", "x.tiff"}));
    EXPECT_EQ(vov_test::image_size(QDir(out()).filePath("x.tiff")), QSize(24, 32));
    EXPECT_EQ(vov_test::image_size(QDir(out()).filePath("x - 0.tiff")), QSize(10, 20));
}

// One processor is one batch run: a later job of the run numbers the names
// an earlier one wrote; the next run replaces them as any existing file.
TEST_F(BatchProcessor, ARunNeverWritesOverWhatItWrote) {
    const QStringList files{picture("a.tif", 32, 24), picture("b.tif", 16, 8)};
    const std::unique_ptr<_batch_processor> run(_batch_processor::create());
    Errors errors;
    for (int job = 0; job < 2; ++job) {
        _progress_reporter::get()->reset();
        EXPECT_TRUE(run->processBatch(files, recipe, out(), false, saveAs("tiff"), errors));
    }
    EXPECT_TRUE(errors.isEmpty());
    const QStringList written{"a - 0.tiff", "a.tiff", "b - 0.tiff", "b.tiff"};
    EXPECT_EQ(QDir(out()).entryList(QDir::Files), written);

    const QByteArray first = bytesOf(QDir(out()).filePath("a.tiff"));
    QFile::remove(QDir(out()).filePath("a.tiff"));
    EXPECT_TRUE(process(files, errors));
    EXPECT_EQ(QDir(out()).entryList(QDir::Files), written) << "the next run";
    EXPECT_EQ(bytesOf(QDir(out()).filePath("a.tiff")), first);
}

TEST_F(BatchProcessor, AnOutputFolderThatTakesNoFileGivesARecordPerFile) {
    const QStringList files{picture("a.tif", 8, 4), picture("b.tif", 8, 4)};
    for (const auto& c : vov_test::unusableFolders(dir)) {
        SCOPED_TRACE(c.what);
        Errors errors;
        EXPECT_FALSE(process(files, errors, "tiff", false, c.path)) << "no file begun";
        ASSERT_EQ(errors.size(), 2);
        const QString expected = QString(c.problem).arg(c.path);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(errors[i].file, files[i]);
            EXPECT_EQ(errors[i].message, expected);
        }
    }
}

TEST_F(BatchProcessor, AnUnreadableFileGivesOneRecordAndTheNextIsProcessed) {
    const QString broken = QDir(in()).filePath("broken.tif");
    {
        QFile file(broken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("II*\0 not a picture", 18);
    }
    // What the input driver says of it.
    QString message;
    try {
        _config_params input;
        input.set_string("file", broken.toStdWString());
        std::unique_ptr<vov::image::_internal_image>(_doraravovoz::instance()->getInputDriver()->create_image(
            vov::g_task_controller_dummy, vov::cmss::_cmss(true), input));
    } catch (const std::exception& e) {
        message = QString::fromUtf8(e.what());
    }
    ASSERT_FALSE(message.isEmpty());

    Errors errors;
    EXPECT_TRUE(process({broken, picture("fine.tif", 8, 4)}, errors));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0].file, broken);
    EXPECT_EQ(errors[0].message, message);
    EXPECT_EQ(QDir(out()).entryList(QDir::Files), QStringList{"fine.tiff"});
}

TEST_F(BatchProcessor, ASaveConfigurationWithoutFormatGivesOneRecordPerFile) {
    const QStringList files{picture("a.tif", 8, 4), picture("b.tif", 8, 4)};
    const std::unique_ptr<_batch_processor> processor(_batch_processor::create());
    Errors errors;
    processor->processBatch(files, recipe, out(), false, _config_params(), errors);
    ASSERT_EQ(errors.size(), 2);
    EXPECT_EQ(errors[0].file, files[0]);
    EXPECT_EQ(errors[1].file, files[1]);
    EXPECT_FALSE(errors[0].message.isEmpty());
    EXPECT_TRUE(QDir(out()).entryList(QDir::Files).isEmpty());
}

TEST_F(BatchProcessor, CancelDuringTheThirdFileKeepsTheFirstTwoAndTouchesNoMore) {
    QStringList files;
    for (int i = 0; i < 5; ++i) files << picture(QString("p%1.tif").arg(i), 64, 48);
    _progress_reporter* const reporter = _progress_reporter::get();
    // Five files of three shares each: the third file runs from 40 % to 60 %.
    QObject::connect(reporter, qOverload<int>(&_progress_reporter::report_progress), reporter,
                     [reporter](int percent) {
                         if (percent > 40) reporter->abort();
                     },
                     Qt::DirectConnection);
    Errors errors;
    const std::unique_ptr<_batch_processor> processor(_batch_processor::create());
    reporter->reset();
    reporter->set_task_count(15);
    EXPECT_TRUE(processor->processBatch(files, recipe, out(), false, saveAs("tiff"), errors));
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(QDir(out()).entryList(QDir::Files), (QStringList{"p0.tiff", "p1.tiff"}));
}

// The batch task's bar, sized from the steps that run, ends near 100 % and
// never past it.
TEST_F(BatchProcessor, TheBatchBarEndsAtItsEnd) {
    vov::image::_recipe(QVector<QString>{"Brightness(0.500EV)/Contrast(1.200)", "Resize(50, 50, %)",
                                         "Dynamic Range Mapping Fast"})
        .writefile(recipe);
    _batch_processor::batchItem item;
    item.outputFolder = out();
    item.recipePath = recipe;
    item.images = {picture("a.tif", 64, 48), picture("b.tif", 64, 48)};
    vov::configuration::_config_params save = saveAs("tiff");
    batchProcessingTask task;
    task.setParams(save, {item});
    // Percentages reported on the pool's threads count too: a queued
    // delivery would arrive after the checks.
    std::atomic<int> highest = 0;
    _progress_reporter* const reporter = _progress_reporter::get();
    QObject::connect(
        reporter, qOverload<int>(&_progress_reporter::report_progress), reporter,
        [&highest](int percent) {
            int seen = highest.load();
            while (percent > seen && !highest.compare_exchange_weak(seen, percent)) {
            }
        },
        Qt::DirectConnection);
    task.run();
    EXPECT_FALSE(task.hasError());
    const int top = highest.load();
    EXPECT_LE(top, 100);
    EXPECT_GE(top, 90);
}

// The same recipe applied in the editor (open, apply, save) and by the
// batch gives the same pixels, as ImageMagick's compare counts them.
TEST_F(BatchProcessor, WritesWhatTheEditorWritesForTheSameRecipe) {
    const QString compare = QStandardPaths::findExecutable("compare");
    ASSERT_FALSE(compare.isEmpty()) << "ImageMagick's compare is needed";
    vov::image::_recipe(QVector<QString>{"Brightness(0.500EV)/Contrast(1.200)", "Resize(50, 50, %)"})
        .writefile(recipe);
    const QString source = picture("scene.jpeg", 96, 64, "jpeg");
    Errors errors;
    ASSERT_TRUE(process({source}, errors));
    ASSERT_TRUE(errors.isEmpty());

    // The editor's way.
    const std::unique_ptr<_image_processor> editor(_image_processor::create());
    _progress_reporter::get()->reset();
    const std::unique_ptr<_historic_image> opened(editor->create_image(source, vov::ui::common_types::WB_DEFAULT, {}));
    ASSERT_NE(opened, nullptr);
    recipeOperation operation;
    const auto* internal = _historic_image::get_internal_image(opened.get());
    operation.setParams(nullptr, internal->get_width(), internal->get_height(), recipe);
    _historic_image* applied = nullptr;
    editor->process_operation(opened.get(), &applied, operation.get_operations());
    const std::unique_ptr<_historic_image> result(applied);
    ASSERT_NE(result, nullptr);
    const QString saved = dir.filePath("editor.tiff");
    _config_params save = saveAs("tiff");
    save.set_string("file", saved.toStdWString());
    editor->save_image(result.get(), save);

    QProcess run;
    run.start(compare, {"-metric", "AE", saved, QDir(out()).filePath("scene.tiff"), "null:"});
    ASSERT_TRUE(run.waitForFinished(60000));
    EXPECT_EQ(QString::fromLocal8Bit(run.readAllStandardError()).trimmed(), "0");
    EXPECT_EQ(vov_test::image_size(saved), QSize(48, 32));
}

}  // namespace
