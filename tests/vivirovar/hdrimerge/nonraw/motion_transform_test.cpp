/*
 * Checks the non-raw motion resampling. motion_implementation rewrites a float raster channel in
 * place through a plane motion. interpolate_channel gives a Gaussian-weighted mean around a
 * position, _packed_channel averages blocks, and _interpolant_cubic evaluates a midpoint.
 * TestMotion supplies a shift plus a rotation about a centre, so each test can predict which
 * source position every output pixel reads. Results are compared exactly on direct hits and
 * between one thread and eight, and cancellation is raised from the third progress report.
 */
#include "vivirovar/hdrimerge/nonraw/motion-transform.h"

#include <cfloat>
#include <cmath>
#include <memory>

#include <gtest/gtest.h>
#include <tbb/task_arena.h>

#include "vivirovar/hdrimerge/nonraw/merge-impl.h"
#include "vivirovar/zorerror.h"

namespace {

using vov::hdri::_plane_motion_base;
using vov::hdri::motion_implementation;
using vov::image::_raster_channel;

// Maps (x, y) to (x + dx, y + dy) rotated by angle about (cx, cy).
class TestMotion : public _plane_motion_base {
public:
    // cos and sin are taken once here, so each prototype call only multiplies.
    TestMotion(float dx, float dy, float angle = 0.f, float cx = 0.f, float cy = 0.f)
        : m_dx(dx), m_dy(dy), m_c(std::cos(angle)), m_s(std::sin(angle)), m_cx(cx), m_cy(cy) {}
    // Rounds to the nearest integer with floor(f + 0.5), so halves go up: 1.5 gives 2 and -0.5
    // gives 0.
    void prototype(int x, int y, int& xs, int& ys) const override {
        float fx, fy;
        prototype(x, y, fx, fy);
        xs = int(std::floor(fx + 0.5f));
        ys = int(std::floor(fy + 0.5f));
    }
    void prototype(int x, int y, float& xs, float& ys) const override {
        // Rotates about (m_cx, m_cy) and then shifts; with angle 0 and dx 1, (3, 2) maps to (4,
        // 2).
        const float u = float(x) - m_cx, v = float(y) - m_cy;
        xs = m_c * u - m_s * v + m_cx + m_dx;
        ys = m_s * u + m_c * v + m_cy + m_dy;
    }
    // Leaves the box as it is.
    void update_bbox(int&, int&, int&, int&) const override {}

private:
    float m_dx, m_dy, m_c, m_s, m_cx, m_cy;
};

// Values repeat every 97 samples and are never below 1, so a 0 written by the motion cannot be
// mistaken for a sample.
_raster_channel<float> numbered(int w, int h) {
    _raster_channel<float> p(w, h);
    for (int i = 0; i < w * h; ++i) p.data()[i] = float(i % 97) * 0.37f + 1.f;
    return p;
}

TEST(MotionImplementation, IdentityCopiesExactly) {
    _raster_channel<float> p = numbered(31, 17);
    const _raster_channel<float> before(p);
    vov::hdri::_plane_motion_none none;
    motion_implementation(p, vov::g_task_controller_dummy, none);
    for (int i = 0; i < p.size(); ++i) ASSERT_EQ(p.data()[i], before.data()[i]);
    // An exact hit through a general motion is the sample itself too.
    TestMotion zero(0.f, 0.f);
    motion_implementation(p, vov::g_task_controller_dummy, zero);
    for (int i = 0; i < p.size(); ++i) ASSERT_EQ(p.data()[i], before.data()[i]);
}

// Output x reads source x + 1. At x = 8 that is column 9, outside the 9-wide raster, so the test
// expects 0 there and motion_covers false; x = 7 reads column 8 and is covered.
TEST(MotionImplementation, ShiftByOneZeroesTheLastColumn) {
    _raster_channel<float> p = numbered(9, 5);
    const _raster_channel<float> before(p);
    TestMotion shift(1.f, 0.f);
    motion_implementation(p, vov::g_task_controller_dummy, shift);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 8; ++x) EXPECT_EQ(p.row_begin(y)[x], before.row_begin(y)[x + 1]);
        EXPECT_EQ(p.row_begin(y)[8], 0.f);
        EXPECT_FALSE(vov::hdri::motion_covers(shift, 8, y, 9, 5));
        EXPECT_TRUE(vov::hdri::motion_covers(shift, 7, y, 9, 5));
    }
}

// At (0.5, 0.5) all four samples are equally far, so output (0, 0) is (1 + 2 + 3 + 6) / 4 = 3.
TEST(MotionImplementation, HalfwayIsThePlainMean) {
    _raster_channel<float> p(2, 2);
    p.data()[0] = 1.f, p.data()[1] = 2.f, p.data()[2] = 3.f, p.data()[3] = 6.f;
    TestMotion half(0.5f, 0.5f);
    motion_implementation(p, vov::g_task_controller_dummy, half);
    EXPECT_FLOAT_EQ(p.data()[0], 3.f);
    // (1.5, 0.5): only (1, 0) and (1, 1) are inside, at equal distances.
    EXPECT_FLOAT_EQ(p.data()[1], 4.f);
    // Calling interpolate_channel directly at the same position gives the same 3 as the resampled
    // pixel.
    EXPECT_FLOAT_EQ(vov::hdri::interpolate_channel(
                        [] {
                            _raster_channel<float> q(2, 2);
                            q.data()[0] = 1.f, q.data()[1] = 2.f, q.data()[2] = 3.f, q.data()[3] = 6.f;
                            return q;
                        }(),
                        0.5f, 0.5f),
                    3.f);
}

// A 0.03 rad turn about (40, 30) with a fractional shift makes most outputs interpolate. The
// one-thread and eight-thread results must match bit for bit.
TEST(MotionImplementation, SameResultOnOneThreadAndOnAll) {
    const TestMotion rotate(0.7f, -1.3f, 0.03f, 40.f, 30.f);
    _raster_channel<float> one = numbered(211, 157);
    _raster_channel<float> all(one);
    tbb::task_arena(1).execute(
        [&] { motion_implementation(one, vov::g_task_controller_dummy, rotate); });
    tbb::task_arena(8).execute(
        [&] { motion_implementation(all, vov::g_task_controller_dummy, rotate); });
    for (int i = 0; i < one.size(); ++i) ASSERT_EQ(one.data()[i], all.data()[i]) << i;
}

// report_progress throws on its third call. The test expects that exception to leave
// motion_implementation, so the 20 x 10 run must report progress at least three times.
TEST(MotionImplementation, PassesCancellationFromTheRowTicks) {
    struct Cancelling : vov::_task_controller {
        int reports = 0;
        void report_progress(float) override {
            if (++reports == 3) vov::brxcancel();
        }
    } ctl;
    _raster_channel<float> p = numbered(20, 10);
    TestMotion shift(0.25f, 0.f);
    EXPECT_THROW(motion_implementation(p, ctl, shift), vov::_brxerror_cancelled);
}

// Positions in the last column (5, 1), in the last row (1, 3) or left of the raster give -FLT_MAX
// instead of a value.
TEST(InterpolateChannel, GaussianMeanInsideAndNoValueAtTheEdges) {
    const _raster_channel<float> p = numbered(6, 4);
    EXPECT_EQ(vov::hdri::interpolate_channel(p, 5.f, 1.f), -FLT_MAX);
    EXPECT_EQ(vov::hdri::interpolate_channel(p, 1.f, 3.f), -FLT_MAX);
    EXPECT_EQ(vov::hdri::interpolate_channel(p, -0.1f, 1.f), -FLT_MAX);
    const float* s = p.data();
    const float e1 = std::exp(-1.f), e2 = std::exp(-2.f);
    // At (0, 0) the weights are exp(-d^2): 1 for s[0], e^-1 for s[1] and s[6] (one step away) and
    // e^-2 for s[7] (diagonal), divided by their sum.
    const float expected = (s[0] + e1 * s[1] + e2 * s[7] + e1 * s[6]) / (1.f + 2.f * e1 + e2);
    EXPECT_NEAR(vov::hdri::interpolate_channel(p, 0.f, 0.f), expected, 1e-5f);

    // An unrotated, unshifted part at integer positions is that mean around
    // each position, not the sample itself.
    std::unique_ptr<_raster_channel<float>> part(
        vov::hdri::interpolate_image_part(p, 2.f, 1.f, 0.f, 0.f, 0.f, 1));
    // A radius of 1 around (2, 1) gives a 3 x 3 part.
    ASSERT_EQ(part->width(), 3);
    for (int j = -1; j <= 1; ++j)
        for (int i = -1; i <= 1; ++i)
            EXPECT_EQ(part->row_begin(j + 1)[i + 1],
                      vov::hdri::interpolate_channel(p, 2.f + i, 1.f + j));
    // Neighbours carry weight, so even at an integer position the mean differs from the raw sample
    // at (2, 1).
    EXPECT_NE(part->row_begin(1)[1], s[1 * 6 + 2]);
}

// 5 x 3 packed by 2 gives 2 x 1 blocks; column 4 and row 2 do not fill a block and are dropped.
TEST(PackedChannel, BlockMeansDropTheRemainder) {
    _raster_channel<float> p(5, 3);
    for (int i = 0; i < 15; ++i) p.data()[i] = float(i);
    const vov::hdri::_packed_channel packed(p, 2);
    ASSERT_EQ(packed.width(), 2);
    ASSERT_EQ(packed.height(), 1);
    EXPECT_FLOAT_EQ(packed.data()[0], (0.f + 1.f + 5.f + 6.f) / 4.f);
    EXPECT_FLOAT_EQ(packed.data()[1], (2.f + 3.f + 7.f + 8.f) / 4.f);
    // A scale of 1 is refused with a logic error carrying the assertion text.
    try {
        vov::hdri::_packed_channel bad(p, 1);
        ADD_FAILURE() << "scale 1 accepted";
    } catch (const vov::_brxerror_logic& e) {
        EXPECT_STREQ(e.what(), "Assertion 'scale > 1'");
    }
}

TEST(InterpolantCubic, MidpointOfACubic) {
    // Samples of x^3 at odd offsets -3, -1, 1, 3 around 0 give 0; of a line
    // 2x + 1 give 1.
    std::vector<float> cube = {-27.f, 0.f, -1.f, 0.f, 1.f, 0.f, 27.f};
    std::vector<float> line = {-5.f, 0.f, -1.f, 0.f, 3.f, 0.f, 7.f};
    // The functor is called with an iterator to the middle element.
    const vov::hdri::_interpolant_cubic<float, std::vector<float>::iterator> mid;
    EXPECT_FLOAT_EQ(mid(cube.begin() + 3), 0.f);
    EXPECT_FLOAT_EQ(mid(line.begin() + 3), 1.f);
}

}  // namespace
