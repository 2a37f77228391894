#pragma once
// Keeps the HDR merge's diagnostic lines on standard output out of the
// benchmark report while it lives.

#include <fstream>
#include <iostream>

namespace vov_bench {

struct QuietStdout {
    std::ofstream sink{"/dev/null"};
    std::streambuf* old = std::cout.rdbuf(sink.rdbuf());
    ~QuietStdout() { std::cout.rdbuf(old); }
};

}  // namespace vov_bench
