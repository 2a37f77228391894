/*
 * Exercises the threading helpers: the parser for the thread-count text, parallel_for_rows with
 * one progress report per row, parallel_for_limits, parallel_reduce, and the handling of errors
 * thrown in workers. Each listed _brxerror class comes back as exactly that class, a subclass as
 * its listed base, with what() kept, why() emptied and a new where(); other exceptions come back
 * unchanged, and a cancelling controller ends a loop with _brxerror_cancelled. Each test calls
 * threads::init() first; the ThreadsEnv tests read ZUZ_NUM_THREADS and, as a second init keeps the
 * first pool size, each needs a process of its own.
 */
#include "zuzivu/threads.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

#include <gtest/gtest.h>
#include <tbb/global_control.h>
#include <tbb/info.h>

#include "support/recording_controller.h"
#include "vivirovar/zorerror.h"

namespace {

using namespace vov;

// Cancels from its n-th report on, as the editor's controller does once the
// user has asked to stop.
using vov_test::RecordingController;

// Judging by the cases, only a positive decimal number leading the text counts: leading blanks and
// a '+' are skipped and trailing text ignored. Null, empty, zero, negative, out-of-int values and
// "- 2" give -1, and "0x10" gives -1 as well, as a base-10 read stops at the x.
TEST(Threads, ThreadCountFromText) {
    struct Case {
        const char* text;
        int expected;
    };
    const Case cases[] = {
        {nullptr, -1}, {"", -1},       {"abc", -1},       {"1", 1},
        {"4 abc", 4},  {"  8", 8},     {"+3", 3},         {"16threads", 16},
        {"-1", -1},    {"0", -1},      {"-2", -1},        {"-2147483648", -1},
        {"2147483647", 2147483647},    {"2147483648", -1}, {"99999999999999", -1},
        {"0x10", -1},  {"\t2\n", 2},   {"- 2", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(unset)");
        EXPECT_EQ(threads::internal::thread_count_from(c.text), c.expected);
    }
}

TEST(Threads, EveryRowRunsOnceAndTicksOnce) {
    threads::init();
    for (int rows : {1, 2, 7, 1000}) {
        SCOPED_TRACE(rows);
        RecordingController ctl;
        // A vector of atomics is sized at construction since atomics cannot be moved; each row
        // bumps its own counter from whichever thread runs it.
        std::vector<std::atomic<int>> runs(static_cast<std::size_t>(rows));
        threads::parallel_for_rows(ctl, rows, [&runs](int y) { ++runs[std::size_t(y)]; });
        for (int y = 0; y < rows; ++y) ASSERT_EQ(runs[std::size_t(y)].load(), 1) << "row " << y;
        // One report per row: count / rows, each count once.
        std::vector<float> expected;
        // Reports are progress fractions in rising order, whatever order the rows finish in: for 2
        // rows, {0.5, 1.0}.
        for (int k = 1; k <= rows; ++k) expected.push_back(float(k) / float(rows));
        EXPECT_EQ(ctl.reports, expected);
    }
}

TEST(Threads, EmptyLoopsDoNothing) {
    threads::init();
    // Zero and negative row counts call neither the body nor the controller.
    for (int rows : {0, -5}) {
        SCOPED_TRACE(rows);
        RecordingController ctl;
        bool ran = false;
        threads::parallel_for_rows(ctl, rows, [&ran](int) { ran = true; });
        EXPECT_FALSE(ran);
        EXPECT_TRUE(ctl.reports.empty());
    }
    // Through the long form, with an empty range.
    RecordingController ctl;
    // The ticker, helper and executor are driven directly here, with a tick count of 0 and an
    // empty range.
    _task_controller_tickable ticks(ctl, 0);
    const tbb::blocked_range<int> range(0, 0, 1);
    bool ran = false;
    const auto body = [&ran](int) { ran = true; };
    const threads::internal::_helper<int, decltype(body)> helper(body, &ticks);
    threads::catch_exceptions(
        threads::internal::_execute_parallel_for_with_helper<int, decltype(body)>(range, helper));
    EXPECT_FALSE(ran);
    EXPECT_TRUE(ctl.reports.empty());
}

// Thrown by a case below to check that a subclass of _brxerror_runtime arrives as
// _brxerror_runtime, keeping its own what() text.
class DerivedRuntimeError : public _brxerror_runtime {
public:
    DerivedRuntimeError() : _brxerror_runtime("derived", "its hint", "elsewhere", 5) {}
};

TEST(Threads, WorkerErrorsReachTheCallerByClass) {
    threads::init();
    struct Case {
        const char* name;
        void (*raise)();
        const std::type_info& type;
        std::string what;
        std::string where;
    };
    // typeid must match exactly. Every case keeps its what() except the cancelled one, which
    // arrives with the fixed text "Cancelled by user" whatever it was thrown with; each case
    // expects its own where() text.
    const Case cases[] = {
        {"logic", [] { throw _brxerror_logic("broken", "hint", "f", 1); }, typeid(_brxerror_logic),
         "broken", "zuzivu/zuzivu/threads, 169"},
        {"bad argument", [] { throw _brxerror_bad_argument("bad value", "hint", "f", 1); },
         typeid(_brxerror_bad_argument), "bad value", "zuzivu/zuzivu/threads, 174"},
        {"not implemented", [] { throw _brxerror_not_implemented("later", "hint", "f", 1); },
         typeid(_brxerror_not_implemented), "later", "zuzivu/zuzivu/threads, 179"},
        {"runtime", [] { throw _brxerror_runtime("bad data", "hint", "f", 1); },
         typeid(_brxerror_runtime), "bad data", "zuzivu/zuzivu/threads, 184"},
        {"derived runtime", [] { throw DerivedRuntimeError(); }, typeid(_brxerror_runtime),
         "derived", "zuzivu/zuzivu/threads, 184"},
        {"base", [] { throw _brxerror("plain", "hint", "f", 1); }, typeid(_brxerror), "plain",
         "zuzivu/zuzivu/threads, 189"},
        {"cancelled", [] { throw _brxerror_cancelled("ignored text", "hint", "f", 1); },
         typeid(_brxerror_cancelled), "Cancelled by user", "zuzivu/vivirovar/zorerror, 132"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingController ctl;
        try {
            threads::parallel_for_rows(ctl, 100, [&c](int y) {
                // One row of 100 throws; the error must still reach the caller of the loop.
                if (y == 37) c.raise();
            });
            ADD_FAILURE() << "no error arrived";
        } catch (const _brxerror& e) {
            EXPECT_EQ(typeid(e), c.type) << typeid(e).name();
            EXPECT_EQ(e.what(), c.what);
            EXPECT_STREQ(e.why(), "");
            EXPECT_EQ(e.where(), c.where);
        }
    }
}

TEST(Threads, BadArgumentReachesRuntimeHandlers) {
    threads::init();
    RecordingController ctl;
    try {
        threads::parallel_for_rows(ctl, 50, [](int y) {
            // Five rows (3, 13, 23, 33, 43) throw, yet one error reaches the caller; a
            // _brxerror_runtime handler catches it while it is still a _brxerror_bad_argument.
            if (y % 10 == 3) throw _brxerror_bad_argument("row refused", "", "f", 1);
        });
        ADD_FAILURE() << "no error arrived";
    } catch (const _brxerror_runtime& e) {
        EXPECT_NE(dynamic_cast<const _brxerror_bad_argument*>(&e), nullptr);
        EXPECT_STREQ(e.what(), "row refused");
    }
}

TEST(Threads, OtherExceptionsArriveUnchanged) {
    threads::init();
    RecordingController ctl;
    // Exceptions outside _brxerror, a library error and a thrown int, arrive with type and value
    // unchanged.
    EXPECT_THROW(threads::parallel_for_rows(ctl, 100,
                                            [](int y) {
                                                if (y == 50) throw std::out_of_range("row 50");
                                            }),
                 std::out_of_range);
    try {
        threads::parallel_for_rows(ctl, 10, [](int) { throw 7; });
        ADD_FAILURE() << "no error arrived";
    } catch (int value) {
        EXPECT_EQ(value, 7);
    }
}

TEST(Threads, CancellingControllerStopsTheLoop) {
    threads::init();
    // The controller cancels from its third report on; with exactly two bodies run, each row's
    // tick must come before its body.
    RecordingController ctl(3);
    std::atomic<int> processed{0};
    try {
        threads::parallel_for_rows(ctl, 100, [&processed](int) { ++processed; });
        ADD_FAILURE() << "the loop was not cancelled";
    } catch (const _brxerror_cancelled& e) {
        EXPECT_STREQ(e.what(), "Cancelled by user");
        EXPECT_STREQ(e.where(), "zuzivu/vivirovar/zorerror, 132");
    }
    // Only the rows whose tick came before the cancellation ran; every later
    // tick threw again.
    EXPECT_EQ(processed.load(), 2);
    EXPECT_LT(ctl.reports.size(), 100u);
}

TEST(Threads, LimitsLoopHandsOutWholeSubranges) {
    threads::init();
    // 5000 indices with grain size 1 allow the range to be split down to single indices.
    constexpr std::uint64_t n = 5000;
    std::vector<std::atomic<int>> runs(n);
    std::mutex mutex;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> pieces;
    threads::parallel_for_limits(tbb::blocked_range<std::uint64_t>(0, n, 1),
                                 [&](const tbb::blocked_range<std::uint64_t>& r) {
                                     {
                                         // Pieces run at the same time, so the shared list is
                                         // guarded; the counts below use atomics instead.
                                         std::lock_guard<std::mutex> lock(mutex);
                                         pieces.emplace_back(r.begin(), r.end());
                                     }
                                     for (std::uint64_t i = r.begin(); i != r.end(); ++i) ++runs[i];
                                 });
    for (std::uint64_t i = 0; i < n; ++i) ASSERT_EQ(runs[i].load(), 1) << i;
    // Sorted by start, the pieces must tile [0, n) with no gap or overlap: each begins where the
    // previous ended and the last ends at n.
    std::sort(pieces.begin(), pieces.end());
    std::uint64_t next = 0;
    for (const auto& p : pieces) {
        EXPECT_EQ(p.first, next);
        next = p.second;
    }
    EXPECT_EQ(next, n);

    // Errors come back translated here too; an empty range runs nothing.
    EXPECT_THROW(threads::parallel_for_limits(tbb::blocked_range<int>(0, 10, 1),
                                              [](const tbb::blocked_range<int>&) {
                                                  throw _brxerror_logic("x", "", "f", 1);
                                              }),
                 _brxerror_logic);
    bool ran = false;
    threads::parallel_for_limits(tbb::blocked_range<int>(5, 5, 1),
                                 [&ran](const tbb::blocked_range<int>&) { ran = true; });
    EXPECT_FALSE(ran);
}

// Sums the indices of its pieces; throws on the index `fail` (-1: never).
struct SumOfIndices {
    std::int64_t fail = -1;
    // Both fields are std::int64_t because the sum over 0..99 999 is 4 999 950 000, beyond 32
    // bits.
    std::int64_t sum = 0;
    SumOfIndices() = default;
    // The splitting constructor copies fail but starts its sum at 0, so join adds each piece's sum
    // once.
    SumOfIndices(SumOfIndices& other, tbb::split) : fail(other.fail) {}
    void operator()(const tbb::blocked_range<std::int64_t>& r) {
        for (std::int64_t i = r.begin(); i != r.end(); ++i) {
            if (i == fail) throw _brxerror_runtime("bad piece", "hint", "f", 1);
            sum += i;
        }
    }
    void join(const SumOfIndices& right) { sum += right.sum; }
};

TEST(Threads, ReductionJoinsEveryPieceAndBringsErrorsBack) {
    threads::init();
    constexpr std::int64_t n = 100000;
    SumOfIndices all;
    threads::parallel_reduce(tbb::blocked_range<std::int64_t>(0, n, 1), all);
    EXPECT_EQ(all.sum, n * (n - 1) / 2);

    SumOfIndices failing;
    failing.fail = 77777;
    try {
        // Index 77777 throws in whichever piece holds it; the error arrives as _brxerror_runtime
        // with what() kept and why() emptied.
        threads::parallel_reduce(tbb::blocked_range<std::int64_t>(0, n, 1), failing);
        ADD_FAILURE() << "no error arrived";
    } catch (const _brxerror_runtime& e) {
        EXPECT_EQ(std::string(e.what()), "bad piece");
        EXPECT_STREQ(e.why(), "");
    }

    SumOfIndices none;
    none.fail = 3;
    // The half-open range [3, 3) holds no index, so fail = 3 never triggers and the sum stays 0.
    threads::parallel_reduce(tbb::blocked_range<std::int64_t>(3, 3, 1), none);
    EXPECT_EQ(none.sum, 0);
}

// A functor that checks it is a fresh copy whenever it is handed a piece of
// work: functors with scratch state (row buffers, converters, running
// positions) rely on that.
struct FreshCopyProbe {
    std::atomic<int>* reused;
    std::atomic<int>* calls;
    // mutable so the const call operator can mark the object; the copy constructor does not copy
    // it, so every copy starts unused.
    mutable bool used = false;

    FreshCopyProbe(std::atomic<int>* r, std::atomic<int>* c) : reused(r), calls(c) {}
    FreshCopyProbe(const FreshCopyProbe& other) : reused(other.reused), calls(other.calls) {}

    void touch() const {
        // A second call on the same object counts as reuse.
        if (used) ++*reused;
        used = true;
        ++*calls;
        // Enough work per piece for the pool to split the range and steal.
        volatile float sink = 0.f;
        for (int k = 0; k < 2000; ++k) sink = sink + float(k);
    }
    void operator()(const tbb::blocked_range<int>&) const { touch(); }
};

TEST(Threads, EverySubrangeGetsItsOwnFunctorCopy) {
    threads::init();
    // Splitting and stealing depend on timing, so the check runs 20 times to give the pool many
    // chances to reuse a copy.
    for (int attempt = 0; attempt < 20; ++attempt) {
        SCOPED_TRACE(attempt);
        std::atomic<int> reused{0};
        std::atomic<int> calls{0};
        threads::parallel_for_limits(tbb::blocked_range<int>(0, 20000, 1),
                                     FreshCopyProbe(&reused, &calls));
        EXPECT_GT(calls.load(), 0);
        ASSERT_EQ(reused.load(), 0) << "a copy ran " << calls.load() << " pieces";
    }
}

// --- Pool size from the environment: each runs in a process of its own. ---

struct Occupancy {
    // max_at_once is the most rows seen running together; threads holds each thread a row ran on.
    int max_at_once = 0;
    std::set<std::thread::id> threads;
};

// Runs rows that each take a little while and records how many ran at once
// and on which threads. With `until_helped`, rows on the first thread wait
// (for at most a minute) until a row has started on another thread, so that
// whether the pool helps does not depend on how busy the machine is.
Occupancy run_slow_rows(int rows, bool until_helped = false) {
    std::mutex mutex;
    std::condition_variable helped;
    bool gave_up = false;
    int running = 0;
    Occupancy seen;
    // Recording and waiting happen under one mutex; wait_for releases it while waiting, so other
    // rows can still start and register their thread.
    threads::parallel_for_rows(g_task_controller_dummy, rows, [&](int) {
        {
            std::unique_lock<std::mutex> lock(mutex);
            seen.threads.insert(std::this_thread::get_id());
            seen.max_at_once = std::max(seen.max_at_once, ++running);
            // The first row on a second thread wakes every waiting row.
            if (seen.threads.size() > 1) helped.notify_all();
            // gave_up is set after one minute-long wait fails, so later rows on a machine with no
            // helper do not wait again.
            if (until_helped && !gave_up &&
                !helped.wait_for(lock, std::chrono::minutes(1),
                                 [&] { return seen.threads.size() > 1; }))
                gave_up = true;
        }
        // The 2 ms sleep, outside the lock, gives rows time to overlap so max_at_once can exceed
        // 1.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        std::lock_guard<std::mutex> lock(mutex);
        --running;
    });
    return seen;
}

std::size_t pool_limit() {
    // Reads the parallelism limit currently in force from TBB's global control.
    return tbb::global_control::active_value(tbb::global_control::max_allowed_parallelism);
}

TEST(ThreadsEnv, OneRunsEveryRowOnTheCallingThread) {
    ASSERT_STREQ(std::getenv("ZUZ_NUM_THREADS"), "1");
    threads::init();
    EXPECT_EQ(pool_limit(), 1u);
    const Occupancy seen = run_slow_rows(64);
    // With a limit of 1, all 64 rows run on the calling thread, one at a time.
    EXPECT_EQ(seen.threads, std::set<std::thread::id>{std::this_thread::get_id()});
    EXPECT_EQ(seen.max_at_once, 1);
    // A loop started from another thread runs there alone as well.
    std::thread other([] {
        const Occupancy there = run_slow_rows(16);
        EXPECT_EQ(there.threads, std::set<std::thread::id>{std::this_thread::get_id()});
    });
    other.join();
}

TEST(ThreadsEnv, LeadingNumberLimitsThePool) {
    ASSERT_STREQ(std::getenv("ZUZ_NUM_THREADS"), "4 abc");
    threads::init();
    // "4 abc" sets a limit of 4: the leading number is used and the rest ignored.
    EXPECT_EQ(pool_limit(), 4u);
    const Occupancy seen = run_slow_rows(200);
    EXPECT_LE(seen.max_at_once, 4);
    EXPECT_LE(seen.threads.size(), 4u);
    // A second start-up keeps the first size.
    setenv("ZUZ_NUM_THREADS", "2", 1);
    threads::init();
    EXPECT_EQ(pool_limit(), 4u);
}

TEST(ThreadsEnv, UnsetOrZeroMeansAutomatic) {
    const char* value = std::getenv("ZUZ_NUM_THREADS");
    ASSERT_TRUE(value == nullptr || std::string(value) == "0") << value;
    threads::init();
    // Unset or "0" leaves the limit at TBB's default concurrency for this machine.
    const auto processors = std::size_t(tbb::info::default_concurrency());
    EXPECT_EQ(pool_limit(), processors);
    // until_helped is asked for only with more than one processor, since with one the wait would
    // last the full minute.
    const Occupancy seen = run_slow_rows(200, processors > 1);
    EXPECT_LE(std::size_t(seen.max_at_once), processors);
    if (processors > 1) {
        EXPECT_GT(seen.threads.size(), 1u) << "the pool did not help";
    }
}

}  // namespace
