// The chain optimiser: which elements survive, and that the shrunk chain
// computes what the plain chain computed.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "curve_builders.h"
#include "line_helpers.h"
#include "vivirovar/cmss/chain_optimizer.h"
#include "vivirovar/cmss/elem_matrix3.h"
#include "vivirovar/cmss/elem_mdcurves.h"
#include "vivirovar/cmss/elem_simple.h"

namespace {

using namespace vov::cmss;
using namespace vov::cmss::testing;

// Deletes whatever is left in a chain.
struct OwnedChain {
    // Holds raw element pointers. The destructor deletes whatever is in v once optimize_chain has
    // rewritten it, so each case frees exactly the elements that survive.
    _transop_vect v;
    ~OwnedChain() {
        for (auto* e : v) delete e;
    }
};

// Element names in chain order, the form in which Case::expected gives the surviving chain.
std::vector<std::string> names(const _transop_vect& chain) {
    std::vector<std::string> out;
    for (const auto* e : chain) out.push_back(e->name());
    return out;
}

// One curve element over three channels, all built from parametric(g), standing for the
// device-side curves of the chains below.
_transformation_op_itf* gamma_curves(float g) { return create_mdcurves(_mdcurve(3, parametric(g))); }

// The off-diagonal entries are fixed and non-zero, so the result is never diagonal and can never
// become a scale. k only multiplies the diagonal: k = 2 gives 1.0, 1.2 and 1.8 on it. This lets
// two successive matrices differ and still be expected to fold into one Matrix3.
_transformation_op_itf* full_matrix(float k) {
    return create_matrix3(std::vector<float>{0.5f * k, 0.3f, 0.1f, 0.2f, 0.6f * k, 0.1f, 0.05f,
                                             0.1f, 0.9f * k});
}

// Runs each element in turn over the same line, in place, as the chain would run unoptimised.
void run_chain(const _transop_vect& chain, _cmss_line& line) {
    for (const auto* e : chain) e->run(line);
}

// make builds a fresh chain on each call, so one case can be built twice, plain and optimised,
// with each copy owning its own elements.
struct Case {
    const char* what;
    std::function<_transop_vect()> make;
    std::vector<std::string> expected;
};

// The static vector is built on first use and shared by both tests, so the expected names and the
// computed values are checked over the same chains.
const std::vector<Case>& cases() {
    static const std::vector<Case> kCases = {
        {"empty chain", [] { return _transop_vect{}; }, {}},
        {"one plain element", [] { return _transop_vect{full_matrix(1)}; }, {"Matrix3"}},
        {"unit scale dropped", [] { return _transop_vect{create_scale3(1.0f)}; }, {}},
        {"identity matrix dropped", [] { return _transop_vect{create_matrix3()}; }, {}},
        {"two scales fold into one",
         [] { return _transop_vect{create_scale3(2.0f), create_scale3(3.0f)}; },
         {"Scale3"}},
        {"diagonal matrix becomes a scale",
         [] { return _transop_vect{create_matrix3(2.0f, 3.0f, 4.0f)}; },
         {"Scale3"}},
        {"device to DEF with a highlight: curves and one matrix",
         [] {
             // Expected: the curves stay, while the two matrices and the trailing scale fold into
             // a single Matrix3.
             return _transop_vect{gamma_curves(2.2f), full_matrix(1), full_matrix(2),
                                  create_scale3(0.5f)};
         },
         {"MDCurves", "Matrix3"}},
        {"DEF to device with a highlight: matrix, rendering, curves",
         [] {
             // The leading scale and both matrices fold into one Matrix3; Render_RGB and the
             // curves after it stay as they are.
             return _transop_vect{create_scale3(2.0f), full_matrix(1), full_matrix(0.5f),
                                  create_render_rgb(), gamma_curves(1 / 2.2f)};
         },
         {"Matrix3", "Render_RGB", "MDCurves"}},
        {"nothing folds across Render_RGB",
         [] {
             // The scale and matrix after Render_RGB do not fold into the matrix before it, but
             // neither do they fold into each other, since the expected chain keeps three
             // elements.
             return _transop_vect{full_matrix(1), create_render_rgb(), create_scale3(0.5f),
                                  full_matrix(2)};
         },
         {"Matrix3", "Render_RGB", "Matrix3"}},
        {"a scale after curves is absorbed by the curves",
         [] { return _transop_vect{gamma_curves(2.2f), create_scale3(0.25f)}; },
         {"MDCurves"}},
        {"a scale before curves stays",
         [] { return _transop_vect{create_scale3(0.25f), gamma_curves(2.2f)}; },
         {"Scale3", "MDCurves"}},
    };
    return kCases;
}

TEST(ChainOptimizer, KeepsTheExpectedElements) {
    for (const auto& c : cases()) {
        SCOPED_TRACE(c.what);
        // OwnedChain is aggregate-initialised with the vector make returns, so the elements are
        // deleted even if an expectation fails.
        OwnedChain chain{c.make()};
        optimize_chain(chain.v);
        EXPECT_EQ(names(chain.v), c.expected);
    }
}

// Builds each case twice, optimises one copy, runs both over the same five pixels and compares the
// first three channels to within 2e-3.
TEST(ChainOptimizer, ComputesWhatThePlainChainComputed) {
    const std::vector<std::vector<float>> pixels = {
        {0.0f, 0.0f, 0.0f}, {0.2f, 0.5f, 0.8f}, {1.0f, 1.0f, 1.0f}, {0.9f, 0.1f, 0.4f},
        {0.3f, 0.3f, 0.3f}};
    for (const auto& c : cases()) {
        SCOPED_TRACE(c.what);
        OwnedChain plain{c.make()};
        OwnedChain shrunk{c.make()};
        optimize_chain(shrunk.v);
        // Each make_line call gives a separate line, so the two runs never share samples.
        auto expected = make_line(pixels);
        auto actual = make_line(pixels);
        run_chain(plain.v, *expected);
        run_chain(shrunk.v, *actual);
        for (std::uint64_t i = 0; i < pixels.size(); ++i) {
            SCOPED_TRACE(i);
            // Curves run by table, so a folded factor may land one entry away.
            expect_channels_near(channels(*actual, i, 3), channels(*expected, i, 3), 2e-3f);
        }
        // Channels from index 3 upward are checked by expect_untouched_from, so a folded element
        // may not reach past the three colour channels.
        expect_untouched_from(*actual, 3);
    }
}

// Exact equality holds here because 2 x 3 = 6 has no rounding error in float, and a diagonal
// matrix's entries are expected to pass into the scale unchanged.
TEST(ChainOptimizer, FoldsFactorsExactly) {
    OwnedChain scales{{create_scale3(2.0f), create_scale3(3.0f)}};
    optimize_chain(scales.v);
    ASSERT_EQ(scales.v.size(), 1u);
    // dynamic_cast to a reference throws std::bad_cast if the survivor is not a scale, which fails
    // the test rather than reading through a bad pointer.
    const auto& s = dynamic_cast<const _elem_scale3_itf&>(*scales.v[0]);
    EXPECT_EQ(s[0], 6.0f);
    EXPECT_EQ(s[1], 6.0f);
    EXPECT_EQ(s[2], 6.0f);

    OwnedChain diagonal{{create_matrix3(2.0f, 3.0f, 4.0f)}};
    optimize_chain(diagonal.v);
    ASSERT_EQ(diagonal.v.size(), 1u);
    const auto& d = dynamic_cast<const _elem_scale3_itf&>(*diagonal.v[0]);
    EXPECT_EQ(d[0], 2.0f);
    EXPECT_EQ(d[1], 3.0f);
    EXPECT_EQ(d[2], 4.0f);
}

}  // namespace
