#pragma once
// The thread count of a run that takes it as its argument: 1 for one thread
// of the library's pool, 0 for all it has.
//
//   const auto pool = vov_bench::thread_limit(state);   // for the whole run

#include <optional>

#include <benchmark/benchmark.h>
#include <tbb/global_control.h>

namespace vov_bench {

inline std::optional<tbb::global_control> thread_limit(const benchmark::State& state) {
    if (state.range(0) == 1)
        return std::optional<tbb::global_control>(std::in_place,
                                                  tbb::global_control::max_allowed_parallelism, 1);
    return std::nullopt;
}

}  // namespace vov_bench
