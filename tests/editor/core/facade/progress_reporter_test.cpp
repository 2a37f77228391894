// The progress singleton: whole percentages of a run split into shares, the
// completion signal, cancellation.

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <latch>
#include <thread>
#include <vector>

#include "core/facade/progress_reporter.h"
#include "support/error_text.h"
#include "task/progress_task.h"
#include "vivirovar/zorerror.h"

namespace {

// Releasing before and after each test gives every test a new singleton with no abort flag left
// over.
class ProgressReporter : public testing::Test {
protected:
    void SetUp() override { _progress_reporter::release(); }
    void TearDown() override { _progress_reporter::release(); }
};

// Collects the first argument of each captured emission, in the order they were emitted.
std::vector<int> emitted(const QSignalSpy& spy) {
    std::vector<int> values;
    for (const auto& args : spy) values.push_back(args.at(0).toInt());
    return values;
}

struct ReportCase {
    const char* name;
    int task_count;
    std::vector<float> reports;
    std::vector<int> percents;
    int completes;
};

// With three shares, each share is a third of the run. So 0.5 of the first gives 16.67, emitted as
// 16, and 1.0 gives 33. A new share then starts from 0.0, and its 1.0 gives 66; the third share's
// 1.0 gives 100 and one completion. Steps up to 0.009 stay under 1 percent and emit nothing.
const ReportCase kReportCases[] = {
    {"one share", 1, {0.5f, 1.0f}, {50, 100}, 1},
    {"three shares", 3, {0.0f, 0.5f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f}, {16, 33, 66, 100}, 1},
    {"small steps emit nothing", 1, {0.001f, 0.005f, 0.009f}, {}, 0},
    {"99.995 counts as 100", 1, {0.99995f}, {100}, 1},
    {"a share ending short gives up its rest", 2, {0.9f, 0.2f, 1.0f}, {45, 50}, 0},
    {"an ended share counts before the next", 2, {1.0f, 0.5f}, {50, 75}, 0},
};

TEST_F(ProgressReporter, EmitsRisingWholePercentages) {
    for (const auto& c : kReportCases) {
        SCOPED_TRACE(c.name);
        // Each case uses its own local reporter rather than the singleton. The spies are attached
        // only after the task count is set.
        _progress_reporter reporter;
        ASSERT_TRUE(reporter.set_task_count(c.task_count));
        QSignalSpy percents(&reporter, qOverload<int>(&_progress_reporter::report_progress));
        QSignalSpy completes(&reporter, &_progress_reporter::task_complete);
        for (float f : c.reports) reporter.report_progress(f);
        EXPECT_EQ(emitted(percents), c.percents);
        EXPECT_EQ(completes.count(), c.completes);
    }
}

TEST_F(ProgressReporter, ResetStartsANewRun) {
    _progress_reporter reporter;
    reporter.set_task_count(4);
    reporter.report_progress(1.0f);
    reporter.abort();
    // reset() clears the abort flag and sets the count back to one share. The next 0.1 then emits
    // 10.
    reporter.reset();
    EXPECT_FALSE(reporter.is_aborted());
    EXPECT_EQ(reporter.get_count_tasks(), 1);
    QSignalSpy percents(&reporter, qOverload<int>(&_progress_reporter::report_progress));
    reporter.report_progress(0.1f);
    EXPECT_EQ(emitted(percents), std::vector<int>{10});
}

TEST_F(ProgressReporter, TaskCountIsAtLeastOne) {
    _progress_reporter reporter;
    // Counts below one are refused with false, and the count stays at one. add_task then adds one
    // share, turning 3 into 4.
    EXPECT_FALSE(reporter.set_task_count(0));
    EXPECT_FALSE(reporter.set_task_count(-3));
    EXPECT_EQ(reporter.get_count_tasks(), 1);
    EXPECT_TRUE(reporter.set_task_count(3));
    reporter.add_task();
    EXPECT_EQ(reporter.get_count_tasks(), 4);
}

TEST_F(ProgressReporter, AbortedReportThrowsCancellationAndEmitsNothing) {
    _progress_reporter reporter;
    reporter.abort();
    QSignalSpy percents(&reporter, qOverload<int>(&_progress_reporter::report_progress));
    QSignalSpy completes(&reporter, &_progress_reporter::task_complete);
    // An aborted reporter throws _brxerror_cancelled, whose message is "Cancelled by user". It
    // throws before emitting any percentage or completion.
    EXPECT_THROW(reporter.report_progress(1.0f), vov::_brxerror_cancelled);
    EXPECT_EQ(vov_test::what_of([&] { reporter.report_progress(0.5f); }), "Cancelled by user");
    EXPECT_EQ(percents.count(), 0);
    EXPECT_EQ(completes.count(), 0);
}

TEST_F(ProgressReporter, AbortReachesTheSingletonAndClearAbortLiftsBoth) {
    _progress_reporter task_reporter;
    // Aborting a local reporter also sets the singleton's flag. clear_abort() lifts both flags.
    task_reporter.abort();
    EXPECT_TRUE(task_reporter.is_aborted());
    EXPECT_TRUE(_progress_reporter::get()->is_aborted());
    EXPECT_THROW(_progress_reporter::get()->report_progress(0.5f), vov::_brxerror_cancelled);

    task_reporter.clear_abort();
    EXPECT_FALSE(task_reporter.is_aborted());
    EXPECT_FALSE(_progress_reporter::get()->is_aborted());
    EXPECT_NO_THROW(_progress_reporter::get()->report_progress(0.5f));
}

TEST_F(ProgressReporter, SingletonLivesUntilRelease) {
    _progress_reporter* first = _progress_reporter::get();
    EXPECT_EQ(_progress_reporter::get(), first);
    QSignalSpy completes(first, &_progress_reporter::task_complete);
    // The static report_task_complete emits task_complete on the singleton.
    _progress_reporter::report_task_complete();
    EXPECT_EQ(completes.count(), 1);
    first->abort();
    _progress_reporter::release();
    // After release() the old abort flag is gone, because get() builds a new reporter.
    EXPECT_FALSE(_progress_reporter::get()->is_aborted());
}

// Work that begins on several threads at once may be the first to ask for
// the singleton: one is made, and every thread gets it.
TEST_F(ProgressReporter, SingletonIsMadeOnceForThreadsThatAskAtOnce) {
    constexpr int kThreads = 8;
    std::vector<_progress_reporter*> seen(kThreads, nullptr);
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            seen[t] = _progress_reporter::get();
        });
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(seen[t], _progress_reporter::get()) << t;
}

// A _progress_task whose run does nothing, so only its error and abort handling are exercised.
class recordingTask : public _progress_task {
public:
    void run() override {}
};

TEST_F(ProgressReporter, TaskKeepsNoErrorAfterACancel) {
    recordingTask task;
    EXPECT_FALSE(task.hasError());
    task.setError("disk full");
    EXPECT_TRUE(task.hasError());
    EXPECT_EQ(task.getError(), "disk full");

    recordingTask cancelled;
    cancelled.abort();
    // After abort() the cancellation text is not kept as an error: hasError stays false and
    // getError stays empty.
    cancelled.setError("Cancelled by user");
    EXPECT_FALSE(cancelled.hasError());
    EXPECT_EQ(cancelled.getError(), "");
}

// Files of a batch finish shares on several threads at once: the bar sees
// rising percentages, in order, up to 100 once, never past the task count.
TEST_F(ProgressReporter, SharesFinishedOnSeveralThreadsRiseInOrderToTheEnd) {
    _progress_reporter reporter;
    // Eight threads each add 50 tenths, which are five shares, so together they fill all 40. Each
    // then adds 3.0 more than is left.
    reporter.set_task_count(40);
    std::vector<int> seen;  // emitted under the reporter's lock
    int completes = 0;
    // A direct connection runs the lambda on the emitting worker thread, so seen records each
    // emission as it happens.
    QObject::connect(
        &reporter, qOverload<int>(&_progress_reporter::report_progress), &reporter,
        [&seen](int percent) { seen.push_back(percent); }, Qt::DirectConnection);
    QObject::connect(
        &reporter, &_progress_reporter::task_complete, &reporter, [&completes] { ++completes; },
        Qt::DirectConnection);
    std::vector<std::thread> files;
    for (int t = 0; t < 8; ++t)
        files.emplace_back([&reporter] {
            // Five shares each, in tenths, then more than is left.
            for (int i = 0; i < 50; ++i) reporter.add_finished_shares(0.1);
            reporter.add_finished_shares(3.0);
        });
    for (auto& file : files) file.join();
    ASSERT_FALSE(seen.empty());
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    // adjacent_find finding nothing means no two neighbours are equal. Together with is_sorted,
    // the percentages must rise strictly.
    EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end()) << "a percentage twice";
    EXPECT_EQ(seen.back(), 100);
    EXPECT_EQ(completes, 1);

    reporter.abort();
    // Adding finished shares after abort() throws the cancellation as well.
    EXPECT_THROW(reporter.add_finished_shares(0.5), vov::_brxerror_cancelled);
}

}  // namespace
