/*
 * Implements the Matrix3 element: one 3 x 3 matrix m_m that run applies to channels 0 to 2 of each
 * pixel, carrying channel 3 over. The factories fill m_m from a diagonal, nine row-major values or
 * three colour columns. invert, multby and the account_* hooks then rewrite m_m in place,
 * multiplying on the left or right so that the merged element does what the two steps did in
 * sequence. mult and the _genmatrix conversion expose single colours and the nine values.
 */
#include "vivirovar/cmss/elem_matrix3.h"

#include <cfloat>
#include <cmath>

#include "vivirovar/cmss/cmss_errors.h"
#include "vivirovar/utils/linalg.h"
#include "vivirovar/utils/simd4.h"

namespace vov::cmss {

namespace {

constexpr const char* kSource = "zuzivu/vivirovar/cmss/elem_matrix3";
constexpr int kLineBadValueCount = 64;

constexpr const char* OP_NAME = "Matrix3";

using simd::v4sf;
using utils::linalg::_matrix;
using utils::linalg::_matrix3;

// Any size but nine gives the identity, so multby or account_before_matrix3 with such a value
// leaves m_m unchanged.
_matrix3 from_genmatrix(const _genmatrix& g) {
    if (g.size() != 9) return _matrix3(1.0f, 1.0f, 1.0f);
    return _matrix3(g[0], g[1], g[2], g[3], g[4], g[5], g[6], g[7], g[8]);
}

class _elem_matrix3 : public _elem_matrix3_itf,
                      public _transformation_before_scale3_op_itf,
                      public _transformation_after_scale3_op_itf,
                      public _transformation_before_matrix3_op_itf {
public:
    explicit _elem_matrix3(const _matrix3& m) : m_m(m) {}

    // c0, c1 and c2 are the columns of m_m with lane 3 at zero, so weighting them by x0, x1 and x2
    // gives M x in lanes 0 to 2; lane 3 is then restored from the input.
    void run(_cmss_line& line) const override {
        const v4sf c0 = column(0);
        const v4sf c1 = column(1);
        const v4sf c2 = column(2);
        const v4sf zero = simd::splat(0.0f);
        float* p = line.data();
        for (std::uint64_t i = 0, n = line.size(); i < n; ++i, p += _cmss_line::CHANNELS) {
            const v4sf x = simd::load4(p);
            // Row sums in the order m_j0*x0 + m_j1*x1 + m_j2*x2, from 0.
            v4sf r = zero + c0 * simd::splat(x[0]);
            r = r + c1 * simd::splat(x[1]);
            r = r + c2 * simd::splat(x[2]);
            r[3] = x[3];
            simd::store4(p, r);
        }
    }

    // FLT_MIN is the smallest normal float, so in practice each entry must equal the identity's
    // exactly.
    bool is_identity() const override {
        for (std::size_t j = 0; j < 3; ++j)
            for (std::size_t k = 0; k < 3; ++k)
                if (!(std::fabs(m_m[j][k] - (j == k ? 1.0f : 0.0f)) < FLT_MIN)) return false;
        return true;
    }

    std::string name() const override { return OP_NAME; }

    void invert() override { m_m = _matrix3(m_m.invert()); }

    // m_m becomes m_m times other, so other acts first: from the identity, multby(d) then
    // multby(a) gives d a, which applies a and then the scale d.
    void multby(const _elem_matrix3_itf& other) override {
        m_m = _matrix3(m_m * from_genmatrix(static_cast<_genmatrix>(other)));
    }

    _xyz mult(const _xyz& v) const override {
        _cmss_line line(1);
        float* p = line.pixel(0);
        p[0] = v.X;
        p[1] = v.Y;
        p[2] = v.Z;
        run(line);
        return _xyz{p[0], p[1], p[2]};
    }

    // The values are row-major: entry k is row k / 3, column k % 3, so g[5] is row 1, column 2.
    operator _genmatrix() const override {
        _genmatrix g(9);
        for (std::size_t k = 0; k < 9; ++k) g[k] = m_m[k / 3][k % 3];
        return g;
    }

    bool is_diag() const override {
        for (std::size_t j = 0; j < 3; ++j)
            for (std::size_t k = 0; k < 3; ++k)
                if (j != k && !(std::fabs(m_m[j][k]) < FLT_MIN)) return false;
        return true;
    }

    std::vector<float> get_diag() const override { return {m_m[0][0], m_m[1][1], m_m[2][2]}; }

    // This matrix follows a Scale3, so the scale acts first: m_m times diag(s) multiplies column i
    // by s_i.
    void account_after_scale3(float s0, float s1, float s2) override {
        m_m = _matrix3(m_m * _matrix3(s0, s1, s2));
    }

    // This matrix comes before a Scale3: diag(s) times m_m multiplies row i by s_i.
    void account_before_scale3(float s0, float s1, float s2) override {
        m_m = _matrix3(_matrix3(s0, s1, s2) * m_m);
    }

    void account_before_matrix3(const _genmatrix& m) override {
        m_m = _matrix3(from_genmatrix(m) * m_m);
    }

private:
    v4sf column(std::size_t k) const { return v4sf{m_m[0][k], m_m[1][k], m_m[2][k], 0.0f}; }

    _matrix3 m_m;
};

}  // namespace

_elem_matrix3_itf* create_matrix3() { return new _elem_matrix3(_matrix3(1.0f, 1.0f, 1.0f)); }

// Unlike the _genmatrix overload, a wrong count here is an error rather than the identity.
_elem_matrix3_itf* create_matrix3(const std::vector<float>& v) {
    if (v.size() == 3) return new _elem_matrix3(_matrix3(v[0], v[1], v[2]));
    if (v.size() == 9)
        return new _elem_matrix3(_matrix3(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]));
    cmss_fail<_brxerror_logic>(kSource, kLineBadValueCount,
                               "Values supplied are not for diagonal or full matrix");
}

_elem_matrix3_itf* create_matrix3(const float (&m)[9]) {
    return create_matrix3(std::vector<float>(m, m + 9));
}

_elem_matrix3_itf* create_matrix3(float d0, float d1, float d2) {
    return create_matrix3(std::vector<float>{d0, d1, d2});
}

// Each colour becomes a column, so (1, 0, 0) maps to c0; with rXYZ, gXYZ and bXYZ this takes
// linear RGB to XYZ.
_elem_matrix3_itf* create_matrix3(const _xyz& c0, const _xyz& c1, const _xyz& c2) {
    return new _elem_matrix3(_matrix3(c0.X, c1.X, c2.X, c0.Y, c1.Y, c2.Y, c0.Z, c1.Z, c2.Z));
}

_elem_matrix3_itf* create_matrix3(const _genmatrix& g) { return new _elem_matrix3(from_genmatrix(g)); }

}  // namespace vov::cmss
