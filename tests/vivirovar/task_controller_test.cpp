/*
 * Tests the progress controllers against a RecordingController parent that records every fraction
 * it receives. A scaled controller maps each report into a slice of its parent, and slices nest so
 * that cancellation passes back out. The global dummy accepts any value, and a tickable controller
 * turns a fixed count of ticks into evenly spaced reports.
 */
#include "vivirovar/task_controller.h"

#include <cmath>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/recording_controller.h"
#include "vivirovar/zorerror.h"

namespace {

using namespace vov;

// Cancels on the n-th report only, so that later reports go through.
struct RecordingController : vov_test::RecordingController {
    // Tests that use the default of 0 expect no cancellation at all.
    explicit RecordingController(int throw_on = 0) : vov_test::RecordingController(throw_on, true) {}
};

TEST(TaskControllerScaled, MapsIntoTheParentsSlice) {
    struct Case {
        const char* name;
        float from, to;
        std::vector<float> in, out;
    };
    const Case cases[] = {
        {"slice 2 of 4", 0.5f, 0.75f, {0.f, 0.5f, 1.f}, {0.5f, 0.625f, 0.75f}},
        {"empty slice", 0.2f, 0.2f, {0.f, 0.5f, 1.f}, {0.2f, 0.2f, 0.2f}},
        {"reversed", 0.8f, 0.4f, {0.f, 1.f}, {0.8f, 0.4f}},
        {"unclamped", 0.f, 0.5f, {1.5f, -1.f}, {0.75f, -0.5f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingController parent;
        // Each p is expected at from + p * (to - from), with no clamping: in the unclamped case
        // 1.5 lands at 0.75 and -1 at -0.5.
        _task_controller_scaled scaled(parent, c.from, c.to);
        for (float p : c.in) scaled.report_progress(p);
        EXPECT_EQ(parent.reports, c.out);
    }

    RecordingController parent;
    // The integer form takes a zero-based slice index and a count, so slice 2 of 4 covers 0.5 to
    // 0.75, the same as the first case.
    _task_controller_scaled slice(parent, 2, 4);
    for (float p : {0.f, 0.5f, 1.f}) slice.report_progress(p);
    EXPECT_EQ(parent.reports, (std::vector<float>{0.5f, 0.625f, 0.75f}));
}

TEST(TaskControllerScaled, SlicesNestAndCancellationPassesThrough) {
    RecordingController parent(2);
    _task_controller_scaled outer(parent, 0.5f, 1.f);
    // Slice 1 of 2 covers outer's 0.5..1, which outer maps into the parent's 0.5..1: inner 0
    // becomes 0.75 and inner 1 becomes 1.
    _task_controller_scaled inner(outer, 1, 2);
    inner.report_progress(0.f);
    // The parent records the second report before it cancels, which is why 1 still appears below.
    EXPECT_THROW(inner.report_progress(1.f), _brxerror_cancelled);
    EXPECT_EQ(parent.reports, (std::vector<float>{0.75f, 1.f}));
}

TEST(TaskControllerDummy, AcceptsAnything) {
    // NaN, infinity and negative values must pass both directly and through a scaled wrapper
    // without throwing.
    for (float p : {NAN, -5.f, 0.5f, INFINITY}) {
        SCOPED_TRACE(p);
        EXPECT_NO_THROW(g_task_controller_dummy.report_progress(p));
        _task_controller_scaled scaled(g_task_controller_dummy, 0, 1);
        EXPECT_NO_THROW(scaled.report_progress(p));
    }
}

TEST(TaskControllerTickable, ReportsOncePerTickInOrderFromManyThreads) {
    RecordingController parent;
    _task_controller_tickable ticks(parent, 4);
    std::vector<std::thread> threads;
    // Four threads tick at once, yet the reports must come out one per tick and strictly
    // increasing.
    for (int i = 0; i < 4; ++i) threads.emplace_back([&] { ticks.tick(); });
    for (auto& t : threads) t.join();
    EXPECT_EQ(parent.reports, (std::vector<float>{0.25f, 0.5f, 0.75f, 1.f}));
    // A tick past the count is not clamped: 5 / 4 gives 1.25.
    ticks.tick();
    EXPECT_EQ(parent.reports.back(), 1.25f);
}

TEST(TaskControllerTickable, ThrowingParentLeavesCountAndLockUsable) {
    RecordingController parent(3);
    _task_controller_tickable ticks(parent, 4);
    ticks.tick();
    ticks.tick();
    // The third report is recorded and then cancelled, but the count still reached 3, so the next
    // tick reports 1.
    EXPECT_THROW(ticks.tick(), _brxerror_cancelled);
    EXPECT_EQ(parent.reports.back(), 0.75f);
    // The lock was released: a later tick takes it, from another thread too.
    std::thread([&] { ticks.tick(); }).join();
    EXPECT_EQ(parent.reports.back(), 1.f);
}

}  // namespace
