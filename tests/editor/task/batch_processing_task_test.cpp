// Batch processing: the progress shares sized from the recipes, the jobs run
// in order, and the records of failed recipes, jobs and images.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/batch/batch_output_writer.h"
#include "editor/support/cancelling_writer.h"
#include "core/batch/batch_recipe_service.h"
#include "core/facade/doraravovoz.h"
#include "core/recipes/recipe.h"
#include "editor/support/saved_images.h"
#include "core/facade/progress_reporter.h"
#include "task/batch_processing_task.h"
#include "vivirovar/utils/autobuf_pool.h"

namespace {

using Errors = QList<_batch_processor::errorBatchProcessor>;

// Recipes by path with their step counts; "unreadable" recipes throw, and
// "failing" jobs throw from the processor after recording their images.
class fakeRecipes : public _batch_recipe_service {
public:
    // Step count per recipe path; `count_steps` reads it with `at()`, so a path missing from the
    // map throws `std::out_of_range` rather than giving zero.
    std::map<QString, int> steps;
    // `count_steps` throws "Unsupported recipe version" for the one path equal to this.
    QString unreadable;
    // `process` throws "Unsupported file type" for this recipe before it looks at any image, so
    // such a job records no per-image entries.
    QString failing;
    // Mutable because `process` is const; it holds the recipes in the order the task handed them
    // over.
    mutable std::vector<QString> processed;
    // The reporter's task count as seen inside the last `process` call, which is the size the bar
    // was given before the jobs ran.
    mutable int count_at_process = 0;

    int count_steps(const QString& path) const override {
        if (path == unreadable) throw std::runtime_error("Unsupported recipe version");
        return steps.at(path);
    }
    // Besides recording the call, this checks that the save settings and output folder reach each
    // job unchanged from `setParams` and `job()`.
    void process(_batch_processor&, const QStringList& images, const QString& recipe, const QString& folder, bool,
                 const vov::configuration::_config_params& save, Errors& errors) const override {
        processed.push_back(recipe);
        count_at_process = _progress_reporter::get()->get_count_tasks();
        EXPECT_EQ(save.get_string("format"), L"tiff");
        EXPECT_EQ(folder, QString("/out"));
        if (recipe == failing) throw std::runtime_error("Unsupported file type");
        // Images ending in ".bad" are recorded in `errors` without throwing, so the task is
        // expected to go on with the next job.
        for (const QString& image : images)
            if (image.endsWith(".bad")) errors.append({image, "Input file can't be opened"});
    }
};

// Builds a job whose images are numbered from zero; for example, job("x", 2) lists "/in/0.tif" and
// "/in/1.tif", all with the output folder "/out".
_batch_processor::batchItem job(const char* recipe, int images, const char* suffix = ".tif") {
    _batch_processor::batchItem item;
    item.outputFolder = "/out";
    item.recipePath = recipe;
    for (int i = 0; i < images; ++i) item.images.append(QString("/in/%1%2").arg(i).arg(suffix));
    return item;
}

class BatchProcessingTask : public testing::Test {
protected:
    // The reporter is released first so each test starts with a fresh bar, and the fake service is
    // installed so the task asks it for step counts and processing.
    void SetUp() override {
        _progress_reporter::release();
        recipes.steps = {{"three.recipe", 3}, {"five.recipe", 5}};
        save.set_string("format", L"tiff");
        _batch_recipe_service::install(&recipes);
    }
    // The fake is uninstalled before it is destroyed with the fixture, and the reporter is
    // released again so no count leaks into the next test.
    void TearDown() override {
        _batch_recipe_service::install(nullptr);
        _progress_reporter::release();
    }

    // Per-job and per-image failures go only into `getErrors()`; `getError()` must stay empty, and
    // `hasError()` must agree with whether any record exists.
    Errors run(const QList<_batch_processor::batchItem>& items) {
        batchProcessingTask task;
        task.setParams(save, items);
        task.run();
        EXPECT_EQ(task.hasError(), !task.getErrors().isEmpty());
        EXPECT_TRUE(task.getError().isEmpty());
        return task.getErrors();
    }

    fakeRecipes recipes;
    vov::configuration::_config_params save;
};

TEST_F(BatchProcessingTask, SharesTheBarPerImageStepAndRunsEveryJobInOrder) {
    struct Case { const char* what; QList<_batch_processor::batchItem> items; int count; };
    // The expected counts fit the recipe's steps plus two per image: (3+2)×4 + (5+2)×2 = 20 + 14 =
    // 34. With no images at all the count is 1, not 0.
    const Case cases[] = {
        {"3 steps x 4 images, 5 steps x 2 images", {job("three.recipe", 4), job("five.recipe", 2)}, 34},
        {"no images", {job("three.recipe", 0), job("five.recipe", 0)}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The fixture is shared by both cases, so the recipe log is cleared before each run.
        recipes.processed.clear();
        EXPECT_TRUE(run(c.items).isEmpty());
        EXPECT_EQ(recipes.count_at_process, c.count);
        EXPECT_EQ(recipes.processed, (std::vector<QString>{"three.recipe", "five.recipe"}));
    }
}

// A recipe that cannot be read: each image of its job gets a record with the
// reason and is not processed; the other jobs run, their shares alone on the
// bar.
TEST_F(BatchProcessingTask, AnUnreadableRecipeIsRecordedForEachOfItsImages) {
    recipes.unreadable = "three.recipe";
    // Two records, one per image of the unreadable job, both carrying the exception text; the bar
    // holds only five.recipe's single image, (5+2)×1 = 7.
    const Errors errors = run({job("three.recipe", 2), job("five.recipe", 1)});
    ASSERT_EQ(errors.size(), 2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(errors[i].file, QString("/in/%1.tif").arg(i));
        EXPECT_EQ(errors[i].message, QString("Unsupported recipe version"));
    }
    EXPECT_EQ(recipes.processed, std::vector<QString>{"five.recipe"});
    EXPECT_EQ(recipes.count_at_process, 7);
}

// A throwing job gives one record whose file is the recipe path, and five.recipe is never handed
// over: the batch ends at that job.
TEST_F(BatchProcessingTask, AFailedJobNamesItsRecipeAndSkipsTheRest) {
    recipes.failing = "three.recipe";
    const Errors errors = run({job("three.recipe", 2), job("five.recipe", 2)});
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0].file, QString("three.recipe"));
    EXPECT_EQ(errors[0].message, QString("Unsupported file type"));
    EXPECT_EQ(recipes.processed, std::vector<QString>{"three.recipe"});
}

TEST_F(BatchProcessingTask, FailedImagesAreRecordedAndTheBatchGoesOn) {
    // Both ".bad" images of the first job are recorded in order, and both recipes still reach
    // `process`.
    const Errors errors = run({job("three.recipe", 2, ".bad"), job("five.recipe", 1)});
    ASSERT_EQ(errors.size(), 2);
    EXPECT_EQ(errors[0].file, QString("/in/0.bad"));
    EXPECT_EQ(errors[1].file, QString("/in/1.bad"));
    EXPECT_EQ(recipes.processed.size(), 2u);
}

TEST_F(BatchProcessingTask, TheStandardProcessorRecordsEachImageItCannotRead) {
    // With no service installed, the task uses its standard processor; the "/in/..." paths do not
    // exist, so each image gets a record with some non-empty message.
    _batch_recipe_service::install(nullptr);
    QTemporaryDir out;
    auto item = job("three.recipe", 2);
    item.outputFolder = out.path();
    batchProcessingTask task;
    task.setParams(save, {item});
    task.run();
    const Errors errors = task.getErrors();
    ASSERT_EQ(errors.size(), 2);
    EXPECT_EQ(errors[0].file, QString("/in/0.tif"));
    EXPECT_EQ(errors[1].file, QString("/in/1.tif"));
    EXPECT_FALSE(errors[0].message.isEmpty());
}

// After a run, cancelled or not, the task tells how many results it wrote
// of how many, and keeps the failures met until then.
TEST_F(BatchProcessingTask, TellsTheResultsWrittenOfThosePlannedAndTheFailuresBeforeACancel) {
    _batch_recipe_service::install(nullptr);
    _doraravovoz::instance();  // the drivers the pictures are written with
    QTemporaryDir dir;
    const QString recipe = dir.filePath("turn.recipe");
    // A one-step recipe (a clockwise turn) written into the temporary folder for the standard
    // processor to read.
    vov::image::_recipe(QVector<QString>{"Rotate CW"}).writefile(recipe);
    const QString out = dir.filePath("out");
    QDir().mkpath(out);
    // The first image is a path never written, so each job that runs meets one failure before its
    // readable images.
    QStringList images{dir.filePath("missing.tif")};
    for (const char* name : {"a", "b", "c", "d"}) {
        const QString path = dir.filePath(QString(name) + ".tif");
        vov_test::save_image(*vov_test::ramp_internal(16, 8), path.toStdString(), "tiff");
        images << path;
    }
    _batch_processor::batchItem item;
    item.outputFolder = out;
    item.recipePath = recipe;
    item.images = images;

    struct Case {
        const char* what;
        const char* cancelAt;
    };
    // One case runs to the end; the other sets the writer to cancel at image "c".
    const Case cases[] = {{"to the end", ""}, {"cancelled at c", "c"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The output folder is emptied before each case so the file count below belongs to this
        // run alone.
        QDir(out).removeRecursively();
        QDir().mkpath(out);
        vov_test::cancellingWriter writer;
        writer.at = c.cancelAt;
        // The writer is installed only for this run and removed right after, so later tests write
        // through the standard path.
        _batch_output_writer::install(&writer);
        batchProcessingTask task;
        // The same job twice: 2 × 5 listed images = 10 planned, the missing file included.
        task.setParams(save, {item, item});
        task.run();
        _batch_output_writer::install(nullptr);

        // The files actually found in the folder must equal what the task says it wrote.
        const int results = int(QDir(out).entryList(QDir::Files).size());
        EXPECT_EQ(task.plannedCount(), 10);
        EXPECT_EQ(task.writtenCount(), results);
        const Errors errors = task.getErrors();
        ASSERT_FALSE(errors.isEmpty());
        EXPECT_EQ(errors[0].file, images[0]);
        // On cancel, only the first job's missing-file record exists, fewer than the first job's
        // four results are written, and "c.tiff" is never made.
        if (*c.cancelAt) {
            EXPECT_TRUE(_progress_reporter::get()->is_aborted());
            EXPECT_EQ(errors.size(), 1);
            EXPECT_LT(results, 4);
            EXPECT_FALSE(QFileInfo::exists(QDir(out).filePath("c.tiff")));
        } else {
            // Uncancelled, both jobs write four results each into one folder; 8 files from four
            // names means the second job's results do not replace the first's.
            EXPECT_EQ(errors.size(), 2) << "the missing file, once per job";
            EXPECT_EQ(results, 8);
        }
    }
}

// Once a run has ended, the idle editor keeps none of the planes its images
// held side by side.
TEST_F(BatchProcessingTask, GivesBackTheMemoryOfItsImagesWhenItEnds) {
    _batch_recipe_service::install(nullptr);
    _doraravovoz::instance();
    QTemporaryDir dir;
    const QString recipe = dir.filePath("turn.recipe");
    vov::image::_recipe(QVector<QString>{"Rotate CW"}).writefile(recipe);
    _batch_processor::batchItem item;
    item.outputFolder = dir.filePath("out");
    item.recipePath = recipe;
    QDir().mkpath(item.outputFolder);
    for (const char* name : {"a", "b", "c", "d"}) {
        const QString path = dir.filePath(QString(name) + ".tif");
        // At 640×480, these images are large enough to need planes from the block pool.
        vov_test::save_image(*vov_test::ramp_internal(640, 480), path.toStdString(), "tiff");
        item.images << path;
    }
    vov::utils::_block_pool& pool = vov::utils::_block_pool::instance();
    // Since the pool is allowed to keep blocks, a `kept_bytes()` of zero after the run shows the
    // task gave them back rather than leaving them cached.
    ASSERT_GT(pool.limit(), 0u) << "the pool keeps blocks for reuse";
    batchProcessingTask task;
    task.setParams(save, {item});
    task.run();
    EXPECT_FALSE(task.hasError());
    EXPECT_EQ(task.writtenCount(), 4);
    EXPECT_EQ(pool.kept_bytes(), 0u);
}

}  // namespace
