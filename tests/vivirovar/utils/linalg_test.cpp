/*
 * Tests the linalg _matrix, _matrix3 and _vector types. The cases cover constructor layouts,
 * arithmetic, deep copies, shape errors, pivoted inversion, pseudo-inverses of non-square matrices
 * and vector length. from_rows builds a _matrix from nested lists, and expect_near_matrix checks
 * shapes before comparing every element within a tolerance. Shape mismatches throw
 * _brxerror_logic, while a singular matrix inverts without an exception into non-finite values.
 */
#include "vivirovar/utils/linalg.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "vivirovar/zorerror.h"

namespace {

using vov::utils::linalg::_matrix;
using vov::utils::linalg::_matrix3;
using vov::utils::linalg::_vector;

_matrix from_rows(const std::vector<std::vector<float>>& rows) {
    // The column count comes from the first row; an empty list gives a 0 x 0 matrix.
    _matrix m(rows.size(), rows.empty() ? 0 : rows[0].size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        for (std::size_t j = 0; j < rows[i].size(); ++j) m[i][j] = rows[i][j];
    return m;
}

void expect_near_matrix(const _matrix& actual, const _matrix& expected, float tolerance) {
    // ASSERT returns on a shape mismatch, so the element loop never indexes past the smaller
    // matrix.
    ASSERT_EQ(actual.rows(), expected.rows());
    ASSERT_EQ(actual.cols(), expected.cols());
    for (std::size_t i = 0; i < actual.rows(); ++i)
        for (std::size_t j = 0; j < actual.cols(); ++j)
            EXPECT_NEAR(actual[i][j], expected[i][j], tolerance) << "at (" << i << ", " << j << ")";
}

TEST(Linalg, ConstructorsLayOutRowsAndColumns) {
    // Nine arguments fill row by row: the fourth becomes m[1][0] and the seventh m[2][0].
    const _matrix3 m(1, 2, 3, 4, 5, 6, 7, 8, 9);
    ASSERT_EQ(m.rows(), 3u);
    ASSERT_EQ(m.cols(), 3u);
    EXPECT_EQ(m[0][0], 1);
    EXPECT_EQ(m[0][2], 3);
    EXPECT_EQ(m[1][0], 4);
    EXPECT_EQ(m[2][0], 7);
    EXPECT_EQ(m[2][1], 8);
    const _matrix t = m.transpose();
    EXPECT_EQ(t[0][0], 1);
    EXPECT_EQ(t[0][1], 4);
    EXPECT_EQ(t[0][2], 7);

    // Three arguments make a diagonal matrix, the default _matrix3 is all zeros, and mkdiag(n, v)
    // puts v on an n x n diagonal, with n = 0 giving an empty matrix.
    expect_near_matrix(_matrix3(2, 3, 4), from_rows({{2, 0, 0}, {0, 3, 0}, {0, 0, 4}}), 0);
    expect_near_matrix(_matrix3(), _matrix(3, 3), 0);
    expect_near_matrix(_matrix::mkdiag(3, 1), from_rows({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}), 0);
    const _matrix empty = _matrix::mkdiag(0, 5);
    EXPECT_EQ(empty.rows(), 0u);
    EXPECT_EQ(empty.cols(), 0u);

    const _vector v{9, 8, 7, 6, 5, 4, 3, 2, 1, 0};
    // A _matrix3 built from a vector takes its first nine elements row by row and leaves the
    // tenth, 0, unused; a vector of three elements throws instead.
    expect_near_matrix(_matrix3(v), from_rows({{9, 8, 7}, {6, 5, 4}, {3, 2, 1}}), 0);

    const _matrix z(2, 3);
    expect_near_matrix(z, from_rows({{0, 0, 0}, {0, 0, 0}}), 0);
    const _matrix zt = z.transpose();
    EXPECT_EQ(zt.rows(), 3u);
    EXPECT_EQ(zt.cols(), 2u);
}

TEST(Linalg, ArithmeticAndValueSemantics) {
    const _matrix a = from_rows({{1, 2, 3}, {4, 5, 6}});
    const _matrix b = from_rows({{1, 0}, {0, 1}, {2, -1}});
    expect_near_matrix(a * b, from_rows({{7, -1}, {16, -1}}), 0);
    expect_near_matrix(a + a, from_rows({{2, 4, 6}, {8, 10, 12}}), 0);
    // Scalar multiplication binds first: a - 2a = -a.
    expect_near_matrix(a - a * 2.0f, from_rows({{-1, -2, -3}, {-4, -5, -6}}), 0);

    // A true division: each element is the correctly rounded quotient.
    const _matrix q = from_rows({{1, 2, 10}, {0.1f, 7, -5}}) / 3.0f;
    const float divided[2][3] = {{1 / 3.0f, 2 / 3.0f, 10 / 3.0f}, {0.1f / 3.0f, 7 / 3.0f, -5 / 3.0f}};
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_EQ(q[i][j], divided[i][j]);

    // Copies are deep; assignment takes over the other shape.
    _matrix c = a;
    c[0][0] = 100;
    EXPECT_EQ(a[0][0], 1);
    c = b;
    EXPECT_EQ(c.rows(), 3u);
    EXPECT_EQ(c.cols(), 2u);
    c[2][0] = -7;
    EXPECT_EQ(b[2][0], 2);

    // A product of 3 x 3 matrices converts back to _matrix3.
    const _matrix3 p = _matrix3(1, 2, 3) * _matrix3(4, 5, 6);
    expect_near_matrix(p, _matrix3(4, 10, 18), 0);
}

TEST(Linalg, IncompatibleShapesAreLogicErrors) {
    const _matrix a(2, 3);
    const _matrix b(2, 2);
    EXPECT_THROW(a + b, vov::_brxerror_logic);
    EXPECT_THROW(a - b, vov::_brxerror_logic);
    // Multiplying 2 x 3 by 2 x 3 fails because the inner sizes are 3 and 2.
    EXPECT_THROW(a * a, vov::_brxerror_logic);
    EXPECT_THROW(_matrix3(_vector{1, 2, 3}), vov::_brxerror_logic);
}

TEST(Linalg, SquareInverse) {
    // The pivot for each column is the row of largest magnitude, and on a tie the upper row stays;
    // these cases reach each branch.
    const std::vector<std::vector<std::vector<float>>> cases = {
        {{0, 1}, {1, 0}},                      // the first column forces a row exchange
        {{1, 2}, {-2, 1}},                     // row 1 is the first pivot row
        {{2, 1}, {-2, 1}},                     // tie: row 0 stays the pivot row
        {{4, -2, 1}, {3, 6, -4}, {2, 1, 8}},   // general
        {{0, 2, 1}, {1, 0, 0}, {3, 1, 5}},     // zero on the diagonal
        {{2, 0, 0}, {0, 4, 0}, {0, 0, 8}},     // diagonal
        {{1, 2, 0, 0}, {3, 4, 1, 0}, {0, 1, 5, 2}, {1, 0, 0, 3}},
    };
    for (const auto& rows : cases) {
        const _matrix a = from_rows(rows);
        SCOPED_TRACE(testing::Message() << rows.size() << "x" << rows.size() << " starting "
                                        << rows[0][0] << ", " << rows[0][1]);
        const _matrix inv = a.invert();
        const _matrix id = _matrix::mkdiag(a.rows(), 1);
        // Both products must give the identity, within 2e-6 per element.
        expect_near_matrix(a * inv, id, 2e-6f);
        expect_near_matrix(inv * a, id, 2e-6f);
    }
    // A diagonal matrix inverts to exact reciprocals and a row exchange to itself, so both are
    // compared with zero tolerance.
    expect_near_matrix(_matrix3(2, 4, 8).invert(), _matrix3(0.5f, 0.25f, 0.125f), 0);
    expect_near_matrix(from_rows({{0, 1}, {1, 0}}).invert(), from_rows({{0, 1}, {1, 0}}), 0);
}

TEST(Linalg, PivotChoiceShowsInTheLastBit) {
    // With the row of largest magnitude as pivot, (0, 0) of the inverse of
    // [[1, 2], [-2, 1]] is 0.2f exactly; eliminating without the exchange
    // gives the float below it.
    EXPECT_EQ(from_rows({{1, 2}, {-2, 1}}).invert()[0][0], 0x1.99999ap-3f);
    // On equal magnitudes the upper row stays: exchanging would give
    // 0x1.e1e1e2p-2 instead.
    EXPECT_EQ(from_rows({{1, -9}, {-1, -8}}).invert()[0][0], 0x1.e1e1ep-2f);
}

TEST(Linalg, SingularMatrixGivesNonFiniteValuesWithoutError) {
    // inv starts as 0 x 0, so the assignment must take over the 3 x 3 shape.
    _matrix inv(0, 0);
    // The all-zero matrix is singular, yet invert does not throw; callers must check the result
    // for non-finite values.
    EXPECT_NO_THROW(inv = _matrix3().invert());
    ASSERT_EQ(inv.rows(), 3u);
    bool non_finite = false;
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j) non_finite |= !std::isfinite(inv[i][j]);
    EXPECT_TRUE(non_finite);
}

TEST(Linalg, PseudoInverseOfNonSquareMatrices) {
    // Wide matrices of full row rank get a right inverse, tall ones of full
    // column rank a left inverse; both reproduce A from A * A+ * A.
    const _matrix wide = from_rows({{1, 2, 3}, {0, 1, 4}});
    // A 2 x 3 matrix of full row rank gets a 3 x 2 right inverse, so only wide * wide_inv is the
    // identity.
    const _matrix wide_inv = wide.invert();
    EXPECT_EQ(wide_inv.rows(), 3u);
    EXPECT_EQ(wide_inv.cols(), 2u);
    expect_near_matrix(wide * wide_inv, _matrix::mkdiag(2, 1), 2e-6f);
    expect_near_matrix(wide * wide_inv * wide, wide, 1e-5f);

    const _matrix tall = from_rows({{1, 0}, {2, 1}, {-1, 3}});
    // A 3 x 2 matrix of full column rank gets a 2 x 3 left inverse, so only tall_inv * tall is the
    // identity.
    const _matrix tall_inv = tall.invert();
    EXPECT_EQ(tall_inv.rows(), 2u);
    EXPECT_EQ(tall_inv.cols(), 3u);
    expect_near_matrix(tall_inv * tall, _matrix::mkdiag(2, 1), 2e-6f);
    expect_near_matrix(tall * tall_inv * tall, tall, 1e-5f);
}

TEST(Linalg, VectorLength) {
    // length is the Euclidean norm: (3, 4) gives 5, an empty vector 0, and dividing (0, 6, 8) by
    // 10 normalises it.
    EXPECT_EQ(_vector({3, 4}).length(), 5.0f);
    EXPECT_EQ(_vector().length(), 0.0f);
    _vector v{0, 6, 8};
    v /= v.length();
    EXPECT_FLOAT_EQ(v[1], 0.6f);
    EXPECT_FLOAT_EQ(v[2], 0.8f);
}

}  // namespace
