// The complement of subtractive (CMY, CMYK) device channels.

#include "vivirovar/cmss/elem_simple.h"
#include "vivirovar/utils/simd4.h"
#include "zuzivu/throwif.h"

namespace vov::cmss {

namespace {

constexpr const char* kSource = "zuzivu/vivirovar/cmss/elem_subtractive";

using simd::v4sf;

// m_n is the count of leading channels complemented in each pixel, fixed at creation.
class _subtractive : public _transformation_op_itf {
public:
    explicit _subtractive(std::uint64_t n) : m_n(n) {}

    void run(_cmss_line& line) const override {
        // Channels go four at a time by vector, then the remainder one by one: for n = 7, one
        // block covers 0..3 and the scalar loop 4..6.
        const std::uint64_t blocks = m_n / 4;
        const std::uint64_t rest = m_n % 4;
        const v4sf one = simd::splat(1.0f);
        float* p = line.data();
        for (std::uint64_t i = 0, n = line.size(); i < n; ++i, p += _cmss_line::CHANNELS) {
            std::uint64_t j = 0;
            for (std::uint64_t b = 0; b < blocks; ++b, j += 4)
                simd::store4(p + j, one - simd::load4(p + j));
            for (std::uint64_t r = 0; r < rest; ++r, ++j) p[j] = 1.0f - p[j];
        }
    }
    bool is_identity() const override { return false; }
    std::string name() const override { return OP_NAME; }

private:
    static constexpr const char* OP_NAME = "CMY(K) Subtraction";
    std::uint64_t m_n;
};

}  // namespace

_transformation_op_itf* create_subtractive(std::uint64_t n) {
    // Bounding n by the line's channel count keeps every write inside one pixel record; n = 0
    // leaves pixels unchanged.
    VOV_ASSERT(n <= _cmss_line::CHANNELS);
    return new _subtractive(n);
}

}  // namespace vov::cmss
