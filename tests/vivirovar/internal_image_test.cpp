/*
 * Tests _internal_image, which keeps three float planes b, e and f sized by its metadata, plus a
 * B0 tag, and the recipients and providers that move DEF colour rows in and out of those planes. A
 * recipient resets B0 to -1 when attached, takes rows, and needs set_B0 or initialize_B0 before
 * any provider may read. initialize_B0 takes the smallest positive value of a Gaussian average of
 * the linear brightness plane, with a radius that follows the image's short side. Also covered are
 * resizing, validity and repair, range and size assertions, progress reporting and cancellation.
 */
#include "vivirovar/internal_image.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "color_setup.h"
#include "support/recording_controller.h"
#include "vivirovar/average.h"
#include "vivirovar/colorspace.h"
#include "vivirovar/meta/meta_adapter_float.h"
#include "vivirovar/meta/meta_adapter_int.h"
#include "vivirovar/meta_tag.h"
#include "vivirovar/task_controller.h"
#include "vivirovar/zorerror.h"
#include "zuzivu/threads.h"

namespace {

using namespace vov::image;
using plane = _raster_channel<float>;

// The dummy controller, for calls that need a task controller but whose progress is not checked.
vov::_task_controller& quiet() { return vov::g_task_controller_dummy; }
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// The image adopts the raw meta pointer; EmptyMetasAreRefusedAndFreed expects it to be freed when
// the constructor refuses the meta.
std::unique_ptr<_internal_image> make_image(int w, int h, float B0) {
    return std::make_unique<_internal_image>(new _internal_image_meta(w, h, B0));
}

// Runs f, which must throw _brxerror_logic with the given what text (and
// where text, when one is given).
void expect_logic(const std::function<void()>& f, const std::string& what,
                  const std::string& where = "") {
    try {
        f();
        ADD_FAILURE() << "no error, expected " << what;
    } catch (const vov::_brxerror_logic& e) {
        EXPECT_EQ(e.what(), what);
        if (!where.empty()) {
            EXPECT_EQ(e.where(), where);
        }
    }
}

// Builds the where text the library reports for an assertion in internal_image at the given place.
std::string where(int line) { return "zuzivu/vivirovar/internal_image, " + std::to_string(line); }

// Reads an integer tag back from the image's metadata, to see what resize_raster wrote.
int tag_int(const _internal_image& img, const char* name) {
    return _meta_tag_read_int::get(img.get_meta().get_tag(name));
}

class InternalImage : public testing::Test {
protected:
    // Runs the colour-model setup once, before any test in this suite.
    static void SetUpTestSuite() { vov::testing::init_color_model(); }
};

TEST_F(InternalImage, NewImagesHaveThreeZeroPlanesOfTheMetaSize) {
    auto img = make_image(5, 3, 0.25f);
    EXPECT_EQ(img->get_type(), IMGTYPE_INTERNAL);
    EXPECT_EQ(img->get_B0(), 0.25f);
    EXPECT_EQ(get_meta_B0(), "ZUZ::B0");
    for (const plane* p : {&img->channelb(), &img->channele(), &img->channelf()}) {
        EXPECT_EQ(p->width(), 5);
        EXPECT_EQ(p->height(), 3);
        for (int i = 0; i < p->size(); ++i) ASSERT_EQ(p->data()[i], 0.f);
    }
    // One sample per plane at column 4, row 2 shows that get_vav takes x then y and returns the
    // plane values unchanged.
    img->channelb().row_begin(2)[4] = 1.5f;
    img->channele().row_begin(2)[4] = 0.25f;
    img->channelf().row_begin(2)[4] = -0.5f;
    const vov::color::_vav v = img->get_vav(4, 2);
    EXPECT_EQ(v.ccs, vov::color::G_CCS_vav);
    EXPECT_EQ(v.values[0], 1.5f);
    EXPECT_EQ(v.values[1], 0.25f);
    EXPECT_EQ(v.values[2], -0.5f);
}

TEST_F(InternalImage, EmptyMetasAreRefusedAndFreed) {
    // The adopted meta is freed (the leak checker watches).
    for (const auto& size : {std::pair{0, 5}, std::pair{5, 0}}) {
        SCOPED_TRACE(testing::Message() << size.first << " x " << size.second);
        // A zero width or height fails the image's size check; a negative size fails a different
        // assertion, whose location is not checked here.
        expect_logic([&] { make_image(size.first, size.second, 1.f); },
                     "Assertion '( get_width() > 0 ) && ( get_height() > 0 )'", where(98));
    }
    expect_logic([&] { make_image(-3, 5, 1.f); }, "Assertion '( width >= 0 ) && ( height >= 0 )'");
}

TEST_F(InternalImage, AllMetasShareOneVavColourSpace) {
    _internal_image_meta a(2, 2, 1.f), b(7, 3, -1.f);
    // Every meta returns the same colour-space object, whatever its size or B0.
    EXPECT_EQ(&a.get_colorspace(), &b.get_colorspace());
    EXPECT_NE(dynamic_cast<const vov::color::_colorspace_Vav*>(&a.get_colorspace()), nullptr);
}

TEST_F(InternalImage, ResizeRasterZeroesAndRewritesTheSize) {
    auto img = make_image(4, 3, 2.f);
    img->channelb().data()[5] = 1.f;
    const float* before = img->channelb().data();
    // The same size keeps the buffers but clears them: sample 5 goes back to 0.
    img->resize_raster(4, 3);
    EXPECT_EQ(img->channelb().data(), before);  // same size: buffers kept
    EXPECT_EQ(img->channelb().data()[5], 0.f);

    img->channele().data()[0] = 3.f;
    // A new size rewrites the width and height tags, keeps B0 at 2, and gives zeroed planes.
    img->resize_raster(6, 2);
    EXPECT_EQ(tag_int(*img, "width"), 6);
    EXPECT_EQ(tag_int(*img, "height"), 2);
    EXPECT_EQ(img->get_B0(), 2.f);
    for (const plane* p : {&img->channelb(), &img->channele(), &img->channelf()}) {
        EXPECT_EQ(p->width(), 6);
        EXPECT_EQ(p->height(), 2);
        for (int i = 0; i < p->size(); ++i) ASSERT_EQ(p->data()[i], 0.f);
    }

    img->channelf().data()[0] = 9.f;
    // Zero sizes are refused before anything changes: the plane sample and the width tag keep
    // their values.
    expect_logic([&] { img->resize_raster(0, 10); }, "Assertion '0 != new_width'", where(147));
    expect_logic([&] { img->resize_raster(10, 0); }, "Assertion '0 != new_height'", where(148));
    EXPECT_EQ(img->channelf().data()[0], 9.f);
    EXPECT_EQ(tag_int(*img, "width"), 6);
    // A negative size passes the zero checks and is refused by the plane itself.
    expect_logic([&] { img->resize_raster(-3, 10); },
                 "Assertion '( width >= 0 ) && ( height >= 0 )'", "zuzivu/zuzivu/channel, 254");
}

TEST_F(InternalImage, ResizeRasterFromPlanesChecksInOrder) {
    auto img = make_image(4, 3, 1.f);
    const plane good(5, 2), narrow(4, 2), short_(5, 1);
    struct Case {
        int w, h;
        const plane *b, *e, *f;
        const char* text;
        int line;
    };
    // The checks run in a fixed order: width of b, e and f, then height of b, e and f. In the
    // third case e and f are also too short, but b's width check fires first.
    const Case cases[] = {
        {0, 2, &good, &good, &good, "Assertion '0 != new_width'", 186},
        {5, 0, &good, &good, &good, "Assertion '0 != new_height'", 187},
        {5, 2, &narrow, &short_, &short_, "Assertion 'new_width == new_chnb.width()'", 188},
        {5, 2, &good, &narrow, &good, "Assertion 'new_width == new_chne.width()'", 189},
        {5, 2, &good, &good, &narrow, "Assertion 'new_width == new_chnf.width()'", 190},
        {5, 2, &short_, &short_, &good, "Assertion 'new_height == new_chnb.height()'", 191},
        {5, 2, &good, &short_, &short_, "Assertion 'new_height == new_chne.height()'", 192},
        {5, 2, &good, &good, &short_, "Assertion 'new_height == new_chnf.height()'", 193},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        expect_logic([&] { img->resize_raster(c.w, c.h, *c.b, *c.e, *c.f); }, c.text,
                     where(c.line));
        EXPECT_EQ(tag_int(*img, "width"), 4);
    }

    plane b(5, 2), e(5, 2), f(5, 2);
    for (int i = 0; i < 10; ++i) {
        b.data()[i] = float(i);
        e.data()[i] = float(i) / 100.f;
        f.data()[i] = -float(i) / 100.f;
    }
    // The given planes are copied: b[7] was 7 and f[9] was -0.09.
    img->resize_raster(5, 2, b, e, f);
    EXPECT_EQ(tag_int(*img, "width"), 5);
    EXPECT_EQ(tag_int(*img, "height"), 2);
    EXPECT_EQ(img->channelb().data()[7], 7.f);
    EXPECT_EQ(img->channelf().data()[9], -0.09f);
    // The image's own planes, crossed over: b takes e's samples.
    img->resize_raster(5, 2, img->channele(), img->channele(), img->channelf());
    EXPECT_EQ(img->channelb().data()[3], 0.03f);
    EXPECT_EQ(img->channele().data()[3], 0.03f);
}

TEST_F(InternalImage, ValidityAndRepair) {
    // With B0 = 1 this is ln(FLT_MAX) + 1, about 89.72, the b limit the cases test against.
    const float bmax = float(std::log(double(FLT_MAX))) + 1.f;  // B0 = 1
    const float m = vov::color::get_max_ef();
    struct Case {
        const char* name;
        int plane;  // 0 b, 1 e, 2 f
        float value;
        bool valid;
        float fixed;
        int changes;
    };
    // An e or f slightly beyond get_max_ef, such as 0.965, still counts as valid, but fix clamps
    // it to the limit and counts one change. A value past the band, or NaN, is invalid. A b that
    // is too large or NaN becomes bmax, and a negative b becomes 0.
    const Case cases[] = {
        {"b at b_max", 0, 89.7228f, true, 89.7228f, 0},
        {"b above b_max", 0, 90.f, false, bmax, 1},
        {"b NaN", 0, kNaN, false, bmax, 1},
        {"b negative", 0, -2.f, false, 0.f, 1},
        {"e inside the tolerance band", 1, 0.965f, true, m, 1},
        {"e below the band", 1, -0.97f, false, -m, 1},
        {"e NaN", 1, kNaN, false, m, 1},
        {"f above the band", 2, 0.98f, false, m, 1},
        {"f NaN", 2, kNaN, false, m, 1},
        {"f in range", 2, -0.5f, true, -0.5f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto img = make_image(7, 5, 1.f);
        plane* planes[] = {&img->channelb(), &img->channele(), &img->channelf()};
        // The sample is at column 6, row 3 of a 7 x 5 image, the last column.
        planes[c.plane]->row_begin(3)[6] = c.value;
        EXPECT_EQ(img->is_valid(), c.valid);
        // fix returns how many samples it changed; after it, the image is valid and a second pass
        // changes nothing.
        EXPECT_EQ(img->fix(), c.changes);
        EXPECT_FLOAT_EQ(planes[c.plane]->row_begin(3)[6], c.fixed);
        EXPECT_TRUE(img->is_valid());
        EXPECT_EQ(img->fix(), 0);
    }
}

TEST_F(InternalImage, ValidityNeedsAFinitePositiveB0) {
    // None of these B0 values is finite and positive, so both calls must fail.
    for (const float B0 : {0.f, -1.f, kNaN, kInf}) {
        SCOPED_TRACE(B0);
        auto img = make_image(3, 3, B0);
        img->channelb().data()[0] = 5.f;
        // A NaN or infinite tag does not even read back (the tag reader's
        // runtime error); 0 and -1 are refused by the check.
        EXPECT_THROW(img->is_valid(), vov::_brxerror);
        EXPECT_THROW(img->fix(), vov::_brxerror);
        // The failed fix left the plane sample untouched.
        EXPECT_EQ(img->channelb().data()[0], 5.f);
    }
}

// ---------------------------------------------------------------------------
// Rows

struct Pixel {
    // Three packed floats, matching the 12-byte records the row calls read and write.
    float D, E, F;
};

// A DEF pixel of brightness B and chromaticity (e, f).
Pixel def_of(float B, float e, float f) {
    // D is set so that D^2 + E^2 + F^2 = B^2. For example, B 2, e 0.6 and f 0 give D 2 * 0.8 =
    // 1.6, E 1.2 and F 0.
    return {B * std::sqrt(std::max(0.f, 1.f - e * e - f * f)), e * B, f * B};
}

std::vector<Pixel> random_pixels(int n, unsigned seed) {
    std::mt19937 rng(seed);
    // Brightness is 0 to 50, and chromaticity has any angle with a radius up to 0.96.
    std::uniform_real_distribution<float> bright(0.f, 50.f), angle(0.f, 6.2831853f),
        radius(0.f, 0.96f);
    std::vector<Pixel> px(static_cast<std::size_t>(n));
    for (Pixel& p : px) {
        const float a = angle(rng), r = radius(rng);
        p = def_of(bright(rng), r * std::cos(a), r * std::sin(a));
    }
    return px;
}

::testing::AssertionResult near_pixel(const float* got, const Pixel& want) {
    // The tolerance is relative to the pixel's brightness, floored at 1e-3, so a black pixel is
    // allowed an error of 2e-8.
    const float B = std::sqrt(want.D * want.D + want.E * want.E + want.F * want.F);
    const float want3[] = {want.D, want.E, want.F};
    for (int c = 0; c < 3; ++c)
        if (std::fabs(got[c] - want3[c]) > 2e-5f * std::max(B, 1e-3f))
            return ::testing::AssertionFailure()
                   << "component " << c << ": " << got[c] << " vs " << want3[c];
    return ::testing::AssertionSuccess();
}

TEST_F(InternalImage, DEFRowsRoundTrip) {
    const int w = 37, h = 23;
    const std::vector<Pixel> src = random_pixels(w * h, 17u);
    struct Case {
        const char* name;
        long in_stride;   // 0: rows of colour values
        long out_stride;  // 0: rows of colour values
        float B0;         // 0: chosen by the heuristic
    };
    // The cases cover packed records, 64-byte records and rows of colour values, each with a given
    // or a chosen B0.
    const Case cases[] = {
        {"packed in, packed out, chosen B0", 12, 12, 0.f},
        {"wide records in and out, given B0", 64, 64, 2.5f},
        {"colour values in and out, given B0", 0, 0, 0.01f},
        {"colour values in, wide out, chosen B0", 0, 64, 0.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto img = make_image(w, h, -1.f);
        {
            _internal_image_DEF_row_recipient in(*img);
            // Rows are written from several threads at once, so the recipient must accept rows in
            // any order.
            vov::threads::parallel_for_rows(quiet(), h, [&](int y) {
                if (c.in_stride == 0) {
                    vov::utils::_autobuf<vov::color::_DEF> row(w);
                    for (int x = 0; x < w; ++x) {
                        const Pixel& p = src[std::size_t(y * w + x)];
                        row[x] = vov::color::_DEF(p.D, p.E, p.F);
                    }
                    in.set_DEF_row(y, row);
                } else {
                    // Each record gets one pixel in its first 12 bytes; the rest of the stride
                    // stays zero.
                    std::vector<unsigned char> bytes(std::size_t(w * c.in_stride));
                    for (int x = 0; x < w; ++x)
                        std::memcpy(bytes.data() + x * c.in_stride, &src[std::size_t(y * w + x)], 12);
                    in.set_DEF(y, reinterpret_cast<const float*>(bytes.data()), c.in_stride);
                }
            });
            // Writing rows does not set B0: it stays -1 until set_B0 or initialize_B0 runs.
            EXPECT_EQ(in.get_B0(), -1.f);
            if (c.B0 > 0.f)
                in.set_B0(c.B0, quiet());
            else
                in.initialize_B0(quiet());
            EXPECT_GT(in.get_B0(), 0.f);
        }
        // The recipient is destroyed at the closing brace, and the image keeps the B0 it was
        // given.
        EXPECT_GT(img->get_B0(), 0.f);
        EXPECT_TRUE(img->is_valid());

        // A provider may be built only now that B0 is positive.
        const _internal_image_DEF_row_provider out(*img);
        for (int y = 0; y < h; ++y) {
            std::vector<float> got(std::size_t(w) * 3);
            if (c.out_stride == 0) {
                vov::utils::_autobuf<vov::color::_DEF> row(w);
                out.get_DEF_row(y, row);
                for (int x = 0; x < w; ++x) {
                    ASSERT_EQ(row[x].ccs, vov::color::G_CCS_DEF);
                    std::memcpy(&got[std::size_t(x) * 3], row[x].values, 12);
                }
            } else {
                std::vector<unsigned char> bytes(std::size_t(w * c.out_stride));
                out.get_DEF(y, reinterpret_cast<float*>(bytes.data()), c.out_stride);
                for (int x = 0; x < w; ++x)
                    std::memcpy(&got[std::size_t(x) * 3], bytes.data() + x * c.out_stride, 12);
            }
            for (int x = 0; x < w; ++x)
                ASSERT_TRUE(near_pixel(&got[std::size_t(x) * 3], src[std::size_t(y * w + x)]))
                    << "at " << x << ", " << y;
        }
    }
}

TEST_F(InternalImage, StridesLeaveTheGapsAlone) {
    // Stride 12 writes width x 12 bytes and nothing after; stride 64 writes
    // 12 bytes every 64 and leaves the bytes between untouched.
    const int w = 9;
    auto img = make_image(w, 2, -1.f);
    _internal_image_DEF_row_recipient in(*img);
    const std::vector<Pixel> src = random_pixels(w, 3u);
    // Reads src as a float array, which works because each Pixel is three floats, 12 bytes apart.
    in.set_DEF(1, &src[0].D, 12);
    in.set_B0(1.f, quiet());
    const _internal_image_DEF_row_provider out(*img);
    for (const long stride : {12L, 64L}) {
        SCOPED_TRACE(stride);
        // The buffer is prefilled with 0xA5 and has 16 spare bytes, so any write past a record or
        // past the row shows up.
        std::vector<unsigned char> bytes(std::size_t(w * stride) + 16, 0xA5);
        out.get_DEF(1, reinterpret_cast<float*>(bytes.data()), stride);
        for (std::size_t k = 0; k < bytes.size(); ++k) {
            // Only the first 12 bytes of each stride inside the row may change.
            if (std::size_t(k % stride) >= 12 || k >= std::size_t(w * stride)) {
                ASSERT_EQ(bytes[k], 0xA5) << k;
            }
        }
        for (int x = 0; x < w; ++x)
            EXPECT_TRUE(near_pixel(reinterpret_cast<const float*>(bytes.data() + x * stride),
                                   src[std::size_t(x)]));
    }
}

TEST_F(InternalImage, BlackPixelsAreZeroEverywhere) {
    auto img = make_image(3, 1, -1.f);
    _internal_image_DEF_row_recipient in(*img);
    const float row[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
    // This stale value in plane b must be overwritten by the black row.
    img->channelb().data()[1] = 7.f;
    in.set_DEF(0, row, 12);
    auto black = make_image(3, 1, -1.f);
    _internal_image_Vav_recipient probe(*black);
    // With no positive average to choose from, the heuristic returns its fixed fallback value.
    EXPECT_EQ(probe._heuristic_B0(quiet()), 0.0885232463f);  // nothing to choose from
    in.initialize_B0(quiet());
    // Float tags keep 6 significant digits.
    EXPECT_EQ(img->get_B0(), 0.0885232f);
    for (const plane* p : {&img->channelb(), &img->channele(), &img->channelf()})
        for (int i = 0; i < 3; ++i) EXPECT_EQ(p->data()[i], 0.f);
}

// Attaching sets B0 to -1 on the image itself, and a provider refuses an image in that state.
TEST_F(InternalImage, AttachingARecipientResetsB0) {
    auto img = make_image(4, 4, 0.25f);
    _internal_image_DEF_row_recipient in(*img);
    EXPECT_EQ(img->get_B0(), -1.f);
    EXPECT_EQ(in.get_B0(), -1.f);
    expect_logic([&] { _internal_image_DEF_row_provider out(*img); },
                 "Assertion '0.f < image.get_B0()'", where(532));
}

TEST_F(InternalImage, SetB0ReencodesFromTheKeptLinearPlane) {
    auto img = make_image(4, 1, -1.f);
    _internal_image_Vav_recipient in(*img);
    const float B[] = {0.f, 0.2f, 0.5f, 4.f};
    std::copy(B, B + 4, in.channelB().data());
    in.initialize_B0(quiet());
    in.set_B0(0.5f, quiet());
    EXPECT_EQ(img->get_B0(), 0.5f);
    // b is B/B0 up to 1 and ln(B/B0) + 1 above it. With B0 0.5, B values 0, 0.2, 0.5 and 4 become
    // 0, 0.4, 1 and ln 8 + 1.
    const float want[] = {0.f, 0.4f, 1.f, std::log(8.f) + 1.f};
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(img->channelb().data()[i], want[i]) << i;
    // The recipient's linear plane is unchanged, which is why B0 can be set a second time.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(in.channelB().data()[i], B[i]);
}

TEST_F(InternalImage, SetB0RefusesBadValuesBeforeTouchingTheImage) {
    auto img = make_image(4, 2, -1.f);
    _internal_image_DEF_row_recipient in(*img);
    in.set_B0(2.f, quiet());
    img->channelb().data()[0] = 0.75f;
    struct Case {
        float B0;
        const char* text;
    };
    // NaN fails the positivity check because every comparison with NaN is false. Infinity passes
    // that check and fails the finiteness check instead.
    for (const Case c : {Case{0.f, "Assertion '0.f < B0'"}, Case{-3.f, "Assertion '0.f < B0'"},
                         Case{kNaN, "Assertion '0.f < B0'"}, Case{kInf, "Assertion 'B0_is_finite'"}}) {
        SCOPED_TRACE(c.B0);
        expect_logic([&] { in.set_B0(c.B0, quiet()); }, c.text);
        // Each refusal comes before the image is touched: the B0 tag and the b sample keep their
        // values.
        EXPECT_EQ(img->get_B0(), 2.f);
        EXPECT_EQ(img->channelb().data()[0], 0.75f);
    }
    // An image left at B0 = -1 cannot be encoded either.
    auto other = make_image(2, 2, -1.f);
    _internal_image_Vav_recipient raw(*other);
    // _refresh_vav_data encodes with the image's B0, and -1 is refused.
    expect_logic([&] { raw._refresh_vav_data(quiet()); }, "Assertion '0.f < B0'", where(728));
}

TEST_F(InternalImage, RowIndicesAreChecked) {
    auto img = make_image(3, 4, -1.f);
    _internal_image_DEF_row_recipient in(*img);
    float row[12] = {};
    vov::utils::_autobuf<vov::color::_DEF> values(3);
    // The recipient and provider word their row-range assertions differently.
    const std::string rec = "Assertion '( 0 <= row ) && ( row < m_height )'";
    const std::string prov = "Assertion '( 0 <= row ) && ( row < height )'";
    for (int r : {-1, 4}) {
        SCOPED_TRACE(r);
        expect_logic([&] { in.set_DEF(r, row, 12); }, rec, where(880));
        expect_logic([&] { in.set_DEF_row(r, values); }, rec, where(858));
    }
    in.set_B0(1.f, quiet());
    const _internal_image_DEF_row_provider out(*img);
    for (int r : {-1, 4}) {
        SCOPED_TRACE(r);
        expect_logic([&] { out.get_DEF(r, row, 12); }, prov, where(820));
        expect_logic([&] { out.get_DEF_row(r, values); }, prov, where(795));
    }
    // A row buffer shorter than the image's width is refused, not overrun.
    vov::utils::_autobuf<vov::color::_DEF> short_row(2);
    // A two-element buffer for a three-pixel row is refused by both directions.
    EXPECT_THROW(in.set_DEF_row(0, short_row), vov::_brxerror_logic);
    EXPECT_THROW(out.get_DEF_row(0, short_row), vov::_brxerror_logic);
}

TEST_F(InternalImage, ProvidersCanBeShared) {
    auto img = make_image(2, 1, 1.f);
    img->channelb().data()[1] = 2.f;
    // A Vav provider exposes linear brightness: b 2 at B0 1 gives e, the inverse of the ln(B/B0) +
    // 1 encoding.
    const _internal_image_Vav_provider vav(*img);
    EXPECT_FLOAT_EQ(vav.channelB().data()[1], std::exp(1.f));
    // Two DEF providers built on one Vav provider give identical rows.
    const _internal_image_DEF_row_provider a(vav), b(vav);
    float ra[6], rb[6];
    a.get_DEF(0, ra, 12);
    b.get_DEF(0, rb, 12);
    EXPECT_EQ(std::memcmp(ra, rb, sizeof ra), 0);
    // ra[3] is D of the second pixel; with e and f zero, all of its brightness is in D.
    EXPECT_FLOAT_EQ(ra[3], std::exp(1.f));
}

// ---------------------------------------------------------------------------
// Choosing B0

TEST_F(InternalImage, HeuristicRadiusFollowsTheShortSide) {
    // One bright pixel: the smallest positive value of its blur lies at the
    // rim of the kernel and tells the radius apart.
    struct Case {
        int w, h;
        float radius;
    };
    // The radius is one hundredth of the shorter side, clamped to 3..10. A short side of 200 gives
    // 2, raised to 3; 600 gives 6; 1200 gives 12, lowered to 10.
    for (const Case c : {Case{200, 3000, 3.f}, Case{600, 800, 6.f}, Case{1200, 5000, 10.f}}) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        auto img = make_image(c.w, c.h, -1.f);
        _internal_image_Vav_recipient in(*img);
        // A single bright sample in the centre, far from every edge, so the kernel's rim lies
        // inside the image.
        in.channelB().row_begin(c.h / 2)[c.w / 2] = 1.f;
        const float chosen = in._heuristic_B0(quiet());
        const auto smallest = [&](float r) {
            const _gauss_average a(in.channelB(), quiet(), r);
            float s = FLT_MAX;
            for (int i = 0; i < a.size(); ++i)
                if (a.data()[i] > FLT_MIN && a.data()[i] < s) s = a.data()[i];
            return s;
        };
        // The chosen B0 must match the blur at the expected radius and differ from the blur at one
        // more.
        EXPECT_EQ(chosen, smallest(c.radius));
        EXPECT_NE(chosen, smallest(c.radius + 1.f));
    }
}

TEST_F(InternalImage, RecipientsCollectingInPlaneBEncodeTheSame) {
    // Rows written through a recipient that collects in plane b give the
    // same image as through one with a plane of its own; the linear values
    // are then gone, and a second B0 step is refused before anything
    // changes.
    const int w = 37, h = 23;
    std::mt19937 rng(9);
    std::uniform_real_distribution<float> dist(0.f, 3.f);
    std::vector<float> rows(std::size_t(w) * h * 3);
    for (float& v : rows) v = dist(rng);
    // One sample of the random rows is forced to zero.
    rows[5] = 0.f;
    for (const bool choose : {true, false}) {
        SCOPED_TRACE(choose ? "chosen B0" : "given B0");
        auto kept = make_image(w, h, -1.f), in_place = make_image(w, h, -1.f);
        _internal_image_DEF_row_recipient a(*kept);
        _internal_image_DEF_row_recipient b(*in_place, _internal_image::_unset{});
        for (int y = 0; y < h; ++y) {
            a.set_DEF(y, rows.data() + std::size_t(y) * w * 3, 12);
            b.set_DEF(y, rows.data() + std::size_t(y) * w * 3, 12);
        }
        if (choose) {
            a.initialize_B0(quiet());
            b.initialize_B0(quiet());
        } else {
            a.set_B0(0.75f, quiet());
            b.set_B0(0.75f, quiet());
        }
        EXPECT_EQ(kept->get_B0(), in_place->get_B0());
        // Both recipients must give the same B0 and byte-identical planes.
        for (const auto& [p, q] : {std::pair{&kept->channelb(), &in_place->channelb()},
                                   std::pair{&kept->channele(), &in_place->channele()},
                                   std::pair{&kept->channelf(), &in_place->channelf()}})
            EXPECT_EQ(std::memcmp(p->data(), q->data(), sizeof(float) * std::size_t(w) * h), 0);
        const float B0 = in_place->get_B0();
        EXPECT_THROW(b.set_B0(2.f, quiet()), vov::_brxerror_logic);
        EXPECT_THROW(b.initialize_B0(quiet()), vov::_brxerror_logic);
        EXPECT_EQ(in_place->get_B0(), B0);
    }
}

TEST_F(InternalImage, HeuristicB0IsTheSmallestOfTheStoredAverage) {
    // The chosen B0 is taken without storing the average: it must be the
    // value a scan of the stored average finds, whatever the picture.
    struct Case {
        const char* name;
        int w, h;
        std::function<float(int x, int y, std::mt19937& rng)> value;
    };
    const float kDenormal = FLT_MIN / 4.f;
    // The cases use radii 3, 6 and 10, short sides 90, 600 and 1013. They include a dark corner of
    // zeros, scattered denormals and FLT_MAX samples, a single column, and a picture with no
    // normal value at all.
    const Case kCases[] = {
        {"noise, radius 3", 120, 90,
         [](int, int, std::mt19937& rng) { return std::uniform_real_distribution<float>(0.f, 5.f)(rng); }},
        {"gradient, radius 6, one thread per row", 600, 640,
         [](int x, int y, std::mt19937&) { return 0.001f * float(x) + 0.002f * float(y); }},
        {"dark corner and specials, reduced grid", 1100, 1013,
         [=](int x, int y, std::mt19937& rng) {
             if (x < 40 && y < 30) return 0.f;
             if ((x * 31 + y) % 997 == 0) return kDenormal;
             if ((x + y * 7) % 1999 == 0) return FLT_MAX;
             return 0.5f + std::uniform_real_distribution<float>(0.f, 1.f)(rng);
         }},
        {"one column", 1, 700, [](int, int y, std::mt19937&) { return float(y % 13); }},
        {"all below normal", 64, 48, [=](int, int, std::mt19937&) { return kDenormal; }},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        auto img = make_image(c.w, c.h, -1.f);
        _internal_image_Vav_recipient in(*img);
        std::mt19937 rng(3);
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) in.channelB().row_begin(y)[x] = c.value(x, y, rng);
        // The same radius rule the heuristic uses: one hundredth of the shorter side, clamped to
        // 3..10.
        const float r = std::clamp(float(std::min(c.w, c.h)) * 0.01f, 3.f, 10.f);
        const _gauss_average stored(in.channelB(), quiet(), r);
        float expected = INFINITY;
        for (int i = 0; i < stored.size(); ++i) {
            const float v = stored.data()[i];
            // Averages at or below FLT_MIN, which includes zero and denormals, and averages at
            // FLT_MAX are not candidates.
            if (v > FLT_MIN && v < FLT_MAX && v < expected) expected = v;
        }
        // With no candidate at all, as when every sample is denormal, the expected value is the
        // fallback.
        if (expected == INFINITY) expected = 0.0885232463f;
        EXPECT_EQ(in._heuristic_B0(quiet()), expected);
    }
}

TEST_F(InternalImage, InitializeB0ReportsProgressAndCanBeCancelled) {
    vov_test::RecordingController log;
    auto img = make_image(50, 40, -1.f);
    _internal_image_Vav_recipient in(*img);
    // All 50 x 40 = 2000 samples are 3, so every average is 3 and B0 becomes 3.
    std::fill_n(in.channelB().data(), 2000, 3.f);
    in.initialize_B0(log);
    ASSERT_FALSE(log.reports.empty());
    // Progress fractions never decrease and end at 1.
    EXPECT_TRUE(std::is_sorted(log.reports.begin(), log.reports.end()));
    EXPECT_FLOAT_EQ(log.reports.back(), 1.f);
    EXPECT_FLOAT_EQ(img->get_B0(), 3.f);

    // For each n tried, a controller built with n and true must make initialize_B0 throw the
    // cancelled error.
    for (int n : {3, 100, 150, 180}) {
        SCOPED_TRACE(n);
        vov_test::RecordingController cancel(n, true);
        EXPECT_THROW(in.initialize_B0(cancel), vov::_brxerror_cancelled);
    }
}

}  // namespace
