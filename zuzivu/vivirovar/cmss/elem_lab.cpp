// Relative XYZ <-> the Lab line encoding, and the clamps of the profile
// connection spaces.

#include <cmath>

#include "vivirovar/cmss/elem_simple.h"

namespace vov::cmss {

namespace {

// L*/100.390625 and (a*, b* + 128)*256/65535 from XYZ relative to the white.
class _relxyz2lab : public _transformation_op_itf {
public:
    void run(_cmss_line& line) const override {
        float* p = line.data();
        for (std::uint64_t i = 0, n = line.size(); i < n; ++i, p += _cmss_line::CHANNELS) {
            const float fx = f(p[0]);
            const float fy = f(p[1]);
            const float fz = f(p[2]);
            p[0] = (116.0f * fy - 16.0f) * 0.009961089f;
            p[1] = ((fx - fy) * 500.0f + 128.0f) * 0.0039063096f;
            p[2] = ((fy - fz) * 200.0f + 128.0f) * 0.0039063096f;
        }
    }
    bool is_identity() const override { return false; }
    std::string name() const override { return OP_NAME; }

private:
    static constexpr const char* OP_NAME = "RelXYZ2Lab";

    // The cube root above the CIE threshold, the linear segment below it
    // (negative values included, so no finite input gives a NaN).
    static float f(float t) {
        if (static_cast<double>(t) > 0.008856) return std::pow(t, 0.33333334f);
        return 7.787f * t + 0.13793103f;
    }
};

// XYZ relative to the white from the Lab line encoding; a negative L gives
// black.
class _lab2relxyz : public _transformation_op_itf {
public:
    void run(_cmss_line& line) const override {
        float* p = line.data();
        for (std::uint64_t i = 0, n = line.size(); i < n; ++i, p += _cmss_line::CHANNELS) {
            if (p[0] < 0.0f) {
                p[0] = p[1] = p[2] = 0.0f;
                continue;
            }
            const float fy = (100.390625f * p[0] + 16.0f) / 116.0f;
            const float fx = (255.99609375f * p[1] - 128.0f) / 500.0f + fy;
            const float fz = (255.99609375f * p[2] - 128.0f) / -200.0f + fy;
            p[0] = g(fx);
            p[1] = g(fy);
            p[2] = g(fz);
        }
    }
    bool is_identity() const override { return false; }
    std::string name() const override { return OP_NAME; }

private:
    static constexpr const char* OP_NAME = "Lab2RelXYZ";

    static float g(float f) {
        if (f > 0.20689656f) return f * f * f;
        return ((f - 0.13793103f) * 3.0f) * 0.20689656f * 0.20689656f;
    }
};

// Keeps L within the encoding and makes near-black exactly black: L below
// half a 16-bit step becomes (0, neutral, neutral), L above the encoding's
// top (L* 100.390625) becomes the top.
class _clamplab : public _transformation_op_itf {
public:
    void run(_cmss_line& line) const override {
        float* p = line.data();
        for (std::uint64_t i = 0, n = line.size(); i < n; ++i, p += _cmss_line::CHANNELS) {
            float l = p[0];
            if (l < kBlack)
                l = 0.0f;
            else if (l > kTop)
                l = kTop;
            p[0] = l;
            if (l < kBlack) {
                p[1] = G_LAB_NEUTRAL;
                p[2] = G_LAB_NEUTRAL;
            }
        }
    }
    bool is_identity() const override { return false; }
    std::string name() const override { return OP_NAME; }

private:
    static constexpr const char* OP_NAME = "ClampLab";
    static constexpr float kBlack = 7.6295109e-6f;  // 0.5 / 65535
    static constexpr float kTop = 1.0f;             // L* 100.390625
};

// XYZ connection values need no clamp; the element marks the place and is
// dropped by the optimiser.
class _clampxyz : public _transformation_op_itf {
public:
    explicit _clampxyz(const _xyz& white) : m_white(white) {}
    void run(_cmss_line&) const override {}
    bool is_identity() const override { return true; }
    std::string name() const override { return OP_NAME; }

private:
    static constexpr const char* OP_NAME = "ClampXYZ";
    _xyz m_white;  // kept with the element, not used by the clamp
};

}  // namespace

_transformation_op_itf* create_clampxyz(const _xyz& white) { return new _clampxyz(white); }
_transformation_op_itf* create_clamplab() { return new _clamplab(); }
_transformation_op_itf* create_relxyz2lab() { return new _relxyz2lab(); }
_transformation_op_itf* create_lab2relxyz() { return new _lab2relxyz(); }

}  // namespace vov::cmss
