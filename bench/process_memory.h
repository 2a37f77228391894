#pragma once
// The benchmark process's own memory figures (Linux), for its counters:
//
//   vov_bench::reset_peak_rss();
//   ... the measured work ...
//   state.counters["peak_MiB"] = vov_bench::peak_rss_MiB();

#include <sys/resource.h>

#include <fstream>
#include <string>

namespace vov_bench {

// A figure of /proc/self/status in MiB ("VmRSS", "VmHWM"); 0 when missing.
inline double status_MiB(const char* key) {
    std::ifstream status("/proc/self/status");
    const std::string prefix = std::string(key) + ":";
    for (std::string line; std::getline(status, line);)
        if (line.rfind(prefix, 0) == 0) return std::stod(line.substr(prefix.size())) / 1024.0;
    return 0.0;
}

// The resident set now.
inline double rss_MiB() { return status_MiB("VmRSS"); }

// The peak resident set since the start or the last reset_peak_rss().
inline double peak_rss_MiB() { return status_MiB("VmHWM"); }

// Starts the peak over from the resident set now.
inline void reset_peak_rss() { std::ofstream("/proc/self/clear_refs") << "5"; }

// The minor page faults the process has taken so far.
inline long minor_faults() {
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    return use.ru_minflt;
}

}  // namespace vov_bench
