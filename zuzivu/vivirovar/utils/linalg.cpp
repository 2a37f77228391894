/*
 * Implements the float vector and matrix operations. Each arithmetic operator first asserts that
 * the shapes are compatible, then builds a fresh zero matrix of the result shape and fills it
 * element by element. invert reduces a non-square input to a square inverse through a product with
 * its transpose. invert_square eliminates on a working copy next to an identity matrix that
 * becomes the result.
 */
#include "vivirovar/utils/linalg.h"

#include <cmath>
#include <utility>

#include "zuzivu/throwif.h"

namespace vov::utils::linalg {

namespace {
constexpr const char* kSource = "zuzivu/vivirovar/utils/linalg";

// Gauss-Jordan elimination with partial pivoting on a square matrix. There is
// no singularity test: a zero pivot makes its reciprocal infinite.
_matrix invert_square(const _matrix& a) {
    const std::size_t n = a.rows();
    _matrix w = a;
    _matrix inv = _matrix::mkdiag(n, 1.0f);
    for (std::size_t i = 0; i < n; ++i) {
        // The last row has nothing below it, so it gets no pivot search. Rows of w and inv are
        // swapped together so that inv keeps every row operation applied so far. Example: for [[0,
        // 1], [2, 0]], row 1 is swapped up and scaled by 0.5, and back substitution leaves [[0,
        // 0.5], [1, 0]].
        if (i + 1 < n) {
            std::size_t p = i;
            float best = std::fabs(w[i][i]);
            for (std::size_t k = i + 1; k < n; ++k) {
                const float v = std::fabs(w[k][i]);
                if (v > best) {
                    p = k;
                    best = v;
                }
            }
            if (p != i) {
                std::swap(w[i], w[p]);
                std::swap(inv[i], inv[p]);
            }
        }
        // Scaling the pivot row to a leading 1 lets the loop below subtract w[k][i] times it from
        // each later row, which clears column i under the diagonal.
        const float s = 1.0f / w[i][i];
        for (std::size_t j = 0; j < n; ++j) {
            w[i][j] = w[i][j] * s;
            inv[i][j] = inv[i][j] * s;
        }
        for (std::size_t k = i + 1; k < n; ++k) {
            const float f = w[k][i];
            for (std::size_t j = 0; j < n; ++j) {
                w[k][j] = w[k][j] - f * w[i][j];
                inv[k][j] = inv[k][j] - f * inv[i][j];
            }
        }
    }
    // Back substitution on the right-hand side only: w is unit upper
    // triangular now, and the entries read below are final.
    for (std::size_t i = n; i-- > 1;) {
        for (std::size_t k = i; k-- > 0;) {
            const float f = w[k][i];
            for (std::size_t j = 0; j < n; ++j) inv[k][j] = inv[k][j] - f * inv[i][j];
        }
    }
    return inv;
}
}  // namespace

float _vector::length() const {
    float sum = 0.0f;
    for (std::size_t i = 0; i < size(); ++i) sum = sum + (*this)[i] * (*this)[i];
    return std::sqrt(sum);
}

// Each row starts as a zero _vector of cols elements; the constructors, mkdiag and every operator
// build on this zero fill.
_matrix::_matrix(std::size_t rows, std::size_t cols)
    : m_data(rows, _vector(0.0f, cols)), m_rows(rows), m_cols(cols) {}

_matrix _matrix::mkdiag(std::size_t n, float value) {
    _matrix m(n, n);
    for (std::size_t i = 0; i < n; ++i) m[i][i] = value;
    return m;
}

_matrix _matrix::transpose() const {
    _matrix t(m_cols, m_rows);
    for (std::size_t i = 0; i < m_rows; ++i)
        for (std::size_t j = 0; j < m_cols; ++j) t[j][i] = m_data[i][j];
    return t;
}

_matrix _matrix::operator+(const _matrix& other) const {
    // A shape mismatch throws before any result is allocated; the same holds for operator-.
    VOV_ASSERT(( m_rows == other.m_rows ) && ( m_cols == other.m_cols ));
    _matrix r(m_rows, m_cols);
    for (std::size_t i = 0; i < m_rows; ++i)
        for (std::size_t j = 0; j < m_cols; ++j) r[i][j] = m_data[i][j] + other[i][j];
    return r;
}

_matrix _matrix::operator-(const _matrix& other) const {
    VOV_ASSERT(( m_rows == other.m_rows ) && ( m_cols == other.m_cols ));
    _matrix r(m_rows, m_cols);
    for (std::size_t i = 0; i < m_rows; ++i)
        for (std::size_t j = 0; j < m_cols; ++j) r[i][j] = m_data[i][j] - other[i][j];
    return r;
}

_matrix _matrix::operator*(const _matrix& other) const {
    // The inner dimensions must agree: a 2 x 3 matrix times a 3 x 4 matrix gives a 2 x 4 matrix.
    VOV_ASSERT(m_cols == other.m_rows);
    _matrix r(m_rows, other.m_cols);
    for (std::size_t i = 0; i < m_rows; ++i)
        for (std::size_t j = 0; j < other.m_cols; ++j) {
            float sum = 0.0f;
            for (std::size_t k = 0; k < m_cols; ++k) sum = sum + m_data[i][k] * other[k][j];
            r[i][j] = sum;
        }
    return r;
}

_matrix _matrix::operator*(float s) const {
    _matrix r(m_rows, m_cols);
    for (std::size_t i = 0; i < m_rows; ++i)
        for (std::size_t j = 0; j < m_cols; ++j) r[i][j] = s * m_data[i][j];
    return r;
}

_matrix _matrix::operator/(float s) const {
    _matrix r(m_rows, m_cols);
    for (std::size_t i = 0; i < m_rows; ++i)
        for (std::size_t j = 0; j < m_cols; ++j) r[i][j] = m_data[i][j] / s;
    return r;
}

_matrix _matrix::invert() const {
    // Wide case: for a 2 x 3 matrix, this * t is 2 x 2 and gets inverted. t, which is 3 x 2, times
    // that inverse gives the 3 x 2 right inverse.
    if (m_rows < m_cols) {
        const _matrix t = transpose();
        return t * invert_square(*this * t);
    }
    // Tall case: t * this is cols x cols, so only that small square is inverted before the product
    // with t.
    if (m_rows > m_cols) {
        const _matrix t = transpose();
        return invert_square(t * *this) * t;
    }
    return invert_square(*this);
}

_matrix3::_matrix3() : _matrix(3, 3) {}

_matrix3::_matrix3(float d0, float d1, float d2) : _matrix(3, 3) {
    (*this)[0][0] = d0;
    (*this)[1][1] = d1;
    (*this)[2][2] = d2;
}

_matrix3::_matrix3(float m00, float m01, float m02, float m10, float m11, float m12, float m20,
                   float m21, float m22)
    : _matrix(3, 3) {
    const float v[9] = {m00, m01, m02, m10, m11, m12, m20, m21, m22};
    // k / 3 picks the row and k % 3 the column, so k = 5 goes to row 1, column 2.
    for (std::size_t k = 0; k < 9; ++k) (*this)[k / 3][k % 3] = v[k];
}

_matrix3::_matrix3(const _vector& v) : _matrix(3, 3) {
    // Elements after the ninth are ignored.
    VOV_ASSERT(v.size() >= 9);
    for (std::size_t k = 0; k < 9; ++k) (*this)[k / 3][k % 3] = v[k];
}

_matrix3::_matrix3(const _matrix& m) : _matrix(m) {}

}  // namespace vov::utils::linalg
