// Grey <-> XYZ and grey <-> Lab elements of grey profiles.

#include "vivirovar/cmss/elem_simple.h"
#include "vivirovar/utils/simd4.h"

namespace vov::cmss {

namespace {

using simd::v4sf;

// Grey in channel 0 times the white.
class _elem_gray2xyz : public _transformation_op_itf {
public:
    // Keeps the white whose X, Y and Z the grey value scales.
    explicit _elem_gray2xyz(const _xyz& white) : m_white(white) {}

    // Channel 0 is spread over all four lanes and multiplied by (X, Y, Z, 0), then lane 3 is
    // restored from the input. With D65 as the white, grey 0.5 gives (0.475, 0.5, 0.544).
    void run(_cmss_line& line) const override {
        const v4sf w = {m_white.X, m_white.Y, m_white.Z, 0.0f};
        float* p = line.data();
        for (std::uint64_t i = 0, n = line.size(); i < n; ++i, p += _cmss_line::CHANNELS) {
            const v4sf x = simd::load4(p);
            v4sf r = simd::splat(x[0]) * w;
            r[3] = x[3];
            simd::store4(p, r);
        }
    }
    bool is_identity() const override { return false; }
    std::string name() const override { return OP_NAME; }

private:
    static constexpr const char* OP_NAME = "Gray2XYZ";
    _xyz m_white;
};

// The grey is L of the Lab line encoding; a* and b* become neutral.
class _elem_gray2lab : public _transformation_op_itf {
public:
    // Channel 0 is left untouched and read as L; only channels 1 and 2 are overwritten.
    void run(_cmss_line& line) const override {
        float* p = line.data();
        for (std::uint64_t i = 0, n = line.size(); i < n; ++i, p += _cmss_line::CHANNELS) {
            p[1] = G_LAB_NEUTRAL;
            p[2] = G_LAB_NEUTRAL;
        }
    }
    bool is_identity() const override { return false; }
    std::string name() const override { return OP_NAME; }

private:
    static constexpr const char* OP_NAME = "Gray2Lab";
};

// Y relative to the white's Y.
class _elem_xyz2gray : public _transformation_op_itf {
public:
    // The reciprocal of the white's Y is computed once; run multiplies by it.
    explicit _elem_xyz2gray(const _xyz& white) : m_k(1.0f / white.Y) {}

    // Only channel 0 is written: with white Y 1.0, Y 0.25 gives grey 0.25, while channels 1 and 2
    // keep Y and Z.
    void run(_cmss_line& line) const override {
        float* p = line.data();
        for (std::uint64_t i = 0, n = line.size(); i < n; ++i, p += _cmss_line::CHANNELS)
            p[0] = p[1] * m_k;
    }
    bool is_identity() const override { return false; }
    std::string name() const override { return OP_NAME; }

private:
    static constexpr const char* OP_NAME = "XYZ2Gray";
    float m_k;
};

// Channel 0 already holds L, which is the grey.
class _elem_lab2gray : public _transformation_op_itf {
public:
    // Does nothing and reports identity, since Lab channel 0 already holds the grey.
    void run(_cmss_line&) const override {}
    bool is_identity() const override { return true; }
    std::string name() const override { return OP_NAME; }

private:
    static constexpr const char* OP_NAME = "Lab2Gray";
};

}  // namespace

// Each factory returns a new raw element that the caller owns.
_transformation_op_itf* create_gray2xyz(const _xyz& white) { return new _elem_gray2xyz(white); }
_transformation_op_itf* create_gray2lab() { return new _elem_gray2lab(); }
_transformation_op_itf* create_xyz2gray(const _xyz& white) { return new _elem_xyz2gray(white); }
_transformation_op_itf* create_lab2gray() { return new _elem_lab2gray(); }

}  // namespace vov::cmss
