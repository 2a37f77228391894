// What the plug-in module does when the host loads and unloads it.

#include <dlfcn.h>
#include <tbb/task_arena.h>

namespace __gnu_cxx {
void __freeres() noexcept;
}

namespace {

// The library's thread pool belongs to the process: its threads outlive the
// plug-in, so the pool's library stays loaded when the host unloads the
// plug-in that brought it in (else the threads would run on in unmapped
// code).
__attribute__((constructor)) void keep_thread_pool_loaded() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&tbb::detail::r1::max_concurrency), &info) &&
        info.dli_fname)
        dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
}

// The C++ runtime linked into the plug-in keeps a pool for exceptions thrown
// when memory is exhausted; it goes with the plug-in, as the runtime would
// free it at the end of a process.
__attribute__((destructor)) void free_runtime_pool() { __gnu_cxx::__freeres(); }

}  // namespace
