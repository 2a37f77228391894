#pragma once
// The library's thread pool and its parallel row loops.
//
// threads::init() sizes the pool once per process from "ZUZ_NUM_THREADS"
// (the pool size including the calling thread; unset, unreadable, 0 or
// below -1 mean automatic, one thread per processor) and starts it, so that
// the first operation does not pay for the scheduler's start. Library
// start-up calls it; the first size given fixes the pool for the whole run.
// The pool's threads run from then on: a process that forks after start-up
// uses the library in the parent only (the child has no pool threads).
//
// A row loop runs a functor once per row on the pool and reports one tick
// of progress per row, as each row begins:
//
//   threads::parallel_for_rows(ctl, height, [&](int y) { process_row(y); });
//
// which is the short form of
//
//   _task_controller_tickable ticks(ctl, height);
//   tbb::blocked_range<int> rows(0, height, 1);
//   threads::internal::_helper<int, F> helper(f, &ticks);
//   threads::catch_exceptions(
//       threads::internal::_execute_parallel_for_with_helper<int, F>(rows, helper));
//
// Every sub-range the pool hands out runs on a fresh copy of the functor,
// made by its copy constructor, so a functor may keep scratch state (a row
// buffer, a converter) and change it; it must only write its own rows. An error thrown in any row cancels the rows not yet started and
// reaches the caller as an error of the same library class with the
// original what text, an empty why and this header as its where text;
// _brxerror_cancelled arrives as brxcancel()'s "Cancelled by user". Any
// other exception arrives unchanged.
//
// Errors thrown in a pool loop are caught inside the loop's own body and
// thrown again on the calling thread; they never pass through the pool's
// library, which carries its own C++ runtime: a program that links a C++
// runtime of its own (the plug-in) makes exception objects that only its
// runtime can release (those of its reserve when the heap is exhausted).
// Every pool loop of the library whose body may throw runs through
// parallel_for_rows, parallel_for_limits or parallel_reduce, wraps its body
// in _guarded_body, or catches in its own tasks.

#include <exception>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/parallel_reduce.h>
#include <tbb/partitioner.h>
#include <tbb/task_group.h>

#include "vivirovar/task_controller.h"

namespace vov::threads {

// Sizes the pool from "ZUZ_NUM_THREADS" and starts it; later calls keep the
// first size.
void init();

namespace internal {

// The pool size the text asks for: the integer at its start (leading blanks
// and a sign allowed, the rest ignored), or -1 (automatic) for a null,
// unreadable or out-of-range text, 0 or a value below -1.
int thread_count_from(const char* text);

// Throws the error held by the pointer again, translated to the library
// class it belongs to (see the header comment). Never returns.
[[noreturn]] void rethrow_translated(std::exception_ptr error);

// Loop body of a row loop: ticks the counter, then runs the functor, for
// every index of a sub-range in increasing order. Each sub-range gets a
// fresh copy of the functor (see _fresh_body).
template <class I, class F>
class _helper {
public:
    _helper(const F& f, _task_controller_tickable* ticks) : m_f(f), m_ticks(ticks) {}

    void operator()(const tbb::blocked_range<I>& range) const {
        std::remove_cv_t<F> f(m_f);
        for (I i = range.begin(); i != range.end(); ++i) {
            m_ticks->tick();
            f(i);
        }
    }

private:
    F m_f;
    _task_controller_tickable* m_ticks;
};

// A pool body that runs a fresh copy of the caller's body on every sub-range
// it is given. The pool's tasks keep one body each and may run several
// pieces with it, one after another; bodies with scratch state (row buffers,
// converters, a position taken from the first row) must start clean on each
// piece, and the copy may change itself.
template <class B>
class _fresh_body {
public:
    explicit _fresh_body(const B& body) : m_body(body) {}

    template <class R>
    void operator()(const R& range) const {
        std::remove_cv_t<B> body(m_body);
        body(range);
    }

private:
    B m_body;
};

}  // namespace internal

// The first error of a pool loop's bodies: run() catches what a body throws,
// keeps the first error and cancels the rest of the running task's group;
// rethrow() throws it on the calling thread once the loop has ended.
class _loop_error {
public:
    template <class F>
    void run(const F& f) noexcept {
        try {
            f();
        } catch (...) {
            keep(std::current_exception());
        }
    }
    // Throws the kept error, if any.
    void rethrow() const {
        if (m_error) std::rethrow_exception(m_error);
    }

private:
    void keep(std::exception_ptr error) noexcept;

    std::mutex m_mutex;
    std::exception_ptr m_error;
};

// A pool body whose errors go to a _loop_error instead of the pool.
template <class B>
class _guarded_body {
public:
    _guarded_body(const B& body, _loop_error& error) : m_body(body), m_error(&error) {}

    template <class R>
    void operator()(const R& range) const {
        m_error->run([&] { m_body(range); });
    }

private:
    B m_body;
    _loop_error* m_error;
};

namespace internal {

// A reduction body whose errors go to a _loop_error instead of the pool; the
// pieces split off the caller's body are its own copies. The body's
// splitting constructor must not throw.
template <class B>
class _guarded_reduction {
public:
    _guarded_reduction(B& body, _loop_error& error) : m_root(&body), m_error(&error) {}
    _guarded_reduction(_guarded_reduction& other, tbb::split)
        : m_piece(std::in_place, other.body(), tbb::split()), m_error(other.m_error) {}

    template <class R>
    void operator()(const R& range) {
        m_error->run([&] { body()(range); });
    }
    void join(_guarded_reduction& right) {
        m_error->run([&] { body().join(right.body()); });
    }

private:
    B& body() { return m_piece ? *m_piece : *m_root; }

    B* m_root = nullptr;
    std::optional<B> m_piece;
    _loop_error* m_error;
};

// Runs loop(context, error), one pool loop over the range whose bodies keep
// their errors in error, and throws the first of them again here. An empty
// range runs nothing.
template <class R, class Loop>
void run_guarded(const R& range, const Loop& loop) {
    if (range.empty()) return;
    // A context of its own: an error cancels the rest of this loop only.
    tbb::task_group_context context;
    _loop_error error;
    loop(context, error);
    error.rethrow();
}

template <class R, class B>
void guarded_parallel_for(const R& range, const B& body) {
    run_guarded(range, [&](tbb::task_group_context& context, _loop_error& error) {
        tbb::parallel_for(range, _guarded_body<B>(body, error), tbb::auto_partitioner(), context);
    });
}

// Runs the pool loop of a row loop over a range the caller keeps alive.
template <class I, class F>
class _execute_parallel_for_with_helper {
public:
    _execute_parallel_for_with_helper(const tbb::blocked_range<I>& range, const _helper<I, F>& helper)
        : m_range(range), m_helper(helper) {}

    void operator()() const { guarded_parallel_for(m_range, m_helper); }

private:
    const tbb::blocked_range<I>& m_range;
    _helper<I, F> m_helper;
};

}  // namespace internal

// Runs f() and brings its errors, wherever in the pool they arose, back on
// the calling thread as described in the header comment.
template <class F>
void catch_exceptions(F f) {
    try {
        f();
    } catch (...) {
        internal::rethrow_translated(std::current_exception());
    }
}

// A pool loop in which copies of body receive whole sub-ranges of range,
// one fresh copy per sub-range, each called once; the body walks its piece
// and reports progress itself.
template <class I, class B>
void parallel_for_limits(const tbb::blocked_range<I>& range, const B& body) {
    catch_exceptions(
        [&range, &body] { internal::guarded_parallel_for(range, internal::_fresh_body<B>(body)); });
}

// A reduction on the pool into body, as tbb::parallel_reduce does it (body's
// splitting constructor, which must not throw, makes the pieces, join()
// gathers them); the errors of the pieces come back as those of a row loop.
template <class R, class B>
void parallel_reduce(const R& range, B& body) {
    catch_exceptions([&range, &body] {
        internal::run_guarded(range, [&](tbb::task_group_context& context, _loop_error& error) {
            internal::_guarded_reduction<B> guarded(body, error);
            tbb::parallel_reduce(range, guarded, tbb::auto_partitioner(), context);
        });
    });
}

// The row loop over rows [0, rows) with one tick of ctl's progress per row.
// No rows: nothing runs and nothing is reported.
template <class F>
void parallel_for_rows(_task_controller& ctl, int rows, const F& f) {
    if (rows <= 0) return;
    _task_controller_tickable ticks(ctl, rows);
    const tbb::blocked_range<int> range(0, rows, 1);
    const internal::_helper<int, F> helper(f, &ticks);
    catch_exceptions(internal::_execute_parallel_for_with_helper<int, F>(range, helper));
}

}  // namespace vov::threads
