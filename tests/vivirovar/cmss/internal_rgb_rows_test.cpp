// The one-pass kernel from the internal image to RGB samples against the
// element-by-element path it stands for: Vav -> DEF by the colour
// converter, the chain's elements on a line, the sample tables by index.
// Every sample must come out with the same bits, over brightness on both
// sides of B0 and past the largest float, chromaticity outside the unit
// disc, highlights the rendering pulls back, NaN, and row lengths that end
// inside and on a group of eight or sixteen, in each of the kernel's forms.

#include "vivirovar/cmss/internal_rgb_rows.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "vivirovar/bitmap_image.h"
#include "vivirovar/cmss/cms.h"
#include "vivirovar/cmss/cmss_line.h"
#include "vivirovar/cmss/elem_matrix3.h"
#include "vivirovar/cmss/elem_mdcurves.h"
#include "vivirovar/cmss/elem_simple.h"
#include "vivirovar/cmss/transform.h"
#include "vivirovar/color.h"
#include "vivirovar/colorspace.h"
#include "vivirovar/utils/cpu_features.h"
#include "vivirovar/utils/float_exp_log.h"

namespace {

using namespace vov;
using namespace vov::cmss;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

using _form = _internal_rgb_rows::_form;

// Each test runs the kernel in one form, skipped where the processor lacks it.
class InternalRgbRows : public ::testing::TestWithParam<_form> {
protected:
    static void SetUpTestSuite() { color::color_init(); }
    void SetUp() override {
        if (!utils::exp_log_vectorised()) GTEST_SKIP() << "the kernel needs AVX2 and FMA";
        if (GetParam() == _form::sixteen && !utils::cpu_has_avx512())
            GTEST_SKIP() << "the sixteen-lane form needs AVX-512 (F, DQ, BW, VL, VBMI)";
    }
    std::optional<_internal_rgb_rows> kernel_of(const _transop_vect& chain, std::size_t last) const {
        return _internal_rgb_rows::of(chain, 0, last, GetParam());
    }
};

// Planes of n pixels: the edge values, then a sweep of b over
// [-0.5, b_max + 1] with chromaticity on circles inside and outside the unit
// disc.
struct _planes {
    std::vector<float> b, e, f;

    _planes(int n, float b_max) {
        const float edges[][3] = {
            {0.f, 0.f, 0.f},        {-1.f, 0.1f, 0.1f},      {1.f, 0.f, 0.f},   {1.0000001f, 0.3f, -0.2f},
            {b_max, 0.1f, 0.f},     {b_max + 0.5f, 0.f, 0.f}, {kNaN, 0.1f, 0.1f}, {2.f, kNaN, 0.f},
            {3.f, 1.2f, 0.5f},      {3.f, 0.f, 0.f},          {6.f, -0.7f, 0.6f}, {1.5f, 0.6f, 0.79f},
            {0.f, -0.1f, -0.2f},  // black whose products are all -0: the sums start from +0
        };
        for (int i = 0; i < n; ++i) {
            if (i < int(std::size(edges))) {
                b.push_back(edges[i][0]);
                e.push_back(edges[i][1]);
                f.push_back(edges[i][2]);
                continue;
            }
            const float t = float(i) / float(n);
            const float radius = 1.3f * float((i * 7) % 11) / 10.f;
            b.push_back(-0.5f + t * (b_max + 1.5f));
            e.push_back(radius * std::cos(float(i)));
            f.push_back(radius * std::sin(float(i)));
        }
    }
};

// The element path: rows of the planes into DEF on a line, then elements
// [0, last) of the chain.
std::unique_ptr<_cmss_line> element_path(const _transop_vect& chain, std::size_t last, const _planes& p,
                                         float B0) {
    const int n = int(p.b.size());
    auto line = std::make_unique<_cmss_line>(static_cast<unsigned long>(n));
    const color::_colorconverter vav2def(color::G_CCS_vav, color::G_CCS_DEF);
    vav2def.separated_to_interleaved(p.b.data(), p.e.data(), p.f.data(), line->data(),
                                     long(_cmss_line::CHANNELS * sizeof(float)), n, B0);
    for (std::size_t k = 0; k < last; ++k) chain[k]->run(*line);
    return line;
}

// Channel c's table of the chain's last curves, encoded as a bitmap of T
// stores a sample.
template <class T>
std::vector<T> tables_of(const _transformation& t) {
    const auto& curves = dynamic_cast<const elem_mdcurves::_elem_mdcurve&>(*t.elements().back());
    std::vector<T> tables;
    for (std::uint32_t c = 0; c < 3; ++c) {
        const float* table = curves.table_of(c);
        for (std::size_t i = 0; i < elem_mdcurves::TABLE_SIZE; ++i)
            tables.push_back(image::_bitmap_image_common<T>::write_sample(table[i]));
    }
    return tables;
}

std::unique_ptr<_converter> srgb_converter(bool device) {
    const std::unique_ptr<color::_colorspace> space(color::_colorspace_sRGB::create(device));
    return _cmss(true).converter_from_internal(*space, RI_PERCEPTUAL);
}

const int kWidths[] = {1, 7, 8, 9, 15, 16, 17, 33, 61, 64, 65, 1000};
const float kB0s[] = {0.0037f, 0.25f, 3.f};

// The kernel's samples through tables against the element path's, over
// every B0 and width.
template <class T>
void expect_samples(const _internal_rgb_rows& kernel, const _transformation& t, const std::vector<T>& tables) {
    const std::size_t last = t.elements().size() - 1;
    for (const float B0 : kB0s)
        for (const int n : kWidths) {
            SCOPED_TRACE(::testing::Message() << "B0 " << B0 << ", " << n << " pixels");
            const color::_b2B decode(B0);
            const _planes p(n, decode.b_max());
            const std::unique_ptr<_cmss_line> line = element_path(t.elements(), last, p, B0);
            // One sample more than the row, which the kernel must leave alone.
            std::vector<T> out(std::size_t(n) * 3 + 1, T(0x5a));
            kernel.run(decode, p.b.data(), p.e.data(), p.f.data(), n, out.data(), tables.data());
            for (int i = 0; i < n; ++i)
                for (int c = 0; c < 3; ++c) {
                    const float x = line->pixel(std::uint64_t(i))[c];
                    const T expected = tables[std::size_t(c) * elem_mdcurves::TABLE_SIZE +
                                              std::size_t(elem_mdcurves::table_index(x))];
                    ASSERT_EQ(out[std::size_t(i) * 3 + c], expected) << "pixel " << i << " channel " << c;
                }
            EXPECT_EQ(out.back(), T(0x5a));
        }
}

template <class T>
void expect_samples_through_tables(_form form) {
    const std::unique_ptr<_converter> converter = srgb_converter(true);
    const _transformation& t = converter->get_transformation();
    const std::optional<_internal_rgb_rows> kernel =
        _internal_rgb_rows::of(t.elements(), 0, t.elements().size() - 1, form);
    ASSERT_TRUE(kernel.has_value());
    expect_samples(*kernel, t, tables_of<T>(t));
}

TEST_P(InternalRgbRows, EightBitSamplesMatchTheElementPath) { expect_samples_through_tables<unsigned char>(GetParam()); }

TEST_P(InternalRgbRows, SixteenBitSamplesMatchTheElementPath) {
    expect_samples_through_tables<unsigned short>(GetParam());
}

// 8-bit tables of other shapes, channel c's sample for index i given by
// sample(c, i): those that never fall may be searched rather than read,
// those that fall somewhere must be read. Each runs on a kernel of its own
// (which searches the first tables it runs with), then that kernel runs the
// sRGB tables too.
TEST_P(InternalRgbRows, EightBitTablesOfAnyShapeGiveTheirSamples) {
    const std::unique_ptr<_converter> converter = srgb_converter(true);
    const _transformation& t = converter->get_transformation();
    struct Case {
        const char* name;
        unsigned char (*sample)(int c, int i);
    };
    const Case cases[] = {
        {"values 10 to 199, two of three skipped",
         [](int, int i) { return (unsigned char)(10 + (i * 64 / 65536) * 3); }},
        {"255 at the last index alone", [](int, int i) { return (unsigned char)(i == 65535 ? 255 : i >> 9); }},
        {"one value", [](int, int) { return (unsigned char)77; }},
        {"channels of their own", [](int c, int i) { return (unsigned char)((i >> 8) / (c + 1) + 40 * c); }},
        {"one channel falling", [](int c, int i) { return (unsigned char)(c == 1 ? 255 - (i >> 8) : i >> 8); }},
        {"one step back in the middle",
         [](int c, int i) { return (unsigned char)((i >> 8) - (c == 2 && i == 40000 ? 1 : 0)); }},
    };
    const std::vector<unsigned char> srgb = tables_of<unsigned char>(t);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<unsigned char> tables;
        for (int ch = 0; ch < 3; ++ch)
            for (int i = 0; i < int(elem_mdcurves::TABLE_SIZE); ++i) tables.push_back(c.sample(ch, i));
        const std::optional<_internal_rgb_rows> kernel =
            _internal_rgb_rows::of(t.elements(), 0, t.elements().size() - 1, GetParam());
        ASSERT_TRUE(kernel.has_value());
        expect_samples(*kernel, t, tables);
        SCOPED_TRACE("then the sRGB tables");
        expect_samples(*kernel, t, srgb);
    }
}

// Linear floats: the linear sRGB chain (the matrix alone), the device
// chain short of its curves, and a matrix of both signs with the rendering.
TEST_P(InternalRgbRows, FloatsMatchTheElementPathToTheBit) {
    const std::unique_ptr<_converter> linear = srgb_converter(false);
    const std::unique_ptr<_converter> device = srgb_converter(true);
    const std::unique_ptr<_transformation_op_itf> matrix(
        create_matrix3(std::vector<float>{1.5f, -0.25f, 0.75f, -2.f, 3.f, 0.125f, 0.3f, 0.6f, -1.1f}));
    const std::unique_ptr<_transformation_op_itf> render(create_render_rgb());
    const _transop_vect mixed{matrix.get(), render.get()};
    struct Case {
        const char* name;
        const _transop_vect* chain;
        std::size_t last;
    };
    const Case cases[] = {
        {"linear sRGB", &linear->get_transformation().elements(), linear->get_transformation().elements().size()},
        {"device sRGB before its curves", &device->get_transformation().elements(),
         device->get_transformation().elements().size() - 1},
        {"mixed signs, rendered", &mixed, 2},
    };
    for (const Case& c : cases)
        for (const float B0 : kB0s)
            for (const int n : kWidths) {
                SCOPED_TRACE(::testing::Message() << c.name << ", B0 " << B0 << ", " << n << " pixels");
                const std::optional<_internal_rgb_rows> kernel = kernel_of(*c.chain, c.last);
                ASSERT_TRUE(kernel.has_value());
                const color::_b2B decode(B0);
                const _planes p(n, decode.b_max());
                const std::unique_ptr<_cmss_line> line = element_path(*c.chain, c.last, p, B0);
                std::vector<float> out(std::size_t(n) * 3 + 1, 42.f);
                kernel->run(decode, p.b.data(), p.e.data(), p.f.data(), n, out.data());
                for (int i = 0; i < n; ++i)
                    ASSERT_EQ(std::memcmp(&out[std::size_t(i) * 3], line->pixel(std::uint64_t(i)), 3 * sizeof(float)), 0)
                        << "pixel " << i << ": " << out[std::size_t(i) * 3] << " " << out[std::size_t(i) * 3 + 1] << " "
                        << out[std::size_t(i) * 3 + 2];
                EXPECT_EQ(out.back(), 42.f);
            }
}

// Only a Matrix3, alone or followed by Render_RGB, is the kernel's.
TEST_P(InternalRgbRows, TakesNoOtherChain) {
    const std::unique_ptr<_transformation_op_itf> matrix(create_matrix3(1.f, 2.f, 3.f));
    const std::unique_ptr<_transformation_op_itf> render(create_render_rgb());
    const std::unique_ptr<_transformation_op_itf> scale(create_scale3(2.f));
    const _transop_vect chain{matrix.get(), render.get(), scale.get(), matrix.get()};
    struct Case {
        std::size_t first, last;
        bool taken;
    };
    const Case cases[] = {
        {0, 1, true},  {0, 2, true},  {3, 4, true},  {0, 0, false}, {0, 3, false},
        {1, 2, false}, {2, 4, false}, {1, 1, false}, {3, 5, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(_internal_rgb_rows::of(chain, c.first, c.last, GetParam()).has_value(), c.taken)
            << "[" << c.first << ", " << c.last << ")";
}

INSTANTIATE_TEST_SUITE_P(Forms, InternalRgbRows, ::testing::Values(_form::eight, _form::sixteen),
                         [](const ::testing::TestParamInfo<_form>& info) {
                             return info.param == _form::eight ? "EightLanes" : "SixteenLanes";
                         });

}  // namespace
