/*
 * Checks the 3x3 matrix element: its factories, run over a line and mult of one triple, folding of
 * scales and other matrices, inversion, and refusal of wrong value counts. Each test builds an
 * element with create_matrix3, owns it through a unique_ptr and reads its nine entries back
 * through the _genmatrix conversion, which the cases show to be row by row. Folding is reached by
 * dynamic_cast to the transformation interfaces, so the element must implement each of them. Lines
 * come from the shared line helpers, and every channel from the fourth on must come out as it went
 * in.
 */
#include "vivirovar/cmss/elem_matrix3.h"

#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "line_helpers.h"
#include "vivirovar/zorerror.h"

namespace {

using namespace vov::cmss;
using namespace vov::cmss::testing;

using Matrix = std::unique_ptr<_elem_matrix3_itf>;

// Copies the entries into a plain vector so that EXPECT_EQ can compare them with a case's expected
// nine values.
std::vector<float> genmatrix_of(const _elem_matrix3_itf& m) {
    const _genmatrix g = m;
    return std::vector<float>(g.begin(), g.end());
}

// Row-major 1..9: row 0 is 1 2 3, so multiplying by (1, 0, 0) picks the first column, 1 4 7.
const std::vector<float> k1to9 = {1, 2, 3, 4, 5, 6, 7, 8, 9};

TEST(Matrix3, FactoriesLayOutTheMatrix) {
    struct Case {
        const char* label;
        std::function<_elem_matrix3_itf*()> make;
        std::vector<float> genmatrix;
        bool diag;
        bool identity;
    };
    // Three values or three floats make a diagonal. Three _xyz become columns, so _xyz{1, 2, 3}
    // lands at entries 0, 3 and 6. A _genmatrix of eight entries is not refused but gives the
    // identity. is_diag and is_identity compare exactly: 1e-7 off the diagonal loses is_diag,
    // while 1.0000001f on it keeps is_diag and loses is_identity.
    const Case cases[] = {
        {"no argument", [] { return create_matrix3(); }, {1, 0, 0, 0, 1, 0, 0, 0, 1}, true, true},
        {"three values", [] { return create_matrix3(std::vector<float>{2, 3, 4}); },
         {2, 0, 0, 0, 3, 0, 0, 0, 4}, true, false},
        {"three floats", [] { return create_matrix3(2, 3, 4); }, {2, 0, 0, 0, 3, 0, 0, 0, 4}, true, false},
        {"nine values", [] { return create_matrix3(k1to9); }, k1to9, false, false},
        {"columns", [] { return create_matrix3(_xyz{1, 2, 3}, _xyz{4, 5, 6}, _xyz{7, 8, 9}); },
         {1, 4, 7, 2, 5, 8, 3, 6, 9}, false, false},
        {"genmatrix of nine", [] { return create_matrix3(_genmatrix(k1to9.begin(), k1to9.end())); },
         k1to9, false, false},
        {"genmatrix of eight is the identity", [] { return create_matrix3(_genmatrix(8, 5.0f)); },
         {1, 0, 0, 0, 1, 0, 0, 0, 1}, true, true},
        {"one entry off by 1e-7",
         [] { return create_matrix3(std::vector<float>{1, 0, 0, 0, 1, 1e-7f, 0, 0, 1}); },
         {1, 0, 0, 0, 1, 1e-7f, 0, 0, 1}, false, false},
        {"diagonal entry off by an ulp", [] { return create_matrix3(1, 1.0000001f, 1); },
         {1, 0, 0, 0, 1.0000001f, 0, 0, 0, 1}, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Matrix m(c.make());
        EXPECT_EQ(m->name(), "Matrix3");
        EXPECT_EQ(genmatrix_of(*m), c.genmatrix);
        EXPECT_EQ(m->is_diag(), c.diag);
        EXPECT_EQ(m->is_identity(), c.identity);
        // get_diag reads entries 0, 4 and 8 of the row-major nine.
        EXPECT_EQ(m->get_diag(), (std::vector<float>{c.genmatrix[0], c.genmatrix[4], c.genmatrix[8]}));
    }
}

TEST(Matrix3, WrongValueCountIsRefused) {
    // Only three or nine values are taken. Eight is refused here, though an eight-entry _genmatrix
    // above gave the identity.
    for (std::size_t n : {0u, 1u, 4u, 8u, 10u}) {
        SCOPED_TRACE(n);
        try {
            Matrix m(create_matrix3(std::vector<float>(n, 1.0f)));
            // Reached only if the factory returns; a throw skips it and goes to the message
            // checks.
            ADD_FAILURE() << "made a matrix";
        } catch (const vov::_brxerror_logic& e) {
            EXPECT_STREQ(e.what(), "Values supplied are not for diagonal or full matrix");
            EXPECT_STREQ(e.why(), "");
            EXPECT_STREQ(e.where(), "zuzivu/vivirovar/cmss/elem_matrix3, 64");
        }
    }
}

TEST(Matrix3, RunMultipliesTheTriple) {
    struct Case {
        std::vector<float> matrix, in, out;
    };
    // Each output is a row times the input: for (-1, 0.5, 2), row 0 gives -1 + 1 + 6 = 6 and row 1
    // gives -4 + 2.5 + 12 = 10.5. Three values build diag(2, 3, 4), which sends (1, 1, 1) to (2,
    // 3, 4).
    const Case cases[] = {
        {k1to9, {1, 0, 0}, {1, 4, 7}},
        {k1to9, {0, 0, 1}, {3, 6, 9}},
        {k1to9, {1, 1, 1}, {6, 15, 24}},
        {k1to9, {-1, 0.5f, 2}, {6, 10.5f, 15}},
        {{2, 3, 4}, {1, 1, 1}, {2, 3, 4}},
    };
    for (const auto& c : cases) {
        Matrix m(create_matrix3(c.matrix));
        // Two equal pixels check that run transforms every pixel, not only the first.
        auto line = make_line({c.in, c.in});
        m->run(*line);
        expect_channels_near(channels(*line, 0, 3), c.out, 0);
        expect_channels_near(channels(*line, 1, 3), c.out, 0);
        expect_untouched_from(*line, 3);
        // mult on one _xyz must give exactly what run wrote, with a tolerance of 0.
        const _xyz v = m->mult(_xyz{c.in[0], c.in[1], c.in[2]});
        expect_channels_near({v.X, v.Y, v.Z}, c.out, 0);
    }
}

TEST(Matrix3, FoldingScales) {
    struct Case {
        const char* label;
        void (*fold)(_elem_matrix3_itf&);
        std::vector<float> result;
    };
    // account_before_scale3(2, 1, 1) doubles row 0, so the scale acts on the output, and
    // account_after_scale3 doubles column 0, acting on the input. With G swapping the first two
    // axes and doubling the third, account_before_matrix3 gives G·M: rows 0 and 1 swap and row 2
    // doubles. multby gives M·G: columns swap, so row 0 becomes 2 1 6. A two-entry _genmatrix
    // leaves k1to9 unchanged.
    const Case cases[] = {
        {"scale after the matrix scales rows",
         [](_elem_matrix3_itf& m) {
             dynamic_cast<_transformation_before_scale3_op_itf&>(m).account_before_scale3(2, 1, 1);
         },
         {2, 4, 6, 4, 5, 6, 7, 8, 9}},
        {"scale before the matrix scales columns",
         [](_elem_matrix3_itf& m) {
             dynamic_cast<_transformation_after_scale3_op_itf&>(m).account_after_scale3(2, 1, 1);
         },
         {2, 2, 3, 8, 5, 6, 14, 8, 9}},
        {"matrix after the matrix multiplies from the left",
         [](_elem_matrix3_itf& m) {
             dynamic_cast<_transformation_before_matrix3_op_itf&>(m).account_before_matrix3(
                 _genmatrix{0, 1, 0, 1, 0, 0, 0, 0, 2});
         },
         {4, 5, 6, 1, 2, 3, 14, 16, 18}},
        {"multby multiplies from the right",
         [](_elem_matrix3_itf& m) {
             Matrix g(create_matrix3(std::vector<float>{0, 1, 0, 1, 0, 0, 0, 0, 2}));
             m.multby(*g);
         },
         {2, 1, 6, 5, 4, 12, 8, 7, 18}},
        {"a genmatrix of other size folds as the identity",
         [](_elem_matrix3_itf& m) {
             dynamic_cast<_transformation_before_matrix3_op_itf&>(m).account_before_matrix3(
                 _genmatrix{2, 2});
         },
         k1to9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh matrix for each case keeps folds from piling up.
        Matrix m(create_matrix3(k1to9));
        c.fold(*m);
        EXPECT_EQ(genmatrix_of(*m), c.result);
    }
}

TEST(Matrix3, Inversion) {
    Matrix d(create_matrix3(2, 4, 8));
    d->invert();
    // The reciprocals of powers of two are exact in float, so plain equality holds.
    EXPECT_EQ(genmatrix_of(*d), (std::vector<float>{0.5f, 0, 0, 0, 0.25f, 0, 0, 0, 0.125f}));

    // Colorants to XYZ and back.
    Matrix m(create_matrix3(_xyz{0.4361f, 0.2225f, 0.0139f}, _xyz{0.3851f, 0.7169f, 0.0971f},
                            _xyz{0.1431f, 0.0606f, 0.7141f}));
    // Copying through _genmatrix gives inv the same entries while m itself stays uninverted.
    Matrix inv(create_matrix3(static_cast<_genmatrix>(*m)));
    inv->invert();
    // m sends (1, 1, 1) to the sum of its columns, and inv must bring that back to within 1e-6.
    const _xyz white = m->mult(_xyz{1, 1, 1});
    const _xyz rgb = inv->mult(white);
    expect_channels_near({rgb.X, rgb.Y, rgb.Z}, {1, 1, 1}, 1e-6f);

    // A singular matrix inverts to non-finite entries, without an error.
    Matrix zero(create_matrix3(0, 0, 0));
    EXPECT_NO_THROW(zero->invert());
    // At least one entry has to be non-finite; the test does not say which.
    bool non_finite = false;
    for (float v : genmatrix_of(*zero)) non_finite |= !std::isfinite(v);
    EXPECT_TRUE(non_finite);
}

TEST(Matrix3, EmptyLine) {
    Matrix m(create_matrix3(k1to9));
    // A line of zero pixels must stay empty through run.
    _cmss_line line(0);
    m->run(line);
    EXPECT_EQ(line.size(), 0u);
}

}  // namespace
