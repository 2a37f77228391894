#pragma once
// Timing scopes.
//
// Callers mark their main stretches of work with these scopes. They are
// inert: constructing and destroying one measures nothing, writes nothing to
// its target stream and leaves the caller's result variables untouched.

#include <cstdint>
#include <ostream>
#include <sstream>
#include <string>

namespace vov::benchmark {

class benchmark {
public:
    benchmark(long& user, long& system, long& real) : user_(user), system_(system), real_(real) {}
    ~benchmark() {}
    benchmark(const benchmark&) = delete;
    benchmark& operator=(const benchmark&) = delete;

private:
    [[maybe_unused]] long& user_;
    [[maybe_unused]] long& system_;
    [[maybe_unused]] long& real_;
    [[maybe_unused]] long start_ = 0;
};

class benchmark_to_ostream {
public:
    explicit benchmark_to_ostream(std::ostream& target) : target_(target) {}
    ~benchmark_to_ostream() {}
    benchmark_to_ostream(const benchmark_to_ostream&) = delete;
    benchmark_to_ostream& operator=(const benchmark_to_ostream&) = delete;

private:
    [[maybe_unused]] long results_[3] = {};
    [[maybe_unused]] std::ostream& target_;
};

class benchmark_annotated {
public:
    // The annotation is not kept: the scope reports nothing.
    benchmark_annotated(std::ostream& target, const std::string& /*annotation*/)
        : target_(target) {}
    ~benchmark_annotated() {}
    benchmark_annotated(const benchmark_annotated&) = delete;
    benchmark_annotated& operator=(const benchmark_annotated&) = delete;

private:
    std::ostringstream stream_;
    [[maybe_unused]] std::int64_t start_ = 0;
    std::string annotation_;
    [[maybe_unused]] std::ostream& target_;
};

}  // namespace vov::benchmark
