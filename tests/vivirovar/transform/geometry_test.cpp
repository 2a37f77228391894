/*
 * Checks the low-level geometry routines (crop, quarter turns, rotation by any angle and resize)
 * directly on in-memory images whose samples encode their position, so a test can tell where each
 * output sample came from. Each test builds a source with numbered_image, grey_row or mixed_image
 * and works on a copy made with copy_of, keeping the source as the reference. It runs a routine
 * with a RecordingController and compares samples through at, same_planes or same_bits. Besides
 * placement, the tests check the progress reports, that cancelled or oversized operations leave
 * the image untouched, and that results do not depend on the thread count or the vector form
 * chosen.
 */
#include "vivirovar/transform/impl/geometry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>
#include <tbb/task_arena.h>

#include "support/recording_controller.h"
#include "vivirovar/color_setup.h"
#include "vivirovar/internal_image.h"
#include "vivirovar/utils/cpu_features.h"
#include "vivirovar/zorerror.h"

namespace {

using vov::image::_internal_image;
using vov::image::_internal_image_meta;
using plane = vov::image::_raster_channel<float>;
namespace tr = vov::transformation;

// Calls init_color_model once per suite rather than once per test, so every test here shares the
// initialised colour model.
class Geometry : public ::testing::Test {
protected:
    static void SetUpTestSuite() { vov::testing::init_color_model(); }
};

// A w x h image whose samples encode their position, so that every move of
// a sample is visible: b = 0.001 * (y * w + x) + 0.01, e and f small and
// different per pixel.
std::unique_ptr<_internal_image> numbered_image(int w, int h, float B0 = 1.f) {
    auto img = std::make_unique<_internal_image>(new _internal_image_meta(w, h, B0));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Row-major index; for w = 7, pixel (3, 2) has i = 17, so b = 0.01 + 0.017 = 0.027,
            // while e and f use sin and cos at different frequencies so the three planes differ at
            // each pixel.
            const int i = y * w + x;
            img->channelb().data()[i] = 0.01f + 0.001f * float(i);
            img->channele().data()[i] = 0.1f * std::sin(0.3f * float(i));
            img->channelf().data()[i] = 0.1f * std::cos(0.7f * float(i));
        }
    return img;
}

// One pixel's three plane values; the defaulted == lets ASSERT_EQ compare whole pixels exactly,
// float for float.
struct Sample {
    float b, e, f;
    bool operator==(const Sample&) const = default;
};
Sample at(const _internal_image& img, int x, int y) {
    // The index is computed in ptrdiff_t so that y * width cannot overflow int on large images.
    const std::ptrdiff_t i = std::ptrdiff_t(y) * img.get_width() + x;
    return {img.channelb().data()[i], img.channele().data()[i], img.channelf().data()[i]};
}

// Compares the three planes value by value, returning false on differing sizes before any data is
// read; std::equal uses float ==, so a NaN never matches and 0 matches -0, unlike same_bits below.
bool same_planes(const _internal_image& a, const _internal_image& b) {
    if (a.get_width() != b.get_width() || a.get_height() != b.get_height()) return false;
    const std::size_t n = std::size_t(a.get_width()) * a.get_height();
    const plane* pa[3] = {&a.channelb(), &a.channele(), &a.channelf()};
    const plane* pb[3] = {&b.channelb(), &b.channele(), &b.channelf()};
    for (int c = 0; c < 3; ++c)
        if (!std::equal(pa[c]->data(), pa[c]->data() + n, pb[c]->data())) return false;
    return true;
}

// Builds a new image of the same size and B0 and hands img's planes to resize_raster at the
// unchanged size; the tests treat the result as a copy they may change while the source stays as
// reference.
std::unique_ptr<_internal_image> copy_of(const _internal_image& img) {
    auto out = std::make_unique<_internal_image>(
        new _internal_image_meta(img.get_width(), img.get_height(), img.get_B0()));
    out->resize_raster(img.get_width(), img.get_height(), img.channelb(), img.channele(),
                       img.channelf());
    return out;
}

TEST_F(Geometry, CropKeepsTheRectangleAndB0) {
    struct Case {
        int left, top, right, bottom;
    };
    // Each case is a half-open rectangle [left, right) x [top, bottom): {3, 2, 4, 3} keeps the
    // single pixel at (3, 2), {0, 0, 7, 5} keeps the whole 7 x 5 image and {6, 0, 7, 5} keeps only
    // the last column.
    const Case kCases[] = {{0, 0, 7, 5}, {3, 2, 4, 3}, {1, 1, 6, 4}, {0, 0, 7, 1}, {6, 0, 7, 5}};
    const auto src = numbered_image(7, 5, 0.5f);
    for (const auto& c : kCases) {
        SCOPED_TRACE(::testing::Message() << c.left << "," << c.top << "," << c.right << "," << c.bottom);
        // A fresh copy per case is needed because crop changes the image in place.
        auto img = copy_of(*src);
        vov_test::RecordingController ctl;
        tr::crop_implementation(*img, ctl, c.left, c.top, c.right, c.bottom);
        ASSERT_EQ(img->get_width(), c.right - c.left);
        ASSERT_EQ(img->get_height(), c.bottom - c.top);
        EXPECT_EQ(img->get_B0(), 0.5f);
        for (int y = 0; y < img->get_height(); ++y)
            for (int x = 0; x < img->get_width(); ++x)
                ASSERT_EQ(at(*img, x, y), at(*src, x + c.left, y + c.top));
        // The last progress report must be exactly 1, marking completion.
        EXPECT_EQ(ctl.reports.back(), 1.f);
    }
}

// The controller built with 5 must make each of the three operations throw _brxerror_cancelled,
// and the planes must then equal the source, so no partial result may be written back.
TEST_F(Geometry, InterruptedCropOrTurnLeavesTheImageAsItWas) {
    const auto src = numbered_image(40, 30);
    using F = void (*)(_internal_image&, vov::_task_controller&);
    // Holds a crop, a clockwise quarter turn and a resize; the lambdas capture nothing, so they
    // convert to the plain function pointer F.
    const F kTurns[] = {
        [](_internal_image& i, vov::_task_controller& c) { tr::crop_implementation(i, c, 2, 2, 30, 25); },
        [](_internal_image& i, vov::_task_controller& c) { tr::rotate_cw_implementation(i, c); },
        [](_internal_image& i, vov::_task_controller& c) { tr::resize_implementation(i, c, 17, 11); },
    };
    for (F op : kTurns) {
        auto img = copy_of(*src);
        vov_test::RecordingController ctl(5);
        EXPECT_THROW(op(*img, ctl), vov::_brxerror_cancelled);
        EXPECT_TRUE(same_planes(*img, *src));
    }
}

TEST_F(Geometry, QuarterTurnsMoveEverySampleAndUndoEachOther) {
    const auto src = numbered_image(70, 33);  // not a multiple of the tile size
    auto cw = copy_of(*src);
    vov_test::RecordingController ctl;
    tr::rotate_cw_implementation(*cw, ctl);
    ASSERT_EQ(cw->get_width(), 33);
    ASSERT_EQ(cw->get_height(), 70);
    // Clockwise mapping: source (x, y) lands at (h - 1 - y, x) in the 33 x 70 result, so source
    // (0, 0) goes to (32, 0), the top-right corner.
    for (int y = 0; y < 33; ++y)
        for (int x = 0; x < 70; ++x) ASSERT_EQ(at(*cw, 33 - 1 - y, x), at(*src, x, y));
    // Progress ends each plane at its third and the whole at 1.
    std::vector<float> marks;
    // Only reports exactly equal to 0.33, 0.66, 0.99 or 1 are kept; other reports may come in
    // between, but each of the four must appear once and in that order.
    for (float r : ctl.reports)
        if (r == 0.33f || r == 0.66f || r == 0.99f || r == 1.f) marks.push_back(r);
    EXPECT_EQ(marks, (std::vector<float>{0.33f, 0.66f, 0.99f, 1.f}));

    auto ccw = copy_of(*src);
    tr::rotate_ccw_implementation(*ccw, ctl);
    // Counter-clockwise mapping: source (x, y) lands at (y, w - 1 - x), so source (0, 0) goes to
    // (0, 69), the bottom-left corner.
    for (int y = 0; y < 33; ++y)
        for (int x = 0; x < 70; ++x) ASSERT_EQ(at(*ccw, y, 70 - 1 - x), at(*src, x, y));

    // cw still holds the clockwise turn, so one counter-clockwise turn must restore the source
    // exactly; four clockwise turns in a row must do the same and keep B0.
    tr::rotate_ccw_implementation(*cw, ctl);
    EXPECT_TRUE(same_planes(*cw, *src));
    auto four = copy_of(*src);
    for (int k = 0; k < 4; ++k) tr::rotate_cw_implementation(*four, ctl);
    EXPECT_TRUE(same_planes(*four, *src));
    EXPECT_EQ(four->get_B0(), src->get_B0());
}

TEST_F(Geometry, ArbitraryRotationCanvasSizes) {
    struct Case {
        int w, h;
        float angle;
        int new_w, new_h;
    };
    const float half_pi = std::numbers::pi_v<float> / 2.f;
    // For 10 x 1 at 0.5 rad the turned box is 10 cos 0.5 + sin 0.5 ≈ 9.26 wide and 10 sin 0.5 +
    // cos 0.5 ≈ 5.67 high, and the expected 10 x 6 are those values rounded up; the tiny first
    // angle still adds one pixel to each side of 100 x 100.
    const Case kCases[] = {
        {100, 100, 0.000174533f, 101, 101},
        {4, 2, half_pi, 2, 4},  // whole in exact arithmetic: no extra pixel
        {640, 480, std::numbers::pi_v<float>, 640, 480},
        {10, 1, 0.5f, 10, 6},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.angle);
        auto img = numbered_image(c.w, c.h);
        vov_test::RecordingController ctl;
        tr::rotate_arbitrary_implementation(*img, ctl, c.angle);
        EXPECT_EQ(img->get_width(), c.new_w);
        EXPECT_EQ(img->get_height(), c.new_h);
        EXPECT_EQ(ctl.reports.back(), 1.f);
    }
}

// A NaN angle makes the computed new width fail the check 0 < new_width, because every comparison
// with NaN is false, so _brxerror_logic carries that assertion text and the image keeps its width
// of 5.
TEST_F(Geometry, ArbitraryRotationRefusesAnAngleThatIsNotANumber) {
    auto img = numbered_image(5, 5);
    vov_test::RecordingController ctl;
    try {
        tr::rotate_arbitrary_implementation(*img, ctl, std::nanf(""));
        FAIL() << "no error";
    } catch (const vov::_brxerror_logic& e) {
        EXPECT_STREQ(e.what(), "Assertion '0 < imdesc.new_width'");
    }
    EXPECT_EQ(img->get_width(), 5);
}

TEST_F(Geometry, ArbitraryRotationResamplesAndLeavesBlackCorners) {
    // A quarter turn by angle lands on pixel centres: the result is the
    // exact quarter turn up to the DEF round trip.
    const auto src = numbered_image(6, 4, 2.f);
    auto turned = copy_of(*src);
    vov_test::RecordingController ctl;
    // The turn by +pi/2 is compared with rotate_ccw, so a positive angle here turns the picture
    // counter-clockwise.
    tr::rotate_arbitrary_implementation(*turned, ctl, std::numbers::pi_v<float> / 2.f);
    auto exact = copy_of(*src);
    tr::rotate_ccw_implementation(*exact, ctl);
    ASSERT_EQ(turned->get_width(), exact->get_width());
    for (int y = 0; y < exact->get_height(); ++y)
        for (int x = 0; x < exact->get_width(); ++x) {
            const Sample a = at(*turned, x, y), b = at(*exact, x, y);
            EXPECT_NEAR(a.b, b.b, 1e-5f);
            EXPECT_NEAR(a.e, b.e, 1e-4f);
            EXPECT_NEAR(a.f, b.f, 1e-4f);
        }

    // At 0.4 rad on 50 x 30 the canvas corners lie outside the turned picture and must be exactly
    // 0 in b, the centre must still carry picture data, and the whole result must pass is_valid.
    auto tilted = numbered_image(50, 30);
    tr::rotate_arbitrary_implementation(*tilted, ctl, 0.4f);
    EXPECT_EQ(at(*tilted, 0, 0).b, 0.f);
    EXPECT_EQ(at(*tilted, tilted->get_width() - 1, tilted->get_height() - 1).b, 0.f);
    const Sample middle = at(*tilted, tilted->get_width() / 2, tilted->get_height() / 2);
    EXPECT_GT(middle.b, 0.f);
    EXPECT_TRUE(tilted->is_valid());
}

// Neutral grey pixels of linear brightness D (below B0 = 10): b = D / 10.
std::unique_ptr<_internal_image> grey_row(const std::vector<float>& D, int h = 1) {
    // Each of the h rows repeats D; only the b plane is written.
    const int w = int(D.size());
    auto img = std::make_unique<_internal_image>(new _internal_image_meta(w, h, 10.f));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img->channelb().data()[y * w + x] = D[x] / 10.f;
    return img;
}

TEST_F(Geometry, ResizeFiltersWorkInLinearLight) {
    vov_test::RecordingController ctl;
    // Threefold subdivision of 0, 1, 2: the middle sample gives 2/3, 1, 4/3
    // and the last 53/27, 56/27, 53/27.
    auto up = grey_row({0.f, 1.f, 2.f});
    tr::resize_implementation(*up, ctl, 9, 1);
    // Values are in linear brightness D, hence the factor 10 applied to b below, with B0 = 10.
    const float expect[] = {1.f / 27, 0, 1.f / 27, 2.f / 3, 1.f, 4.f / 3, 53.f / 27, 56.f / 27, 53.f / 27};
    for (int x = 0; x < 9; ++x) {
        if (x == 1) continue;  // negative there: its sign does not survive the conversion
        EXPECT_NEAR(at(*up, x, 0).b * 10.f, expect[x], 1e-5f) << x;
    }
    // Three samples to two: (s0 + s1/2) / 1.5 and (s1/2 + s2) / 1.5.
    auto down = grey_row({1.f, 2.f, 4.f});
    tr::resize_implementation(*down, ctl, 2, 1);
    // (1 + 2/2) / 1.5 = 4/3 and (2/2 + 4) / 1.5 = 10/3: each output covers 1.5 input samples, and
    // the middle one is split half and half.
    EXPECT_NEAR(at(*down, 0, 0).b * 10.f, (1.f + 1.f) / 1.5f, 1e-5f);
    EXPECT_NEAR(at(*down, 1, 0).b * 10.f, (1.f + 4.f) / 1.5f, 1e-5f);
    // One pixel wide, enlarged: replicated.
    auto thin = grey_row({3.f}, 4);
    // A 1 x 4 column widened to 5 x 4: every pixel of row 2 must equal the only source value, 3.
    tr::resize_implementation(*thin, ctl, 5, 4);
    for (int x = 0; x < 5; ++x) EXPECT_NEAR(at(*thin, x, 2).b * 10.f, 3.f, 1e-5f);
}

TEST_F(Geometry, ResizeByThreeAndBackIsTheIdentityAndHalvingAveragesBlocks) {
    const auto src = numbered_image(20, 14, 0.5f);
    auto img = copy_of(*src);
    vov_test::RecordingController ctl;
    // Threefold enlargement followed by threefold reduction; the loops below require the round
    // trip to reproduce the source within 1e-5 for b and 2e-5 for e and f.
    tr::resize_implementation(*img, ctl, 60, 42);
    tr::resize_implementation(*img, ctl, 20, 14);
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 20; ++x) {
            const Sample a = at(*img, x, y), b = at(*src, x, y);
            ASSERT_NEAR(a.b, b.b, 1e-5f);
            ASSERT_NEAR(a.e, b.e, 2e-5f);
            ASSERT_NEAR(a.f, b.f, 2e-5f);
        }

    // Halving: each pixel is the mean of its 2 x 2 block in DEF.
    auto half = copy_of(*src);
    tr::resize_implementation(*half, ctl, 10, 7);
    // Converts from the vav form the image is stored in to DEF; DEF_of converts one sample in
    // place with the source's B0 of 0.5.
    vov::color::_colorconverter to_DEF(vov::color::G_CCS_vav, vov::color::G_CCS_DEF);
    auto DEF_of = [&](const Sample& s, float B0) {
        float d = s.b, e = s.e, f = s.f;
        to_DEF.separated_to_separated(&d, &e, &f, &d, &e, &f, 1, B0);
        return std::array<float, 3>{d, e, f};
    };
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 10; ++x) {
            std::array<float, 3> mean{};
            for (int q = 0; q < 4; ++q) {
                // Output (x, y) covers source pixels (2x + q % 2, 2y + q / 2) for q = 0..3, that
                // is (2x, 2y), (2x+1, 2y), (2x, 2y+1) and (2x+1, 2y+1).
                const auto v = DEF_of(at(*src, 2 * x + q % 2, 2 * y + q / 2), 0.5f);
                for (int c = 0; c < 3; ++c) mean[c] += v[c] / 4.f;
            }
            const auto got = DEF_of(at(*half, x, y), 0.5f);
            for (int c = 0; c < 3; ++c) ASSERT_NEAR(got[c], mean[c], 1e-5f) << x << "," << y;
        }
}

// Each op runs once in a one-thread arena and once in an eight-thread arena, and the planes must
// compare equal, so splitting the work across threads must not change any result.
TEST_F(Geometry, ResultsDoNotDependOnTheThreadCount) {
    const auto src = numbered_image(123, 77);
    using F = void (*)(_internal_image&);
    const F kOps[] = {
        [](_internal_image& i) { vov_test::RecordingController c; tr::resize_implementation(i, c, 300, 200); },
        [](_internal_image& i) { vov_test::RecordingController c; tr::resize_implementation(i, c, 50, 31); },
        [](_internal_image& i) { vov_test::RecordingController c; tr::resize_implementation(i, c, 1000, 7); },
        [](_internal_image& i) { vov_test::RecordingController c; tr::rotate_arbitrary_implementation(i, c, 0.3f); },
        [](_internal_image& i) { vov_test::RecordingController c; tr::rotate_cw_implementation(i, c); },
    };
    for (F op : kOps) {
        auto one = copy_of(*src), many = copy_of(*src);
        tbb::task_arena single(1);
        single.execute([&] { op(*one); });
        tbb::task_arena eight(8);
        eight.execute([&] { op(*many); });
        EXPECT_TRUE(same_planes(*one, *many));
    }
}

// The planes' bits equal (a NaN matches a NaN of the same bits).
bool same_bits(const _internal_image& a, const _internal_image& b) {
    if (a.get_width() != b.get_width() || a.get_height() != b.get_height()) return false;
    // Byte size of one plane; memcmp tells 0 from -0 and compares NaN bits, which same_planes does
    // not.
    const std::size_t bytes = std::size_t(a.get_width()) * a.get_height() * sizeof(float);
    return std::memcmp(a.channelb().data(), b.channelb().data(), bytes) == 0 &&
           std::memcmp(a.channele().data(), b.channele().data(), bytes) == 0 &&
           std::memcmp(a.channelf().data(), b.channelf().data(), bytes) == 0;
}

// Samples that reach every branch of the vav <-> DEF rules: b at or below
// 0, up to 1, above 1, and rarely near and beyond the largest brightness
// (where exp leaves its main range, and sums overflow to NaN), chromaticities
// inside and outside the unit disc, in an order without a period the
// vectors share.
std::unique_ptr<_internal_image> mixed_image(int w, int h) {
    auto img = std::make_unique<_internal_image>(new _internal_image_meta(w, h, 0.5f));
    const float kB[] = {-0.5f, 0.f, 0.3f, 1.f, 1.7f, 4.2f, 0.9f, 2.5f, 12.f, 1e-30f};
    for (std::int64_t i = 0; i < std::int64_t(w) * h; ++i) {
        // i is 64-bit so i * 7919 cannot overflow; k == 50 and k == 77 give the rare large
        // brightnesses, and every k divisible by 13 gets chromaticity radius 1.3, outside the unit
        // disc.
        const std::int64_t k = (i * 7919) % 101;
        img->channelb().data()[i] = k == 50 ? 95.f : k == 77 ? 89.2f : kB[k % 10] + 0.001f * float(k);
        const float r = k % 13 == 0 ? 1.3f : 0.02f * float(k % 37);
        img->channele().data()[i] = r * std::cos(0.37f * float(k));
        img->channelf().data()[i] = r * std::sin(0.37f * float(k));
    }
    return img;
}

// Halving (and a near-halving with odd sizes) on the portable loops and on
// a vector form: the same bits. Output widths around the vectors' widths.
void expect_halving_as_portable(vov::utils::vector_form form) {
    struct Case {
        int w, h, to_w, to_h;
    };
    // Every case halves both sides except 35 x 7 to 17 x 3; the output widths 1, 15, 16, 17, 33
    // and 6001 fall below, on and just past multiples of eight and sixteen lanes.
    const Case kCases[] = {{2, 2, 1, 1},   {30, 6, 15, 3},   {32, 10, 16, 5},    {34, 6, 17, 3},
                           {66, 14, 33, 7}, {64, 3, 32, 1},  {12002, 6, 6001, 3}, {35, 7, 17, 3}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h << " to " << c.to_w << "x" << c.to_h);
        const auto src = mixed_image(c.w, c.h);
        auto portable = copy_of(*src), vector = copy_of(*src);
        vov_test::RecordingController ctl;
        {
            // Each cap lives only inside its braces, so the first resize runs under the portable
            // form and the second under form.
            const vov::utils::_vector_form_cap cap(vov::utils::vector_form::portable);
            tr::resize_implementation(*portable, ctl, c.to_w, c.to_h);
        }
        {
            const vov::utils::_vector_form_cap cap(form);
            tr::resize_implementation(*vector, ctl, c.to_w, c.to_h);
        }
        // Bits rather than values must agree, so NaNs from overflowing sums need identical bits on
        // both paths.
        EXPECT_TRUE(same_bits(*portable, *vector));
    }
}

// Runs only where widest_vector_form reaches avx2; elsewhere the test is skipped, not failed.
TEST_F(Geometry, HalvingOnEightLanesGivesThePortableBits) {
    if (vov::utils::widest_vector_form() < vov::utils::vector_form::avx2)
        GTEST_SKIP() << "the eight-lane loops need AVX2 and FMA";
    expect_halving_as_portable(vov::utils::vector_form::avx2);
}

TEST_F(Geometry, HalvingOnSixteenLanesGivesThePortableBits) {
    if (vov::utils::widest_vector_form() < vov::utils::vector_form::avx512)
        GTEST_SKIP() << "the sixteen-lane loops need AVX-512 (F, VL, DQ, BW, VBMI)";
    expect_halving_as_portable(vov::utils::vector_form::avx512);
}

// 100000 x 100000 floats need about 40 GB per plane; resize must throw std::bad_alloc and leave
// the 8 x 8 planes unchanged, so the failing allocation has to come before any plane is replaced.
TEST_F(Geometry, OversizedResizeFailsBeforeTouchingTheImage) {
    const auto src = numbered_image(8, 8);
    auto img = copy_of(*src);
    vov_test::RecordingController ctl;
    EXPECT_THROW(tr::resize_implementation(*img, ctl, 100000, 100000), std::bad_alloc);
    EXPECT_TRUE(same_planes(*img, *src));
}

}  // namespace
