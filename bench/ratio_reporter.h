#pragma once
// The console report of the benchmarks that measure a peer library in the
// same program: after the usual table, the rate of each pair of runs (ours
// against the peer's, on one thread "/1" and on all "/0") and their ratio,
// then, for runs timed once more on their first call in the process, the
// cold rate against the warm one.
//
//   vov_bench::RatioReporter reporter({{"Srgb8ToInternal", "LcmsRgb8ToXyzFloat"}}, "lcms2");
//   return vov_bench::run_with_ratios(argc, argv, reporter);

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace vov_bench {

// A console report that keeps one counter of each run, by the run's name,
// for a summary of the program's own after the usual table.
class CounterReporter : public benchmark::ConsoleReporter {
public:
    explicit CounterReporter(std::string counter) : m_counter(std::move(counter)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) {
            const auto it = run.counters.find(m_counter);
            if (it != run.counters.end()) m_values[run.benchmark_name()] = it->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }

protected:
    // The counter of the run named `name` ("Name/0/real_time"); null when
    // no such run reported it.
    const double* value(const std::string& name) const {
        const auto it = m_values.find(name);
        return it == m_values.end() ? nullptr : &it->second;
    }

private:
    std::string m_counter;
    std::map<std::string, double> m_values;
};

class RatioReporter : public CounterReporter {
public:
    // pairs: (ours, peer's) benchmark names without their argument; peer:
    // the peer's name in the report; cold: Mpix/s of the first call of
    // some runs, by the name of the warm run ("Name/1").
    RatioReporter(std::vector<std::pair<std::string, std::string>> pairs, std::string peer,
                  std::map<std::string, double> cold = {})
        : CounterReporter("items_per_second"), m_pairs(std::move(pairs)), m_peer(std::move(peer)),
          m_cold(std::move(cold)) {}

    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const auto& [ours, theirs] : m_pairs)
            for (const char* arg : {"/1", "/0"}) {
                const double* a = value(ours + arg + "/real_time");
                const double* b = value(theirs + arg + "/real_time");
                if (!a || !b || *b <= 0) continue;
                std::printf("%s%s vs %s%s: %.1f vs %.1f Mpix/s, %.2fx %s (threads %s)\n",
                            ours.c_str(), arg, theirs.c_str(), arg, *a * 1e-6, *b * 1e-6,
                            *a / *b, m_peer.c_str(), arg[1] == '1' ? "1" : "all");
            }
        for (const auto& [name, cold] : m_cold) {
            std::printf("%s cold (first call in the process): %.0f Mpix/s", name.c_str(), cold);
            if (const double* warm = value(name + "/real_time"))
                std::printf(", warm %.0f Mpix/s, cold takes %.2fx the warm time", *warm * 1e-6,
                            *warm * 1e-6 / cold);
            std::printf("\n");
        }
    }

private:
    std::vector<std::pair<std::string, std::string>> m_pairs;
    std::string m_peer;
    std::map<std::string, double> m_cold;
};

// Runs the registered benchmarks with `reporter`, a report of the
// program's own (the one above, or one that compares its runs otherwise).
inline int run_with_report(int argc, char** argv, benchmark::BenchmarkReporter& reporter) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

// Runs the registered benchmarks with the report above.
inline int run_with_ratios(int argc, char** argv, RatioReporter& reporter) {
    return run_with_report(argc, argv, reporter);
}

}  // namespace vov_bench
