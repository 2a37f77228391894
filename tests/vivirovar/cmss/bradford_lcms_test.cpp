// Bradford adaptation against lcms2's cmsAdaptToIlluminant, which adapts
// with the same cone-response matrix.

#include <memory>
#include <vector>

#include <gtest/gtest.h>
#include <lcms2.h>

#include "vivirovar/cmss/bradford.h"

namespace {

using namespace vov::cmss;

// Each of the 25 ordered pairs of the five whites builds one matrix, including each white paired
// with itself, and checks it on all six colours against lcms2 to within 1e-5 per component.
TEST(BradfordLcms, AgreesWithAdaptToIlluminant) {
    struct White {
        const char* name;
        _xyz xyz;
    };
    // The "dim" white has Y 0.52 rather than 1, so the pairs also cover whites that are not scaled
    // to unit luminance.
    const White kWhites[] = {
        {"D50", {0.9642f, 1.0f, 0.8249f}},   {"D65", {0.95047f, 1.0f, 1.08883f}},
        {"A", {1.0985f, 1.0f, 0.35585f}},    {"F2", {0.99186f, 1.0f, 0.67393f}},
        {"dim", {0.5f, 0.52f, 0.4f}},
    };
    const std::vector<_xyz> kColours = {
        {0.4124f, 0.2126f, 0.0193f}, {0.3576f, 0.7152f, 0.1192f}, {0.1805f, 0.0722f, 0.9505f},
        {0.2f, 0.2f, 0.2f},          {0.05f, 0.02f, 0.3f},        {0.9f, 0.95f, 0.7f},
    };
    for (const auto& src : kWhites) {
        for (const auto& dst : kWhites) {
            SCOPED_TRACE(::testing::Message() << src.name << " -> " << dst.name);
            // The unique_ptr takes the matrix returned by build_bradford and deletes it when the
            // pair's iteration ends.
            const std::unique_ptr<_elem_matrix3_itf> m(build_bradford(src.xyz, dst.xyz));
            const cmsCIEXYZ s = {src.xyz.X, src.xyz.Y, src.xyz.Z};
            const cmsCIEXYZ d = {dst.xyz.X, dst.xyz.Y, dst.xyz.Z};
            for (const auto& c : kColours) {
                const cmsCIEXYZ value = {c.X, c.Y, c.Z};
                cmsCIEXYZ expected;
                // ASSERT ends the test at the first failed lcms2 call, since expected would
                // otherwise be compared uninitialised.
                ASSERT_TRUE(cmsAdaptToIlluminant(&expected, &s, &d, &value));
                // mult applies the built 3x3 matrix to one XYZ triple; lcms2 adapts the same
                // triple between the same two whites.
                const _xyz actual = m->mult(c);
                EXPECT_NEAR(actual.X, expected.X, 1e-5);
                EXPECT_NEAR(actual.Y, expected.Y, 1e-5);
                EXPECT_NEAR(actual.Z, expected.Z, 1e-5);
            }
        }
    }
}

}  // namespace
