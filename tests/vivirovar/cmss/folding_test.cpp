// The folding contract on random elements: an element that absorbs a
// neighbouring Scale3 or Matrix3 must produce alone what the pair produced.

#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "line_helpers.h"
#include "vivirovar/cmss/elem_matrix3.h"
#include "vivirovar/cmss/elem_mdcurves.h"
#include "vivirovar/cmss/elem_mdlut.h"
#include "vivirovar/cmss/elem_simple.h"

namespace {

using namespace vov::cmss;
using namespace vov::cmss::testing;

using Element = std::unique_ptr<_transformation_op_itf>;
using Maker = std::function<Element(unsigned seed)>;

// Which neighbour is absorbed and where it sits: ScaleAfter is a Scale3 run after the element,
// ScaleBefore a Scale3 run before it, MatrixAfter a Matrix3 run after it.
enum class Fold { ScaleAfter, ScaleBefore, MatrixAfter };

std::vector<float> random_values(std::mt19937& rng, std::size_t n, float lo, float hi) {
    std::uniform_real_distribution<float> u(lo, hi);
    std::vector<float> v(n);
    for (float& x : v) x = u(rng);
    return v;
}

// Each maker seeds its own generator, so two calls with one seed yield equal elements; the test
// relies on this to build the reference pair and the folded copy separately.
Element make_scale3(unsigned seed) {
    std::mt19937 rng(seed);
    return Element(create_scale3(random_values(rng, 3, -2, 2)));
}

Element make_matrix3(unsigned seed) {
    std::mt19937 rng(seed);
    return Element(create_matrix3(random_values(rng, 9, -2, 2)));
}

Element make_mdcurves(unsigned seed) {
    std::mt19937 rng(seed);
    _mdcurve curves(3);
    for (std::size_t i = 0; i < 3; ++i) {
        // (seed + i) % 3 rotates the curve kinds over the channels, so across the seeds every
        // channel gets each kind.
        switch ((seed + i) % 3) {
            case 0:
                curves[i].kind = _1dcurve::PARAMETRIC;
                curves[i].g = random_values(rng, 1, 0.4f, 3)[0];
                break;
            case 1: {
                curves[i].kind = _1dcurve::TABLE;
                std::vector<float> t = random_values(rng, 9, 0, 1);
                // Sorting makes each table rise from its smallest to its largest value.
                std::sort(t.begin(), t.end());
                curves[i].table = t;
                break;
            }
            default:
                curves[i].kind = _1dcurve::IDENTITY;
        }
    }
    return Element(create_mdcurves(curves));
}

Element make_mdlut(unsigned seed) {
    std::mt19937 rng(seed);
    _lutdata lut;
    lut.n_in = 3;
    // Odd seeds add a fourth output, and grid[0] runs from 2 to 5; with 3 * 5 nodes in the other
    // two axes, seed 3 needs 5 * 15 * 4 = 300 values.
    lut.n_out = 3 + seed % 2;
    lut.grid[0] = 2 + seed % 4;
    lut.grid[1] = 3;
    lut.grid[2] = 5;
    lut.values = random_values(rng, lut.grid[0] * 15 * lut.n_out, -1, 2);
    return Element(create_mdlut(lut));
}

void fold(_transformation_op_itf& e, Fold kind, const std::vector<float>& v) {
    switch (kind) {
        case Fold::ScaleAfter:
            // The reference dynamic_cast throws std::bad_cast when the element does not offer this
            // fold, which fails the test instead of skipping the case.
            dynamic_cast<_transformation_before_scale3_op_itf&>(e).account_before_scale3(v[0], v[1], v[2]);
            break;
        case Fold::ScaleBefore:
            dynamic_cast<_transformation_after_scale3_op_itf&>(e).account_after_scale3(v[0], v[1], v[2]);
            break;
        case Fold::MatrixAfter:
            dynamic_cast<_transformation_before_matrix3_op_itf&>(e).account_before_matrix3(
                _genmatrix(v.begin(), v.end()));
            break;
    }
}

// v holds nine matrix entries for MatrixAfter and three factors otherwise.
Element neighbour(Fold kind, const std::vector<float>& v) {
    if (kind == Fold::MatrixAfter) return Element(create_matrix3(v));
    return Element(create_scale3(v));
}

TEST(Folding, AbsorbingElementEqualsThePair) {
    struct Case {
        const char* label;
        Maker make;
        Fold fold;
    };
    const Case cases[] = {
        {"Scale3 before a scale", make_scale3, Fold::ScaleAfter},
        {"Matrix3 before a scale", make_matrix3, Fold::ScaleAfter},
        {"Matrix3 after a scale", make_matrix3, Fold::ScaleBefore},
        {"Matrix3 before a matrix", make_matrix3, Fold::MatrixAfter},
        {"MDCurves before a scale", make_mdcurves, Fold::ScaleAfter},
        {"MDLUT before a scale", make_mdlut, Fold::ScaleAfter},
        {"MDLUT before a matrix", make_mdlut, Fold::MatrixAfter},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        for (unsigned seed = 1; seed <= 12; ++seed) {
            SCOPED_TRACE(seed);
            // A generator separate from the element's seed draws the neighbour's values and the
            // pixels.
            std::mt19937 rng(1000 + seed);
            const std::vector<float> v = random_values(rng, c.fold == Fold::MatrixAfter ? 9 : 3, -2, 2);
            std::vector<std::vector<float>> pixels;
            // Pixels lie slightly outside 0..1, so the fold is also checked beyond the unit cube.
            for (int i = 0; i < 64; ++i) pixels.push_back(random_values(rng, 3, -0.2f, 1.2f));

            Element first = c.make(seed);
            Element second = neighbour(c.fold, v);
            // Only ScaleBefore puts the scale first in the reference pair.
            if (c.fold == Fold::ScaleBefore) std::swap(first, second);
            auto expected = make_line(pixels);
            first->run(*expected);
            second->run(*expected);

            Element folded = c.make(seed);
            fold(*folded, c.fold, v);
            auto line = make_line(pixels);
            folded->run(*line);

            for (std::size_t i = 0; i < pixels.size(); ++i) {
                for (std::size_t k = 0; k < 3; ++k) {
                    const float e = expected->pixel(i)[k];
                    // Relative tolerance: an expected value of 3 allows 2e-5 * 4 = 8e-5.
                    ASSERT_NEAR(line->pixel(i)[k], e, 2e-5f * (1 + std::fabs(e)))
                        << "pixel " << i << ", channel " << k;
                }
                // Channels from 3 onward, such as an MDLUT's fourth output, must match exactly,
                // since folding may change only the first three.
                for (std::size_t k = 3; k < _cmss_line::CHANNELS; ++k)
                    ASSERT_EQ(line->pixel(i)[k], expected->pixel(i)[k]) << "pixel " << i << ", channel " << k;
            }
        }
    }
}

}  // namespace
