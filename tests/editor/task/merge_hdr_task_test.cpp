// The custom merge: the merge task's states, its errors and cancellation,
// and what a manual white balance hands on to the editor.

#include <QFileInfo>
#include <QList>
#include <QVector>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "core/merge/batch_merge_processor.h"
#include "core/document/historic_image.h"
#include "core/merge/merge_hdr_operation.h"
#include "core/facade/progress_reporter.h"
#include "editor/support/editing_fixture.h"
#include "editor/support/merge_brackets.h"
#include "support/error_text.h"
#include "support/temp_folder.h"
#include "task/merge_hdr_task.h"

namespace {

namespace fs = std::filesystem;

class MergeHDR : public vov_test::EditingTest {
protected:
    // Builds a custom merge from the files, the mapping and the white balance; _convert_params()
    // is called after the fields are set so the operation reflects them.
    mergeHDROperation custom(const QList<QFileInfo>& files, int mapping, int wb = 0) {
        mergeHDROperation op;
        op.m_files = files;
        op.m_dynamic_range = mapping;
        op.m_wb_type = wb;
        op._convert_params();
        return op;
    }
    // The task's states, taken over.
    static std::vector<std::unique_ptr<_historic_image>> take(mergeHDRTask& task) {
        QVector<_historic_image*> out;
        task.get_params(out);
        task.clear();
        std::vector<std::unique_ptr<_historic_image>> states;
        for (_historic_image* s : out) states.emplace_back(s);
        return states;
    }
    fs::path root() const { return m_folder.path(); }
    vov_test::TempFolder m_folder;
};

TEST_F(MergeHDR, ABracketBecomesOneStateOrTheUnmappedAndTheMappedOne) {
    const QList<QFileInfo> bracket = vov_test::write_jpeg_bracket(root());
    struct Case { int mapping; size_t states; int tasks; };
    // Mapping 0 is expected to give one state over 3 progress tasks, and mapping 2 two states over
    // 5.
    const Case cases[] = {{0, 1, 3}, {2, 2, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mapping);
        const mergeHDROperation op = custom(bracket, c.mapping);
        mergeHDRTask task;
        task.set_params(op);
        task.run();
        EXPECT_FALSE(task.hasError()) << task.getError().toStdString();
        EXPECT_EQ(_progress_reporter::get()->get_count_tasks(), c.tasks);
        const auto states = take(task);
        ASSERT_EQ(states.size(), c.states);
        for (const auto& s : states) {
            ASSERT_NE(s->get_internal_image(), nullptr);
            EXPECT_EQ(s->get_internal_image()->get_width(), 48);
            EXPECT_EQ(s->get_internal_image()->get_height(), 32);
            EXPECT_NE(s->get_rgb_image(), nullptr);
        }
        if (c.states == 2) {
            // First the merge as it was, then the mapped one.
            const size_t bytes = size_t(48) * 32 * sizeof(float);
            EXPECT_NE(std::memcmp(states[0]->get_internal_image()->channelb().data(),
                                  states[1]->get_internal_image()->channelb().data(), bytes),
                      0);
        }
    }
}

TEST_F(MergeHDR, FailuresBecomeTheTasksTextWithoutStates) {
    const QList<QFileInfo> small = vov_test::write_jpeg_bracket(root(), 48, 32, "small");
    const QList<QFileInfo> large = vov_test::write_jpeg_bracket(root(), 50, 32, "large");
    // The operation's single step is appended a second time, which the task must reject.
    mergeHDROperation two_steps = custom(small, 0);
    auto steps = two_steps.get_operation_list();
    steps.append(steps.front());
    two_steps.set_operation_list(steps);

    struct Case { const char* what; mergeHDROperation op; const char* error; };
    // The middle frame is 50 pixels wide against 48 for the other two.
    const Case cases[] = {
        {"sizes differ", custom({small[0], large[1], small[2]}, 0),
         "Merge images must all be of the same size"},
        {"two steps", two_steps, "Assertion 'op_list.size() == 1'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        mergeHDRTask task;
        task.set_params(c.op);
        task.run();
        EXPECT_EQ(task.getError().toStdString(), c.error);
        // After a failure, no states may be left to take.
        EXPECT_TRUE(take(task).empty());
    }
}

TEST_F(MergeHDR, ACancelGivesNoStateAndNoError) {
    const QList<QFileInfo> bracket = vov_test::write_jpeg_bracket(root());
    const mergeHDROperation op = custom(bracket, 1);
    // The connection cancels the merge at its first progress report and is disconnected after
    // run() so it does not affect later tests.
    const auto cancel = vov_test::cancel_at_first_percentage();
    _progress_reporter* reporter = _progress_reporter::get();
    mergeHDRTask task;
    task.set_params(op);
    task.run();
    QObject::disconnect(cancel);
    EXPECT_TRUE(reporter->is_aborted());
    // A cancel must leave the error text empty as well as produce no states.
    EXPECT_TRUE(task.getError().isEmpty());
    EXPECT_TRUE(take(task).empty());
}

TEST_F(MergeHDR, TheTaskDeletesStatesNobodyTook) {
    const QList<QFileInfo> bracket = vov_test::write_jpeg_bracket(root());
    const mergeHDROperation op = custom(bracket, 1);
    mergeHDRTask task;  // LSan finds the states should it keep them
    task.set_params(op);
    task.run();
    QVector<_historic_image*> out;
    task.get_params(out);
    // Mapping 1 also gives two states, the unmapped one and the mapped one.
    EXPECT_EQ(out.size(), 2);

    // The next run starts without them.
    const mergeHDROperation unmapped = custom(bracket, 0);
    // Rerunning with mapping 0 must give only its single state, with none left over from the
    // previous run.
    task.set_params(unmapped);
    task.run();
    EXPECT_FALSE(task.hasError()) << task.getError().toStdString();
    EXPECT_EQ(take(task).size(), 1u);
}

// Manual white balance: one preview state, scaled to the desktop, holding
// the full-size merge and what the editor develops it from; no mapping yet.
TEST_F(MergeHDR, AManualWhiteBalanceHandsOnTheFullMerge) {
    const QList<QFileInfo> bracket = vov_test::write_dng_bracket(root());
    // Mapping 3 with white balance type 2 selects the manual white balance path on DNG frames.
    const mergeHDROperation op = custom(bracket, 3, 2);
    mergeHDRTask task;
    task.set_params(op, QSize(40, 40));  // 64 x 48 fits at 40 / 64
    task.run();
    EXPECT_FALSE(task.hasError()) << task.getError().toStdString();
    const auto states = take(task);
    ASSERT_EQ(states.size(), 1u);
    const _historic_image& state = *states[0];
    EXPECT_EQ(state.get_internal_image()->get_width(), 40);
    // Scaling 64 x 48 by 40/64 gives 40 x 30.
    EXPECT_EQ(state.get_internal_image()->get_height(), 30);
    // The raw image keeps the full 64 x 48 size of the merge.
    EXPECT_EQ(state.get_raw_image()->get_meta().get_width(), 64);
    EXPECT_EQ(state.get_raw_image()->get_meta().get_height(), 48);

    const vov::configuration::_config_params params = state.get_params();
    EXPECT_EQ(params.get_int("dynamic_range_mapping"), 3);
    EXPECT_TRUE(params.has_bool("has_overlights"));
    EXPECT_NE(params.get_float("tone_e"), 0.f);  // the raw frames' as-shot white
    EXPECT_TRUE(params.has_float("tone_f"));
    // The params must point at the same raw image that the state holds.
    EXPECT_EQ(params.get_pointer("original_raw_image"), state.get_raw_image());
    const auto* scaled = static_cast<const vov::image::_bitmap_image_common<float>*>(
        params.get_pointer("bitmap_image_scaled"));
    ASSERT_NE(scaled, nullptr);
    EXPECT_EQ(scaled->get_meta().get_width(), 40);
}

// Sizes are compared file by file from the headers; a file of no supported
// type stops the check with the facade's error.
TEST_F(MergeHDR, DimensionsAreComparedFileByFile) {
    const QList<QFileInfo> small = vov_test::write_jpeg_bracket(root(), 48, 32, "small");
    const QList<QFileInfo> tall = vov_test::write_jpeg_bracket(root(), 48, 40, "tall");
    const fs::path notes = root() / "notes.txt";
    std::ofstream(notes) << "not a picture";
    const QFileInfo unknown(QString::fromStdString(notes.string()));
    struct Case { const char* what; QList<QFileInfo> files; bool same; };
    const Case cases[] = {
        {"empty", {}, true},
        {"equal", small, true},
        {"height differs", {small[0], tall[0]}, false},
    };
    std::unique_ptr<batchMergeProcessor> processor(batchMergeProcessor::create());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(processor->merge_check_dimensions(c.files), c.same);
    }
    // A file of an unknown type makes the check throw instead of returning false.
    EXPECT_EQ(vov_test::what_of([&] { processor->merge_check_dimensions({small[0], unknown}); }),
              "Unsupported file type");
}

}  // namespace
