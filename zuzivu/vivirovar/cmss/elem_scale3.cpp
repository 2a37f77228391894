// Per-channel scale and offset of channels 0, 1, 2.

#include <cfloat>
#include <cmath>

#include "vivirovar/cmss/elem_simple.h"
#include "vivirovar/utils/simd4.h"
#include "zuzivu/throwif.h"

namespace vov::cmss {

namespace {

constexpr const char* kSource = "zuzivu/vivirovar/cmss/elem_scale3";

using simd::v4sf;

// Besides scaling, it folds a Scale3 that follows it into its own factors, so the pipeline can
// drop the later element.
class _elem_scale3 : public _elem_scale3_itf, public _transformation_before_scale3_op_itf {
public:
    _elem_scale3(float s0, float s1, float s2) : m_s{s0, s1, s2} {}

    void run(_cmss_line& line) const override {
        const v4sf s = {m_s[0], m_s[1], m_s[2], 1.0f};
        float* p = line.data();
        for (std::uint64_t i = 0, n = line.size(); i < n; ++i, p += _cmss_line::CHANNELS) {
            const v4sf x = simd::load4(p);
            // Lane 3 has factor 1 and is then restored from x, so only channels 0..2 change and
            // channels past 3 are never read.
            v4sf r = x * s;
            r[3] = x[3];
            simd::store4(p, r);
        }
    }
    // Only factors of exactly 1 leave a line unchanged.
    bool is_identity() const override {
        for (float s : m_s)
            if (!(std::fabs(s - 1.0f) < FLT_MIN)) return false;
        return true;
    }
    std::string name() const override { return OP_NAME; }
    float operator[](std::uint64_t i) const override {
        VOV_ASSERT(i < 3);
        return m_s[i];
    }

    // Multiplies in a following scale: factors (2, 1, 1) then (0.5, 3, 1) become (1, 3, 1), the
    // same result as running both.
    void account_before_scale3(float s0, float s1, float s2) override {
        m_s[0] = m_s[0] * s0;
        m_s[1] = m_s[1] * s1;
        m_s[2] = m_s[2] * s2;
    }

private:
    static constexpr const char* OP_NAME = "Scale3";
    float m_s[3];
};

// Unlike Scale3 it absorbs nothing; its offsets stay as created.
class _elem_shift3 : public _elem_shift3_itf {
public:
    _elem_shift3(float o0, float o1, float o2) : m_o{o0, o1, o2} {}

    void run(_cmss_line& line) const override {
        const v4sf o = {m_o[0], m_o[1], m_o[2], 0.0f};
        float* p = line.data();
        for (std::uint64_t i = 0, n = line.size(); i < n; ++i, p += _cmss_line::CHANNELS) {
            const v4sf x = simd::load4(p);
            // Lane 3 gets offset 0 and is restored from x anyway, so only channels 0..2 move.
            v4sf r = x + o;
            r[3] = x[3];
            simd::store4(p, r);
        }
    }
    bool is_identity() const override {
        for (float o : m_o)
            if (!(std::fabs(o) < FLT_MIN)) return false;
        return true;
    }
    std::string name() const override { return OP_NAME; }
    // Indices 0 to 2 only; anything larger is a logic error by VOV_ASSERT.
    float operator[](std::uint64_t i) const override {
        VOV_ASSERT(i < 3);
        return m_o[i];
    }

private:
    static constexpr const char* OP_NAME = "Shift3";
    float m_o[3];
};

}  // namespace

_elem_scale3_itf* create_scale3(float s) { return new _elem_scale3(s, s, s); }

_elem_scale3_itf* create_scale3(const std::vector<float>& v) {
    VOV_ASSERT(v.size() >= 3);
    return new _elem_scale3(v[0], v[1], v[2]);
}

_elem_shift3_itf* create_shift3(const std::vector<float>& v) {
    VOV_ASSERT(v.size() >= 3);
    return new _elem_shift3(v[0], v[1], v[2]);
}

}  // namespace vov::cmss
