#pragma once
// The thread count of a run that takes it as its argument: n > 0 for at
// most n threads of the library's pool (1 for one), 0 for all it has.
//
//   const auto pool = vov_bench::thread_limit(state);   // for the whole run

#include <cstddef>
#include <optional>

#include <benchmark/benchmark.h>
#include <tbb/global_control.h>

namespace vov_bench {

inline std::optional<tbb::global_control> thread_limit(const benchmark::State& state) {
    if (state.range(0) > 0)
        return std::optional<tbb::global_control>(std::in_place,
                                                  tbb::global_control::max_allowed_parallelism,
                                                  static_cast<std::size_t>(state.range(0)));
    return std::nullopt;
}

}  // namespace vov_bench
