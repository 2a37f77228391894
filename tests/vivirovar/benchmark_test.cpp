/*
 * Checks that creating and destroying the three timing scopes leaves the passed counters at their
 * starting values and writes nothing to the target stream.
 */
#include "vivirovar/benchmark.h"

#include <sstream>

#include <gtest/gtest.h>

namespace {

TEST(TimingScopes, AreInert) {
    long user = 11, system = 22, real = 33;
    std::ostringstream target;
    {
        vov::benchmark::benchmark scope(user, system, real);
        vov::benchmark::benchmark_to_ostream to_stream(target);
        vov::benchmark::benchmark_annotated annotated(target, "transform 'rotate'");
    }
    EXPECT_EQ(user, 11);
    EXPECT_EQ(system, 22);
    EXPECT_EQ(real, 33);
    EXPECT_TRUE(target.str().empty());
}

}  // namespace
