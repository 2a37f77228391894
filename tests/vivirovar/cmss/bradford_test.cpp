/*
 * Checks the matrix build_bradford makes from a source and a target white. It must carry the
 * source white onto the target and, with the matrix built the other way, back again. It must give
 * the identity for equal whites and match a fixed D65 to D50 matrix coefficient by coefficient.
 * Each matrix is owned by a unique_ptr and read either through mult or, after conversion to
 * _genmatrix, by index 0 to 8.
 */
#include "vivirovar/cmss/bradford.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace vov::cmss;

// The forward matrix is applied to the source white itself. Its result then goes through the
// matrix built with the whites swapped, so the second half tests the pair of builds together, to
// within 2e-5.
TEST(Bradford, CarriesTheSourceWhiteOntoTheTarget) {
    struct Case {
        const char* name;
        _xyz src, dst;
    };
    const Case cases[] = {
        {"D50 to D65", {0.9642f, 1.0f, 0.82519f}, {0.95047f, 1.0f, 1.08883f}},
        {"D65 to D50", {0.95047f, 1.0f, 1.08883f}, {0.9642f, 1.0f, 0.8249f}},
        {"A to D50", {1.0985f, 1.0f, 0.35585f}, {0.9642f, 1.0f, 0.8249f}},
        {"dim white", {0.5f, 0.52f, 0.4f}, {0.9642f, 1.0f, 0.8249f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<_elem_matrix3_itf> m(build_bradford(c.src, c.dst));
        const _xyz w = m->mult(c.src);
        EXPECT_NEAR(w.X, c.dst.X, 2e-5);
        EXPECT_NEAR(w.Y, c.dst.Y, 2e-5);
        EXPECT_NEAR(w.Z, c.dst.Z, 2e-5);
        // and back again
        const std::unique_ptr<_elem_matrix3_itf> back(build_bradford(c.dst, c.src));
        const _xyz v = back->mult(w);
        EXPECT_NEAR(v.X, c.src.X, 2e-5);
        EXPECT_NEAR(v.Z, c.src.Z, 2e-5);
    }
}

TEST(Bradford, EqualWhitesGiveTheIdentity) {
    const std::unique_ptr<_elem_matrix3_itf> m(build_bradford({0.9505f, 1.0f, 1.089f}, {0.9505f, 1.0f, 1.089f}));
    // The conversion to _genmatrix exposes the nine coefficients by index, and g[k] is compared
    // with identity[k] in the same order.
    const _genmatrix g = *m;
    const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (int k = 0; k < 9; ++k) EXPECT_NEAR(g[k], identity[k], 1e-6) << k;
}

TEST(Bradford, KnownMatrixFromD65ToD50) {
    // The widely published Bradford D65 -> D50 matrix.
    const float expected[9] = {1.0478112f, 0.0228866f, -0.0501270f, 0.0295424f, 0.9904844f,
                               -0.0170491f, -0.0092345f, 0.0150436f, 0.7521316f};
    // The target white here is given to five decimals (0.96422, 0.82521). The 2e-5 tolerance
    // leaves room for the expected coefficients having been derived from these values.
    const std::unique_ptr<_elem_matrix3_itf> m(build_bradford({0.95047f, 1.0f, 1.08883f}, {0.96422f, 1.0f, 0.82521f}));
    const _genmatrix g = *m;
    for (int k = 0; k < 9; ++k) EXPECT_NEAR(g[k], expected[k], 2e-5) << k;
}

}  // namespace
