#pragma once
// Small dense linear algebra in single precision.
//
// _vector is a numeric float array (a std::valarray<float> with a Euclidean
// norm); _matrix is a row-major matrix of _vector rows with value semantics;
// _matrix3 is its 3 x 3 form, used by the colour code for primaries,
// adaptations and pipeline matrices:
//
//   _matrix3 rgb2xyz(Xr, Xg, Xb, Yr, Yg, Yb, Zr, Zg, Zb);   // primaries as columns
//   _matrix3 xyz2rgb(rgb2xyz.invert());
//   float y = rgb2xyz[1][0];                               // row 1, column 0
//
// Every operation is computed in float, in a fixed order (products sum from
// k = 0 upward starting at 0), so results are reproducible to the last bit.
// invert() never reports a singular matrix: a zero pivot spreads infinities
// and NaNs through the result, and callers use it as it comes. Operands of
// incompatible shapes are a programming error (_brxerror_logic).

#include <cstddef>
#include <initializer_list>
#include <valarray>
#include <vector>

namespace vov::utils::linalg {

class _vector : public std::valarray<float> {
public:
    using std::valarray<float>::valarray;
    _vector() = default;
    _vector(const std::valarray<float>& v) : std::valarray<float>(v) {}

    // Euclidean norm, summed in float from element 0 upward; 0 when empty.
    float length() const;
};

class _matrix {
public:
    // A rows x cols matrix of zeros.
    _matrix(std::size_t rows, std::size_t cols);

    // An n x n matrix with value on the diagonal and 0 elsewhere.
    static _matrix mkdiag(std::size_t n, float value);

    std::size_t rows() const { return m_rows; }
    std::size_t cols() const { return m_cols; }

    // Row i; element (i, j) is m[i][j].
    _vector& operator[](std::size_t i) { return m_data[i]; }
    const _vector& operator[](std::size_t i) const { return m_data[i]; }

    _matrix transpose() const;
    _matrix operator+(const _matrix& other) const;
    _matrix operator-(const _matrix& other) const;
    // Matrix product, this on the left.
    _matrix operator*(const _matrix& other) const;
    _matrix operator*(float s) const;
    // Divides every element by s (a true division, not a product with 1/s).
    _matrix operator/(float s) const;

    // Inverse of a square matrix (Gauss-Jordan with partial pivoting); for a
    // rows < cols matrix the right inverse A'(AA')^-1, for rows > cols the
    // left inverse (A'A)^-1 A'. The result is cols x rows.
    _matrix invert() const;

private:
    std::vector<_vector> m_data;
    std::size_t m_rows = 0;
    std::size_t m_cols = 0;
};

class _matrix3 : public _matrix {
public:
    // The 3 x 3 zero matrix.
    _matrix3();
    // diag(d0, d1, d2).
    _matrix3(float d0, float d1, float d2);
    // Nine values row by row: mRK goes to row R, column K.
    _matrix3(float m00, float m01, float m02, float m10, float m11, float m12, float m20,
             float m21, float m22);
    // The first nine elements of v, row by row; v must hold at least nine.
    explicit _matrix3(const _vector& v);
    // A copy of m with m's shape (callers pass 3 x 3 results of products and
    // inverses).
    _matrix3(const _matrix& m);
};

}  // namespace vov::utils::linalg
