#include "zuzivu/threads.h"

#include <cstdlib>
#include <locale>
#include <sstream>
#include <string>

#include <tbb/global_control.h>
#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>
#include <tbb/task_arena.h>
#include <tbb/task.h>
#include <tbb/task_group.h>

#include "vivirovar/zorerror.h"
#include "zuzivu/throwif.h"

namespace vov::threads {

namespace {

constexpr const char* kSource = "zuzivu/zuzivu/threads";

constexpr int kLineLogic = 169;
constexpr int kLineBadArgument = 174;
constexpr int kLineNotImplemented = 179;
constexpr int kLineRuntime = 184;
constexpr int kLineBase = 189;

// The pool-size limit made at start-up when a size is given; it lives until
// the process ends (destroying it during exit would race the pool's own
// shutdown).
tbb::global_control* g_pscheduler = nullptr;

// The first pool loop of a process starts the scheduler: it loads the
// scheduler's allocator library, makes the calling thread's arena and asks
// for the worker threads, tens of milliseconds that belong to start-up, not
// to the first operation. An empty loop with a piece per thread does it.
void start_pool() {
    const int pieces = tbb::this_task_arena::max_concurrency();
    tbb::task_group_context context(tbb::task_group_context::isolated);
    tbb::parallel_for(0, pieces, [](int) {}, tbb::static_partitioner(), context);
}

}  // namespace

namespace internal {

int thread_count_from(const char* text) {
    if (!text) return -1;
    std::istringstream in{std::string(text)};
    in.imbue(std::locale::classic());
    int count = -1;
    if (!(in >> count)) return -1;
    // The pool cannot be limited to no thread at all: 0 and other values
    // below -1 mean automatic too.
    if (count == 0 || count < -1) return -1;
    return count;
}

void rethrow_translated(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const _brxerror_cancelled&) {
        brxcancel();
    } catch (const _brxerror_bad_argument& e) {
        brxthrowif_impl<_brxerror_bad_argument>(kSource, kLineBadArgument, e.what());
    } catch (const _brxerror_runtime& e) {
        brxthrowif_impl<_brxerror_runtime>(kSource, kLineRuntime, e.what());
    } catch (const _brxerror_logic& e) {
        brxthrowif_impl<_brxerror_logic>(kSource, kLineLogic, e.what());
    } catch (const _brxerror_not_implemented& e) {
        brxthrowif_impl<_brxerror_not_implemented>(kSource, kLineNotImplemented, e.what());
    } catch (const _brxerror& e) {
        brxthrowif_impl<_brxerror>(kSource, kLineBase, e.what());
    }
    // Any other exception has left the try block unchanged.
}

}  // namespace internal

void _loop_error::keep(std::exception_ptr error) noexcept {
    {
        const std::lock_guard<std::mutex> hold(m_mutex);
        if (!m_error) m_error = std::move(error);
    }
    // The rest of the loop is not started.
    if (tbb::task_group_context* context = tbb::task::current_context())
        context->cancel_group_execution();
}

void init() {
    const int count = internal::thread_count_from(std::getenv("ZUZ_NUM_THREADS"));
    // The first size fixes the pool; automatic needs no limit at all.
    if (!g_pscheduler && count >= 1)
        g_pscheduler = new tbb::global_control(tbb::global_control::max_allowed_parallelism,
                                               static_cast<std::size_t>(count));
    // Once, with the pool's size in force.
    static const bool started = (start_pool(), true);
    (void)started;
}

}  // namespace vov::threads
