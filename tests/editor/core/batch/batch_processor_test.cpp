// The batch processor: output names, the files it writes, and what it
// records when a file fails, the user stops the batch, the drive fills or
// the output folder goes; that files processed side by side give the same
// files as one after another, and how many go side by side.

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "core/batch/batch_output_writer.h"
#include "core/batch/batch_parallelism.h"
#include "core/batch/batch_processor.h"
#include "core/facade/doraravovoz.h"
#include "core/document/freed_memory.h"
#include "core/document/historic_image.h"
#include "core/document/image_processor.h"
#include "core/recipes/recipe_operation.h"
#include "task/batch_processing_task.h"
#include "core/facade/progress_reporter.h"
#include "core/recipes/recipe.h"
#include "editor/support/saved_images.h"
#include "editor/support/small_drive.h"
#include "editor/support/unusable_folders.h"
#include "support/resource_use.h"
#include "vivirovar/cmss/cms.h"
#include "vivirovar/iobase/input_driver.h"
#include "vivirovar/iobase/write_failure.h"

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
        // Made ready before a run, as the batch dialog does.
        QDir().mkpath(out());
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
                 const QString& folder = QString(), int inFlight = 0) {
        const std::unique_ptr<_batch_processor> processor(_batch_processor::create());
        processor->setMaxFilesInFlight(inFlight);
        _progress_reporter::get()->reset();
        _progress_reporter::get()->set_task_count(int(files.size()) * 3);
        return processor->processBatch(files, recipe, folder.isEmpty() ? out() : folder, numbered, saveAs(format),
                                       errors);
    }

    QTemporaryDir dir;
    QString recipe;
};

TEST_F(BatchProcessor, NamesTheOutputAfterTheSourceAndTheFormat) {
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

// The folder is made ready before a run; naming never makes it (one that
// has gone would be made again where its drive was).
TEST_F(BatchProcessor, NamesInAMissingFolderWithoutMakingIt) {
    const QString folder = dir.filePath("a/b/c");
    EXPECT_EQ(_batch_processor::autonumering("x.tif", "tiff", folder, false), folder + "/x.tiff");
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("a")));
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
    EXPECT_TRUE(QDir(out()).isEmpty());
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
    const QString readOnly = vov_test::readOnlyFolder(dir);
    Errors errors;
    EXPECT_FALSE(process(files, errors, "tiff", false, readOnly)) << "no file begun";
    ASSERT_EQ(errors.size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(errors[i].file, files[i]);
        EXPECT_EQ(errors[i].message, QString("The output folder '%1' is not writable.").arg(readOnly));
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
    processor->setMaxFilesInFlight(1);  // one file after another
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

// ---- a full drive, a folder gone, files side by side ------------------------

// The output driver, except that the writing of one result (by its base
// name) is refused as the system refuses a write, with `systemError`;
// `before` acts before each result is written, `wrote` as its writing ends
// (however), `after` once a result has taken its name.
struct refusingWriter : _batch_output_writer {
    QString refused;
    int systemError = 0;
    std::function<void(const QString& target)> before;
    std::function<void(const QString& target)> wrote;
    std::function<void(const QString& target)> after;
    mutable std::atomic<int> saves{0};

    std::unique_ptr<vov::io::_tmpofile> write(const vov::cmss::_cmss& cms, vov::image::_internal_image& image,
                                              const _config_params& output,
                                              vov::_task_controller& ctl) const override {
        const QString target = QString::fromStdWString(output.get_string("file"));
        ++saves;
        struct ending {
            const std::function<void(const QString&)>& wrote;
            const QString& target;
            ~ending() {
                if (wrote) wrote(target);
            }
        } const end{wrote, target};
        if (before) before(target);
        if (QFileInfo(target).baseName() == refused)
            throw vov::io::_write_failure(
                "Can't save file '" + target.toStdString() + "': " + std::strerror(systemError), "", __FILE__,
                __LINE__, systemError);
        return _batch_output_writer::write(cms, image, output, ctl);
    }
    void place(vov::io::_tmpofile& result, const QString& target) const override {
        _batch_output_writer::place(result, target);
        if (after) after(target);
    }
};

const QString kNotProcessed = "Not processed: the batch stopped.";

class BatchProcessorStops : public BatchProcessor {
protected:
    void SetUp() override {
        BatchProcessor::SetUp();
        _batch_output_writer::install(&writer);
    }
    void TearDown() override {
        _batch_output_writer::install(nullptr);
        BatchProcessor::TearDown();
    }
    // Pictures a.tif, b.tif, ... of `count` files, w x h each.
    QStringList pictures(int count, int w = 16, int h = 8) {
        QStringList files;
        for (int i = 0; i < count; ++i) files << picture(QString(QChar('a' + i)) + ".tif", w, h);
        return files;
    }
    // The base names of the results in the output folder.
    QStringList results() const {
        QStringList names;
        for (const QString& name : QDir(out()).entryList(QDir::Files, QDir::Name)) names << QFileInfo(name).baseName();
        return names;
    }
    // Runs `jobs` on one processor (one batch run) into `folder` (the
    // output folder when empty), one file after another when `inFlight` is
    // 1.
    // A processor of at most `inFlight` files side by side within `budget`
    // bytes, the bar reset.
    static std::unique_ptr<_batch_processor> processorWithin(int inFlight, qint64 budget) {
        std::unique_ptr<_batch_processor> processor(_batch_processor::create());
        processor->setMaxFilesInFlight(inFlight);
        processor->setMemoryBudget(budget);
        _progress_reporter::get()->reset();
        return processor;
    }

    // `folder`, made anew and empty.
    static QString emptied(const QString& folder) {
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        return folder;
    }

    Errors run(const std::vector<QStringList>& jobs, int inFlight, int* written = nullptr,
               const QString& folder = QString()) {
        const std::unique_ptr<_batch_processor> processor(_batch_processor::create());
        processor->setMaxFilesInFlight(inFlight);
        _progress_reporter::get()->reset();
        _progress_reporter::get()->set_task_count(30);
        Errors errors;
        for (const QStringList& files : jobs)
            processor->processBatch(files, recipe, folder.isEmpty() ? out() : folder, false, saveAs("tiff"), errors);
        if (written) *written = processor->writtenCount();
        return errors;
    }

    refusingWriter writer;
};

// A write refused for want of space, or because the drive went read-only,
// would be refused for every further file: the run stops at once with one
// record that says why, and each file after it, in later jobs of the run
// too, is listed as not processed without being processed for nothing. A
// refusal of one file only is that file's record.
TEST_F(BatchProcessorStops, AWriteRefusedForTheWholeDriveStopsTheRun) {
    const QStringList files = pictures(5);
    struct Case {
        int error;
        const char* reason;  // empty: the file's own record, the run goes on
    };
    const Case cases[] = {
        {ENOSPC, "No space is left on the drive: the batch stopped. "},
        {EDQUOT, "The disk quota is used up: the batch stopped. "},
        {EROFS, "The drive has become read-only: the batch stopped. "},
        {EACCES, ""},
        {EPERM, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::strerror(c.error));
        emptied(out());
        writer.refused = "c";
        writer.systemError = c.error;
        writer.saves = 0;
        int written = 0;
        const Errors errors = run({files.mid(0, 4), files.mid(4)}, 1, &written);
        const QString library = QString("Can't save file '%1': %2")
                                    .arg(QDir(out()).absoluteFilePath("c.tiff"), std::strerror(c.error));
        if (*c.reason) {
            ASSERT_EQ(errors.size(), 3);
            EXPECT_EQ(errors[0].file, files[2]);
            EXPECT_EQ(errors[0].message, c.reason + library);
            EXPECT_EQ(errors[1].file, files[3]);
            EXPECT_EQ(errors[1].message, kNotProcessed);
            EXPECT_EQ(errors[2].file, files[4]);
            EXPECT_EQ(errors[2].message, kNotProcessed);
            EXPECT_EQ(results(), (QStringList{"a", "b"}));
            EXPECT_EQ(writer.saves.load(), 3);
            EXPECT_EQ(written, 2);
        } else {
            ASSERT_EQ(errors.size(), 1);
            EXPECT_EQ(errors[0].file, files[2]);
            EXPECT_EQ(errors[0].message, library);
            EXPECT_EQ(results(), (QStringList{"a", "b", "d", "e"}));
            EXPECT_EQ(written, 4);
        }
    }
}

// Files side by side stop where one after another stops: the file the
// drive refuses alone stops the run, no later result takes a name (those
// written meanwhile are removed), and the report is the same one record and
// the rest not processed.
TEST_F(BatchProcessorStops, AFullDriveStopsTheFilesInFlightToo) {
    const QStringList files = pictures(8);
    writer.refused = "c";
    writer.systemError = ENOSPC;
    // Later files finish before c, in any order.
    writer.before = [](const QString& target) {
        if (QFileInfo(target).baseName() <= "c") std::this_thread::sleep_for(std::chrono::milliseconds(40));
    };
    for (int repeat = 0; repeat < 3; ++repeat) {
        SCOPED_TRACE(repeat);
        emptied(out());
        int written = 0;
        const Errors errors = run({files}, 4, &written);
        EXPECT_EQ(results(), (QStringList{"a", "b"}));
        EXPECT_EQ(written, 2);
        ASSERT_EQ(errors.size(), files.size() - 2);
        EXPECT_EQ(errors[0].file, files[2]);
        EXPECT_TRUE(errors[0].message.startsWith("No space is left on the drive: the batch stopped. "));
        for (qsizetype i = 1; i < errors.size(); ++i) {
            EXPECT_EQ(errors[i].file, files[i + 2]);
            EXPECT_EQ(errors[i].message, kNotProcessed);
        }
    }
}

// Beside other files, a file may find no space that it would find alone
// (their results take space while they are written): it is processed
// again alone, and the rest of the run goes one file at a time, so the
// drive takes as many results as one after another would give it.
TEST_F(BatchProcessorStops, AFileRefusedSpaceBesideOthersIsTriedAgainAlone) {
    const QStringList files = pictures(8);
    std::mutex mutex;
    std::condition_variable changed;
    int active = 0, mostFromTheRetry = 0, triesOfC = 0;
    writer.before = [&](const QString& target) {
        std::unique_lock<std::mutex> hold(mutex);
        ++active;
        changed.notify_all();
        if (QFileInfo(target).baseName() == "c" && ++triesOfC == 1) {
            // Refused while another file is saved beside it.
            changed.wait_for(hold, std::chrono::seconds(5), [&] { return active > 1; });
            throw vov::io::_write_failure("Can't save file: No space left on device", "", __FILE__, __LINE__,
                                          ENOSPC);
        }
        if (triesOfC > 1) mostFromTheRetry = std::max(mostFromTheRetry, active);
    };
    writer.wrote = [&](const QString&) {
        const std::lock_guard<std::mutex> hold(mutex);
        --active;
    };
    int written = 0;
    const Errors errors = run({files}, 4, &written);
    for (const auto& e : errors) ADD_FAILURE() << e.file.toStdString() << ": " << e.message.toStdString();
    EXPECT_EQ(written, 8);
    EXPECT_EQ(results(), (QStringList{"a", "b", "c", "d", "e", "f", "g", "h"}));
    EXPECT_EQ(triesOfC, 2);
    EXPECT_EQ(mostFromTheRetry, 1) << "files side by side after the drive was found nearly full";
}

// A drive that goes read-only while the batch runs (a failing memory card)
// refuses every further file: the run stops with one record that says so.
TEST_F(BatchProcessorStops, ADriveThatWentReadOnlyStopsTheRun) {
    const vov_test::smallDrive card(dir.filePath("card"), "8m");
    if (!card.mounted) GTEST_SKIP() << vov_test::smallDrive::kWhyNot;
    const QString folder = QDir(card.at).filePath("results");
    ASSERT_TRUE(QDir().mkpath(folder));
    writer.after = [&card](const QString& target) {
        if (QFileInfo(target).baseName() == "b") {
            ASSERT_EQ(QProcess::execute("mount", {"-o", "remount,ro", card.at}), 0);
        }
    };
    const QStringList files = pictures(4);
    int written = 0;
    const Errors errors = run({files}, 1, &written, folder);
    ASSERT_EQ(errors.size(), 2);
    EXPECT_EQ(errors[0].file, files[2]);
    EXPECT_EQ(errors[0].message, QString("The drive has become read-only: the batch stopped. The output folder '%1' "
                                         "is not writable.")
                                     .arg(folder));
    EXPECT_EQ(errors[1].file, files[3]);
    EXPECT_EQ(errors[1].message, kNotProcessed);
    EXPECT_EQ(written, 2);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 2);
}

// A real drive that fills up. The run stops at the first result that finds
// no room, and leaves what one after another leaves, side by side too, run
// after run, and with the temporary folder on that drive (where the results
// in flight take room while they are written): the results before it,
// whole; one record with the system's reason, the rest not processed; no
// partial or temporary file left.
TEST_F(BatchProcessorStops, ADriveThatFillsUpStopsTheRun) {
    const QStringList files = pictures(6, 256, 192);
    // The size of one result, written where there is room.
    Errors none;
    ASSERT_TRUE(process({files[0]}, none));
    ASSERT_TRUE(none.isEmpty());
    const qint64 result = QFileInfo(QDir(out()).filePath("a.tiff")).size();
    ASSERT_GT(result, 0);

    struct Case {
        const char* what;
        int inFlight;
        int files;
        int halfResults;  // the room the drive has, in halves of a result
        bool temporaryOnDrive;
        QStringList expected;
    };
    const Case cases[] = {
        {"one after another", 1, 6, 5, false, {"a.tiff", "b.tiff"}},
        {"side by side", 4, 6, 5, false, {"a.tiff", "b.tiff"}},
        {"side by side again", 4, 6, 5, false, {"a.tiff", "b.tiff"}},
        {"side by side, temporary folder on the drive", 4, 6, 5, true, {"a.tiff", "b.tiff"}},
        {"only one of two fits", 2, 2, 3, false, {"a.tiff"}},
        {"only one of two fits, temporary folder on the drive", 2, 2, 3, true, {"a.tiff"}},
    };
    const QByteArray temporary = qgetenv("TMPDIR");
    int drives = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const vov_test::smallDrive card(dir.filePath(QString("card-%1").arg(drives++)), "4m");
        if (!card.mounted) GTEST_SKIP() << vov_test::smallDrive::kWhyNot;
        const QString folder = QDir(card.at).filePath("results");
        ASSERT_TRUE(QDir().mkpath(folder));
        // What else the drive holds, leaving the room the case gives.
        {
            QFile filler(QDir(card.at).filePath("filler"));
            ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
            const qint64 room = qint64(4) << 20;
            ASSERT_TRUE(filler.write(QByteArray(int(room - c.halfResults * result / 2 - 16384), 'x')) > 0);
        }
        if (c.temporaryOnDrive) qputenv("TMPDIR", card.at.toLocal8Bit());
        int written = 0;
        const Errors errors = run({files.mid(0, c.files)}, c.inFlight, &written, folder);
        if (c.temporaryOnDrive) qputenv("TMPDIR", temporary);

        const QStringList left = QDir(folder).entryList(QDir::Files, QDir::Name);
        EXPECT_EQ(left, c.expected);
        EXPECT_EQ(written, c.expected.size());
        for (const QString& name : left) {
            EXPECT_EQ(QFileInfo(QDir(folder).filePath(name)).size(), result) << name.toStdString();
            EXPECT_EQ(vov_test::image_size(QDir(folder).filePath(name)), QSize(192, 256)) << name.toStdString();
        }
        EXPECT_EQ(QDir(card.at).entryList(QDir::Files), QStringList{"filler"}) << "a temporary file left";
        ASSERT_EQ(errors.size(), c.files - c.expected.size());
        const QString stopped = errors[0].message;
        EXPECT_EQ(errors[0].file, files[c.expected.size()]);
        EXPECT_TRUE(stopped.startsWith("No space is left on the drive: the batch stopped. Can't save file '" +
                                       folder + "/"))
            << stopped.toStdString();
        EXPECT_TRUE(stopped.contains(": No space left on device")) << stopped.toStdString();
        for (qsizetype i = 1; i < errors.size(); ++i) EXPECT_EQ(errors[i].message, kNotProcessed);
    }
}

// The output folder removed while the batch runs (a drive unplugged): it is
// never made again where its drive was; the run stops with one record that
// says so, and the files after it are listed as not processed.
TEST_F(BatchProcessorStops, AnOutputFolderRemovedMidRunStopsTheRun) {
    const QStringList files = pictures(4);
    // The folder goes at once, as an unplugged drive's does, also while
    // other files are written into it.
    int unplugged = 0;
    const auto removeFolder = [this, &unplugged](const char* base) {
        return [this, base, &unplugged](const QString& target) {
            if (QFileInfo(target).baseName() == base) {
                ASSERT_TRUE(QDir().rename(out(), dir.filePath(QString("unplugged-%1").arg(unplugged++))));
            }
        };
    };
    struct Case {
        const char* what;
        std::function<void(const QString&)> before, after;
        int saves;
    };
    const Case cases[] = {
        {"between two files", nullptr, removeFolder("b"), 2},
        {"while a file is saved", removeFolder("c"), nullptr, 3},
    };
    const QString gone = QString("The output folder '%1' is gone (its drive disconnected, or the folder removed): "
                                 "the batch stopped.")
                             .arg(out());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QDir().mkpath(out());
        writer.before = c.before;
        writer.after = c.after;
        writer.saves = 0;
        int written = 0;
        const Errors errors = run({files.mid(0, 3), files.mid(3)}, 1, &written);
        EXPECT_FALSE(QFileInfo::exists(out())) << "made again";
        ASSERT_EQ(errors.size(), 2);
        EXPECT_EQ(errors[0].file, files[2]);
        EXPECT_EQ(errors[0].message, gone);
        EXPECT_EQ(errors[1].file, files[3]);
        EXPECT_EQ(errors[1].message, kNotProcessed);
        EXPECT_EQ(writer.saves.load(), c.saves);
        EXPECT_EQ(written, 2);
    }

    // Side by side, the same: the folder stays gone, one record says so.
    QDir().mkpath(out());
    writer.before = nullptr;
    writer.after = removeFolder("b");
    const Errors errors = run({pictures(8)}, 4);
    EXPECT_FALSE(QFileInfo::exists(out())) << "made again";
    EXPECT_EQ(std::count_if(errors.begin(), errors.end(), [&](const auto& e) { return e.message == gone; }), 1);
    for (const auto& e : errors)
        EXPECT_TRUE(e.message == gone || e.message == kNotProcessed) << e.message.toStdString();
}

// Files processed side by side give the files one after another gives: the
// same names, numbered in source order (also where an earlier file of the
// same name fails, or a source's own name is another's numbered one), the
// same bytes and the same records in the same order.
TEST_F(BatchProcessorStops, SideBySideWritesWhatOneAfterAnotherWrites) {
    const QString broken = QDir(in()).filePath("x.broken.tif");
    {
        QFile file(broken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("II*\0 not a picture", 18);
    }
    const QStringList files{picture("x.tif", 32, 24), broken,
                            picture("x.vav", 20, 10, "vav"), picture("x - 0.tif", 12, 8),
                            picture("y.tif", 24, 16), picture("x.jpeg", 16, 12, "jpeg"),
                            picture("x.v2.tif", 8, 8), picture("z.tif", 40, 30)};
    // Every save waits a little, so that the files in flight overlap.
    writer.before = [](const QString&) { std::this_thread::sleep_for(std::chrono::milliseconds(30)); };
    for (bool numbered : {false, true}) {
        SCOPED_TRACE(numbered ? "numbered" : "not numbered");
        std::map<int, Errors> errors;
        std::map<int, QString> folders;
        for (int inFlight : {1, 4}) {
            const QString folder = dir.filePath(QString("out-%1-%2").arg(numbered).arg(inFlight));
            QDir().mkpath(folder);
            // Files of other origins already there.
            for (const char* name : {"x.tiff", "y - 0.tiff"}) {
                QFile file(QDir(folder).filePath(name));
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                file.write("old");
            }
            const std::unique_ptr<_batch_processor> processor(_batch_processor::create());
            processor->setMaxFilesInFlight(inFlight);
            _progress_reporter::get()->reset();
            processor->processBatch(files, recipe, folder, numbered, saveAs("tiff"), errors[inFlight]);
            processor->processBatch(files.mid(4), recipe, folder, numbered, saveAs("tiff"), errors[inFlight]);
            folders[inFlight] = folder;
        }
        const QStringList names = QDir(folders[1]).entryList(QDir::Files, QDir::Name);
        ASSERT_EQ(QDir(folders[4]).entryList(QDir::Files, QDir::Name), names);
        EXPECT_GE(names.size(), 12);
        for (const QString& name : names)
            EXPECT_EQ(bytesOf(QDir(folders[4]).filePath(name)), bytesOf(QDir(folders[1]).filePath(name)))
                << name.toStdString();
        ASSERT_EQ(errors[4].size(), errors[1].size());
        ASSERT_EQ(errors[1].size(), 1);
        EXPECT_EQ(errors[1][0].file, broken);
        for (int i = 0; i < errors[1].size(); ++i) {
            EXPECT_EQ(errors[4][i].file, errors[1][i].file);
            EXPECT_EQ(errors[4][i].message, errors[1][i].message);
        }
    }
}

// Cancel with files in flight: each ends at its next report without a
// result or a record, and no further file is begun.
TEST_F(BatchProcessorStops, CancelEndsEveryFileInFlight) {
    const QStringList files = pictures(8);
    writer.before = [](const QString& target) {
        if (QFileInfo(target).baseName() == "c") _progress_reporter::get()->abort();
    };
    int written = 0;
    const Errors errors = run({files}, 4, &written);
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_FALSE(results().contains("c"));
    EXPECT_EQ(results().size(), written);
    EXPECT_LE(writer.saves.load(), 6) << "a file begun after the cancel";
}


// Results are written side by side, in whatever order they end, but take
// their names in source order: the folder's modification times follow the
// sources, as one after another gives them.
TEST_F(BatchProcessorStops, ResultsTakeTheirNamesInSourceOrder) {
    const QStringList files = pictures(6);
    std::mutex mutex;
    QStringList placed;
    // The earlier a file, the later its result is written.
    writer.before = [](const QString& target) {
        const int rank = 'f' - QFileInfo(target).baseName().at(0).toLatin1();
        std::this_thread::sleep_for(std::chrono::milliseconds(25 * rank));
    };
    writer.after = [&](const QString& target) {
        const std::lock_guard<std::mutex> hold(mutex);
        placed << QFileInfo(target).baseName();
    };
    int written = 0;
    const Errors errors = run({files}, 4, &written);
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(placed, (QStringList{"a", "b", "c", "d", "e", "f"}));
    QDateTime last;
    for (const QString& name : placed) {
        const QDateTime modified = QFileInfo(QDir(out()).filePath(name + ".tiff")).lastModified();
        EXPECT_GE(modified, last) << name.toStdString();
        last = modified;
    }
}

// Names are compared as the output drive compares them. On a drive that
// ignores case (a camera card's exFAT) "a.tiff" is the file "A.tiff": a
// result of that name is numbered rather than written over another result
// or over a source; on a drive that tells case apart both names stand.
TEST_F(BatchProcessorStops, NamesAreComparedAsTheDriveComparesThem) {
    const QString upper = QDir(in()).filePath("x/A.tif"), lower = QDir(in()).filePath("y/a.tif");
    QDir().mkpath(QFileInfo(upper).path());
    QDir().mkpath(QFileInfo(lower).path());
    QFile::rename(picture("up.tif", 16, 8), upper);
    QFile::rename(picture("low.tif", 24, 8), lower);
    const vov_test::caseIgnoringDrive card(dir.filePath("card"), "8M");
    if (!card.mounted) GTEST_SKIP() << vov_test::caseIgnoringDrive::kWhyNot;
    const vov_test::smallDrive stick(dir.filePath("stick"), "8m");
    if (!stick.mounted) GTEST_SKIP() << vov_test::smallDrive::kWhyNot;
    struct Case {
        const char* what;
        QString drive;
        QStringList expected;  // after a source "IMG.TIFF" in the folder
    };
    const Case cases[] = {
        {"a drive that ignores case", card.at, {"A.tiff", "IMG - 0.tiff", "IMG.TIFF", "a - 0.tiff"}},
        {"a drive that tells case apart", stick.at, {"A.tiff", "IMG.TIFF", "IMG.tiff", "a.tiff"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString folder = QDir(c.drive).filePath("out");
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString source = QDir(folder).filePath("IMG.TIFF");
        ASSERT_TRUE(QFile::copy(picture("img.tif", 8, 8), source));
        const QByteArray before = bytesOf(source);
        for (const int inFlight : {1, 4}) {
            SCOPED_TRACE(inFlight);
            for (const QString& name : QDir(folder).entryList(QDir::Files))
                if (name != "IMG.TIFF") QFile::remove(QDir(folder).filePath(name));
            const Errors errors = run({{upper, lower, source}}, inFlight, nullptr, folder);
            EXPECT_TRUE(errors.isEmpty());
            EXPECT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name), c.expected);
            EXPECT_EQ(bytesOf(source), before) << "a source written over";
            EXPECT_EQ(vov_test::image_size(QDir(folder).filePath("A.tiff")), QSize(8, 16));
        }
    }
}

// A file refused space beside others waits to be tried again alone. A
// cancel meanwhile leaves it without a record, as any cancelled file; a stop
// at an earlier file lists it as not processed. Neither leaves the raw
// refusal of its first try.
TEST_F(BatchProcessorStops, AFileWaitingToBeTriedAgainIsNotRecordedAsFailed) {
    const QStringList files = pictures(5);
    struct Case {
        const char* what;
        bool cancel;  // else b is refused as by a drive gone read-only
    };
    for (const Case c : {Case{"cancelled", true}, Case{"stopped at an earlier file", false}}) {
        SCOPED_TRACE(c.what);
        emptied(out());
        std::mutex mutex;
        std::condition_variable changed;
        bool aPlaced = false, cRefused = false;
        writer.after = [&](const QString& target) {
            const std::lock_guard<std::mutex> hold(mutex);
            aPlaced = aPlaced || QFileInfo(target).baseName() == "a";
            changed.notify_all();
        };
        writer.before = [&](const QString& target) {
            const QString base = QFileInfo(target).baseName();
            std::unique_lock<std::mutex> hold(mutex);
            if (base == "c" && !cRefused) {
                // Once a has its result, so that the run has one.
                changed.wait_for(hold, std::chrono::seconds(10), [&] { return aPlaced; });
                cRefused = true;
                changed.notify_all();
                throw vov::io::_write_failure("Can't save file: No space left on device", "", __FILE__, __LINE__,
                                              ENOSPC);
            }
            if (base != "b") return;
            // b goes on only once c was refused beside it.
            changed.wait_for(hold, std::chrono::seconds(10), [&] { return cRefused; });
            if (c.cancel) {
                _progress_reporter::get()->abort();
                return;
            }
            throw vov::io::_write_failure("Can't save file: Read-only file system", "", __FILE__, __LINE__, EROFS);
        };
        int written = 0;
        const Errors errors = run({files}, 4, &written);
        for (const auto& e : errors)
            EXPECT_FALSE(e.message.contains("No space left")) << e.file.toStdString() << ": " << e.message.toStdString();
        if (c.cancel) {
            EXPECT_TRUE(errors.isEmpty());
        } else {
            ASSERT_EQ(errors.size(), 4);
            EXPECT_EQ(errors[0].file, files[1]);
            EXPECT_TRUE(errors[0].message.startsWith("The drive has become read-only: the batch stopped."));
            for (int i = 1; i < 4; ++i) EXPECT_EQ(errors[i].message, kNotProcessed);
        }
        EXPECT_EQ(results(), QStringList{"a"});
        EXPECT_EQ(written, 1);
    }
}

// A file that finds no memory beside others is processed again alone, the
// files after it again after it; it gets a record only if it fails alone
// too, whatever overlapped with it.
TEST_F(BatchProcessorStops, AFileOutOfMemoryBesideOthersIsTriedAgainAlone) {
    const QStringList files = pictures(6);
    struct Case {
        const char* what;
        int refusals;  // of c's memory
        int inFlight;
        QStringList expected;
    };
    const Case cases[] = {
        {"fits alone", 1, 4, {"a", "b", "c", "d", "e", "f"}},
        {"fails alone too, side by side", 1000, 4, {"a", "b", "d", "e", "f"}},
        {"fails alone too, one after another", 1000, 1, {"a", "b", "d", "e", "f"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        emptied(out());
        std::atomic<int> refusals = c.refusals;
        writer.before = [&](const QString& target) {
            if (QFileInfo(target).baseName() == "c" && refusals-- > 0) throw std::bad_alloc();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        };
        int written = 0;
        const Errors errors = run({files}, c.inFlight, &written);
        EXPECT_EQ(results(), c.expected);
        EXPECT_EQ(written, c.expected.size());
        if (c.expected.contains("c")) {
            EXPECT_TRUE(errors.isEmpty());
        } else {
            ASSERT_EQ(errors.size(), 1);
            EXPECT_EQ(errors[0].file, files[2]);
            EXPECT_EQ(errors[0].message, "Out of memory");
        }
    }
}

// An image is begun only once what it needs fits beside the images in
// flight, its size read from its file before its pixels: small images go
// side by side, a large one that fills the budget goes alone, whatever
// came before it; the files are those one after another writes.
TEST_F(BatchProcessorStops, AnImageIsBegunOnlyWhenItsOwnSizeFits) {
    // TIFF sources written as TIFF with a quarter turn.
    const qint64 large = _batch_parallelism::bytesPerFile({384 * 256, 0, 1.0, false, true});
    const qint64 small = _batch_parallelism::bytesPerFile({48 * 32, 0, 1.0, false, true});
    QStringList smalls, larges;
    for (int i = 0; i < 6; ++i) {
        smalls << picture(QString("s%1.tif").arg(i), 48, 32);
        larges << picture(QString("l%1.tif").arg(i), 384, 256);
    }
    QStringList alternating;
    for (int i = 0; i < 6; ++i) alternating << smalls[i] << larges[i];
    struct Case {
        const char* what;
        QStringList files;
        bool smallsOverlap;
    };
    const Case cases[] = {
        {"small ones first", smalls + larges, true},
        {"large ones first", larges + smalls, true},
        {"alternating", alternating, false},
    };
    writer.before = [](const QString&) { std::this_thread::sleep_for(std::chrono::milliseconds(20)); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::map<int, QStringList> written;
        for (const int inFlight : {1, 4}) {
            const QString folder = emptied(dir.filePath(QString("sizes-%1").arg(inFlight)));
            // One large image fills the budget.
            const std::unique_ptr<_batch_processor> processor = processorWithin(inFlight, large);
            Errors errors;
            processor->processBatch(c.files, recipe, folder, false, saveAs("tiff"), errors);
            EXPECT_TRUE(errors.isEmpty());
            EXPECT_LE(processor->peakNeed(), large);
            if (inFlight > 1 && c.smallsOverlap) {
                EXPECT_GT(processor->peakFilesInFlight(), 1);
            }
            written[inFlight] = QDir(folder).entryList(QDir::Files, QDir::Name);
        }
        EXPECT_EQ(written[4], written[1]);
        EXPECT_EQ(written[1].size(), c.files.size());
    }
    EXPECT_LT(4 * small, large) << "the small images must fit several at a time";

    // Images that would go several at a time need more than the budget each
    // once the recipe enlarges them three times each way: one at a time.
    QStringList mediums;
    for (int i = 0; i < 4; ++i) mediums << picture(QString("m%1.tif").arg(i), 128, 96);
    vov::image::_recipe(QVector<QString>{"Resize(300, 300, %)"}).writefile(recipe);
    const std::unique_ptr<_batch_processor> processor = processorWithin(4, large);
    const QString folder = dir.filePath("enlarged");
    QDir().mkpath(folder);
    Errors errors;
    processor->processBatch(mediums, recipe, folder, false, saveAs("tiff"), errors);
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(processor->peakFilesInFlight(), 1);
    EXPECT_EQ(vov_test::image_size(QDir(folder).filePath("m0.tiff")), QSize(384, 288));
    EXPECT_LT(3 * _batch_parallelism::bytesPerFile({128 * 96, 0, 1.0, false, true}), large)
        << "without the recipe's resize they would fit several at a time";
}

// The memory a run takes at its peak: side by side no more than 1.3 times
// one after another when one large image alone fills the budget, the large
// ones after the small ones, before them or between them. What the images
// that ended left for reuse does not stay beside a large one.
TEST_F(BatchProcessorStops, SideBySidePeaksNearOneAfterAnother) {
    QStringList smalls, larges;
    for (int i = 0; i < 4; ++i) smalls << picture(QString("s%1.tif").arg(i), 900, 680);
    for (int i = 0; i < 2; ++i) larges << picture(QString("l%1.tif").arg(i), 2000, 1500);
    const qint64 budget = _batch_parallelism::bytesPerFile({2000 * 1500, 0, 1.0, false, true});
    struct Case {
        const char* what;
        QStringList files;
    };
    const Case cases[] = {
        {"small ones first", smalls + larges},
        {"large ones first", larges + smalls},
        {"alternating", QStringList{smalls[0], larges[0], smalls[1], smalls[2], larges[1], smalls[3]}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::map<int, double> peak;
        for (const int inFlight : {1, 4}) {
            const QString folder = emptied(dir.filePath(QString("peak-%1").arg(inFlight)));
            const std::unique_ptr<_batch_processor> processor = processorWithin(inFlight, budget);
            Errors errors;
            give_back_freed_memory();
            vov_test::settle_quarantine();
            peak[inFlight] = vov_test::measure([&] {
                                 processor->processBatch(c.files, recipe, folder, false, saveAs("tiff"), errors);
                             }).peak_mib;
            EXPECT_TRUE(errors.isEmpty());
        }
        EXPECT_LE(peak[4], 1.3 * peak[1]) << "side by side " << peak[4] << " MiB, one after another " << peak[1];
    }
}

// ---- how many files side by side ------------------------------------------

// An image begins when it fits beside the images in flight: bounded by the
// pool's threads and by the memory the images need together; one of
// unknown size, or larger than the budget, only alone.
TEST(BatchParallelism, AnImageBeginsWhenItFitsBesideThoseInFlight) {
    constexpr qint64 kMiB = qint64(1) << 20;
    constexpr qint64 k12Mpix = 4000 * 3000;
    const qint64 photo = _batch_parallelism::bytesPerFile({k12Mpix});
    const qint64 panorama = _batch_parallelism::bytesPerFile({5 * k12Mpix});
    struct Case {
        const char* what;
        qint64 need;
        std::vector<qint64> inFlight;
        int threads;
        qint64 budget;
        bool fits;
    };
    const Case cases[] = {
        {"the first image, whatever its size", panorama, {}, 6, 64 * kMiB, true},
        {"the first image of unknown size", 0, {}, 6, 64 * kMiB, true},
        {"beside one that leaves room", photo, {photo}, 6, 3 * photo, true},
        {"up to the budget", photo, {photo, photo}, 6, 3 * photo, true},
        {"not past the budget", photo, {photo, photo, photo}, 6, 3 * photo + photo / 2, false},
        {"no more than the threads", 1, {1, 1, 1, 1, 1}, 6, 2048 * kMiB, true},
        {"one per thread at most", 1, {1, 1, 1, 1, 1, 1}, 6, 2048 * kMiB, false},
        {"a panorama beside a photograph", panorama, {photo}, 6, 2048 * kMiB, false},
        {"a photograph beside a panorama that fills the budget", photo, {panorama}, 6, panorama, false},
        {"larger than the budget, beside a small one", 2048 * kMiB + 1, {1}, 6, 2048 * kMiB, false},
        {"beside one larger than the budget", 1, {2048 * kMiB + 1}, 6, 2048 * kMiB, false},
        {"of unknown size beside another", 0, {1}, 6, 2048 * kMiB, false},
        {"beside one of unknown size", 1, {0}, 6, 2048 * kMiB, false},
        {"no thread known: one at a time", 1, {1}, 0, 2048 * kMiB, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(_batch_parallelism::fits(c.need, c.inFlight, c.threads, c.budget), c.fits);
    }
}

// What an image needs covers what it was measured to take at its peak (per
// pixel, one 12-megapixel image at a time), without counting it more than
// half as much again; a camera raw file's decoder is the larger need only
// for a picture far smaller than its sensor, an enlarging step multiplies
// it, an unknown size is no figure, and sizes no file may state do not
// overflow.
TEST(BatchParallelism, WhatAnImageNeedsCoversWhatItWasMeasuredToTake) {
    constexpr qint64 k12Mpix = 4000 * 3000;
    struct Case {
        const char* what;
        bool freeRotation, deepSource, vavResult;
        double measured;  // bytes per pixel
    };
    const Case cases[] = {
        {"Fast, JPEG to JPEG", false, false, false, 23.5},
        {"High-Quality, JPEG to JPEG", false, false, false, 31.3},
        {"the heaviest steps but the free rotation, JPEG to JPEG", false, false, false, 32.6},
        {"the heaviest steps, JPEG to JPEG", true, false, false, 45.7},
        {"Fast, JPEG to Vav", false, false, true, 36.0},
        {"High-Quality, TIFF 16 bit to TIFF 16 bit", false, true, false, 36.7},
        {"the heaviest steps, TIFF 16 bit to TIFF 16 bit", true, true, false, 51.2},
        {"High-Quality, DNG to Vav", false, true, true, 44.1},
        {"the heaviest steps, DNG to Vav", true, true, true, 66.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        _batch_image_need image;
        image.pixels = k12Mpix;
        image.freeRotation = c.freeRotation;
        image.deepSource = c.deepSource;
        image.vavResult = c.vavResult;
        const double perPixel = double(_batch_parallelism::bytesPerFile(image)) / double(k12Mpix);
        EXPECT_GE(perPixel, c.measured);
        EXPECT_LE(perPixel, 1.5 * c.measured);
    }

    // The decoder's process (19.2 bytes per sensor pixel) has ended before
    // the editor's own peak; a sensor far larger than the picture it gives
    // (a shrunken development) needs its decoder's memory.
    EXPECT_GE(_batch_parallelism::kDecoderBytesPerPixel, 19.2);
    _batch_image_need raw;
    raw.pixels = raw.sensorPixels = k12Mpix;
    raw.deepSource = true;
    _batch_image_need developed = raw;
    developed.sensorPixels = 0;
    EXPECT_EQ(_batch_parallelism::bytesPerFile(raw), _batch_parallelism::bytesPerFile(developed));
    raw.pixels = k12Mpix / 4;
    EXPECT_EQ(_batch_parallelism::bytesPerFile(raw), k12Mpix * _batch_parallelism::kDecoderBytesPerPixel);

    _batch_image_need enlarged;
    enlarged.pixels = k12Mpix;
    enlarged.growth = 4;
    EXPECT_GE(double(_batch_parallelism::bytesPerFile(enlarged)) / double(k12Mpix), 63.6) << "Resize 200 %";

    EXPECT_EQ(_batch_parallelism::bytesPerFile(_batch_image_need{}), 0);
    _batch_image_need huge;
    huge.pixels = std::numeric_limits<qint64>::max() / 2;
    huge.sensorPixels = huge.pixels;
    EXPECT_EQ(_batch_parallelism::bytesPerFile(huge), std::numeric_limits<qint64>::max());
}

TEST(BatchParallelism, TheBudgetIsBoundedAndThePoolHasThreads) {
    const qint64 budget = _batch_parallelism::memoryBudget();
    EXPECT_GT(budget, 0);
    EXPECT_LE(budget, _batch_parallelism::kMaxBudget);
    EXPECT_GE(_batch_parallelism::poolThreads(), 1);
}

}  // namespace
