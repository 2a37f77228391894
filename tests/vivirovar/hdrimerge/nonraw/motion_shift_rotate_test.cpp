#include <gtest/gtest.h>
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iostream>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "support/error_text.h"
#include "support/recording_controller.h"
#include "vivirovar/hdrimerge/nonraw/merge.h"
#include "vivirovar/hdrimerge/nonraw/motion-shift-rotate.h"
#include "vivirovar/zorerror.h"

namespace {

using vov::hdri::_plane_motion_shift_rotate;
using vov::hdri::_point_shift;
using vov::image::_bitmap_image_common;
using vov::image::_raster_channel;

constexpr float kDegree = 3.14159265f / 180.f;

// A scene of isolated soft spots on a dark ground (0.02): one spot of
// radius 5 per 40 x 40 cell, placed and weighted by a hash of the cell.
float scene(float x, float y) {
    constexpr float cell = 40.f, radius = 5.f;
    const int gx = int(std::floor(x / cell));
    const int gy = int(std::floor(y / cell));
    float v = 0.02f;
    for (int j = gy - 1; j <= gy + 1; ++j)
        for (int i = gx - 1; i <= gx + 1; ++i) {
            const unsigned h = (unsigned(i) * 73856093u) ^ (unsigned(j) * 19349663u);
            const unsigned m = h * 2654435761u;
            const float jx = 0.2f + 0.6f * float((m >> 8) & 1023u) / 1023.f;
            const float jy = 0.2f + 0.6f * float((m >> 18) & 1023u) / 1023.f;
            const float amp = 0.6f + 0.4f * float(m & 255u) / 255.f;
            const float dx = x - (float(i) + jx) * cell;
            const float dy = y - (float(j) + jy) * cell;
            const float d2 = (dx * dx + dy * dy) / (radius * radius);
            if (d2 < 1.f) v += amp * (1.f - d2) * (1.f - d2);
        }
    return v;
}

// The frame of w x h pixels that the motion (phi, t) brings onto the
// scene: pixel q shows the scene at R(-phi) q + t, times gain, clipped at 1.
std::unique_ptr<_bitmap_image_common<float>> frame(int w, int h, float phi = 0.f, float tx = 0.f,
                                                   float ty = 0.f, float gain = 1.f) {
    auto img = std::make_unique<_bitmap_image_common<float>>(
        new vov::image::_bitmap_image_meta(w, h, vov::color::_colorspace_sRGB::create(false)));
    float* data = img->get_raster().data();
    const float c = std::cos(phi), s = std::sin(phi);
    tbb::parallel_for(tbb::blocked_range<int>(0, h), [&](const tbb::blocked_range<int>& rows) {
        for (int y = rows.begin(); y != rows.end(); ++y)
            for (int x = 0; x < w; ++x) {
                const float v = std::min(gain * scene(c * float(x) + s * float(y) + tx,
                                                      -s * float(x) + c * float(y) + ty),
                                         1.f);
                float* p = data + (std::ptrdiff_t(y) * w + x) * 3;
                p[0] = v, p[1] = 0.8f * v, p[2] = 0.6f * v;
            }
    });
    return img;
}

// Keeps the estimation's diagnostic line out of the test output.
struct QuietStdout {
    std::ofstream sink{"/dev/null"};
    std::streambuf* old = std::cout.rdbuf(sink.rdbuf());
    ~QuietStdout() { std::cout.rdbuf(old); }
};

std::unique_ptr<_plane_motion_shift_rotate> estimate(
    const _bitmap_image_common<float>& hi, const _bitmap_image_common<float>& lo,
    vov::_task_controller& ctl = vov::g_task_controller_dummy) {
    QuietStdout quiet;
    return std::make_unique<_plane_motion_shift_rotate>(hi, lo, 0.1f, 0.3f, ctl);
}

TEST(ShiftRotate, IdenticalFramesGiveNoMotion) {
    const auto hi = frame(1001, 1000);
    vov_test::RecordingController progress;
    const auto motion = estimate(*hi, *hi, progress);
    EXPECT_EQ(motion->tx(), 0.f);
    EXPECT_EQ(motion->ty(), 0.f);
    EXPECT_EQ(motion->cos_phi(), 1.f);
    EXPECT_EQ(motion->sin_phi(), 0.f);
    float xs = 0, ys = 0;
    motion->prototype(17, 23, xs, ys);
    EXPECT_EQ(xs, 17.f);
    EXPECT_EQ(ys, 23.f);
    int box[4] = {0, 0, 1000, 999};
    motion->update_bbox(box[0], box[1], box[2], box[3]);
    EXPECT_EQ(box[0], 0);
    EXPECT_EQ(box[1], 0);
    EXPECT_EQ(box[2], 1000);
    EXPECT_EQ(box[3], 999);
    // The refinement fills the progress range, the points one share each.
    ASSERT_FALSE(progress.reports.empty());
    EXPECT_NEAR(progress.reports.back(), 1.f, 1e-4f);
    EXPECT_TRUE(std::is_sorted(progress.reports.begin(), progress.reports.end()));
    EXPECT_EQ(vov_test::what_of([&] {
                  int x, y;
                  motion->prototype(1, 2, x, y);
              }),
              "Integer prototype function for shift/rotate camera motion compensation will never "
              "be implemented");
}

struct MotionCase {
    const char* what;
    int w, h;
    float phi, tx, ty;
    float shift_tolerance, angle_tolerance;
};

const MotionCase kMotions[] = {
    {"2 MP shifted by (+6, -4)", 1600, 1250, 0.f, 6.f, -4.f, 0.5f, 0.05f * kDegree},
    {"2 MP turned by 0.5 degree", 1600, 1250, 0.5f * kDegree, 0.f, 0.f, 0.5f, 0.05f * kDegree},
    {"2 MP turned back and shifted", 1600, 1250, -0.5f * kDegree, -3.5f, 2.25f, 0.5f,
     0.05f * kDegree},
};

TEST(ShiftRotate, FindsShiftAndRotation) {
    const auto hi = frame(1600, 1250);
    for (const MotionCase& c : kMotions) {
        SCOPED_TRACE(c.what);
        const auto lo = frame(c.w, c.h, c.phi, c.tx, c.ty);
        const auto motion = estimate(*hi, *lo);
        EXPECT_NEAR(motion->tx(), c.tx, c.shift_tolerance);
        EXPECT_NEAR(motion->ty(), c.ty, c.shift_tolerance);
        EXPECT_NEAR(std::atan2(motion->sin_phi(), motion->cos_phi()), c.phi, c.angle_tolerance);
        if (c.phi == 0.f) {
            // Lo's corners come onto Hi shifted by t.
            int box[4] = {0, 0, c.w - 1, c.h - 1};
            motion->update_bbox(box[0], box[1], box[2], box[3]);
            EXPECT_NEAR(box[0], std::max(0.f, c.tx), 1.f);
            EXPECT_NEAR(box[1], std::max(0.f, c.ty), 1.f);
            EXPECT_NEAR(box[2], std::min(0.f, c.tx) + float(c.w - 1), 1.f);
            EXPECT_NEAR(box[3], std::min(0.f, c.ty) + float(c.h - 1), 1.f);
        }
    }
}

TEST(ShiftRotate, LoIsTakenAtItsScale) {
    // The frame at half its exposure, counted twice: the same masks, hence
    // the same motion, as the frame as it is.
    const auto hi = frame(1001, 1000);
    const auto lo = frame(1001, 1000, 0.f, 3.f, 2.f);
    const auto dim = frame(1001, 1000, 0.f, 3.f, 2.f, 0.5f);
    QuietStdout quiet;
    const _plane_motion_shift_rotate plain(*hi, *lo, 0.1f, 0.3f, vov::g_task_controller_dummy);
    const _plane_motion_shift_rotate scaled(*hi, *dim, 0.1f, 0.3f, vov::g_task_controller_dummy,
                                            2.f);
    EXPECT_NEAR(scaled.tx(), plain.tx(), 1e-3f);
    EXPECT_NEAR(scaled.ty(), plain.ty(), 1e-3f);
    EXPECT_NEAR(plain.tx(), 3.f, 0.5f);
}

struct RefusalCase {
    const char* what;
    int w, h;
    bool flat;
    const char* error;
};

const RefusalCase kRefusals[] = {
    {"a million pixels are never packed", 1000, 1000, false, "Assertion 'scale > 1'"},
    {"flat frames have no details", 1001, 1000, true,
     "Need at least 2 points of interest to calculate shift & rotation in order to merge images"},
    // Packed by 2 into lines of 6 samples, shorter than the transform's
    // mirrored margin.
    {"a strip too thin to transform", 91000, 12, false,
     "Need at least 2 points of interest to calculate shift & rotation in order to merge images"},
};

TEST(ShiftRotate, RefusesWhatItCannotAlign) {
    for (const RefusalCase& c : kRefusals) {
        SCOPED_TRACE(c.what);
        const auto hi = c.flat ? frame(c.w, c.h, 0.f, 0.f, 0.f, 0.f) : frame(c.w, c.h);
        if (c.flat) std::fill_n(hi->get_raster().data(), hi->get_raster().size(), 0.5f);
        EXPECT_EQ(vov_test::what_of([&] { estimate(*hi, *hi); }), c.error);
    }
    const auto a = frame(1001, 1000);
    const auto b = frame(1002, 1000);
    EXPECT_EQ(vov_test::what_of([&] { estimate(*a, *b); }),
              "Assertion 'm_width == Lo.get_width()'");
    vov_test::RecordingController stop(1);
    try {
        estimate(*a, *a, stop);
        ADD_FAILURE() << "not cancelled";
    } catch (const vov::_brxerror_cancelled& e) {
        EXPECT_STREQ(e.what(), "Cancelled by user");
    }
}

// The fitting layout: (a, b) = (p1, p0) moves to (p1 + p2, p0 + p3).
std::vector<_point_shift> fitting_points(float phi, float tx, float ty) {
    std::vector<_point_shift> points;
    const float c = std::cos(phi), s = std::sin(phi);
    for (float a : {100.f, 700.f, 1300.f})
        for (float b : {150.f, 500.f, 950.f})
            points.emplace_back(b, a, c * a + s * b + tx - a, -s * a + c * b + ty - b, 0.f);
    return points;
}

std::string too_big_why(const std::vector<_point_shift>& points) {
    try {
        float phi, tx, ty;
        vov::hdri::solve_plane_motion(points.begin(), points.end(), phi, tx, ty);
    } catch (const vov::_brxerror_runtime& e) {
        return std::string(e.what()) + " / " + e.why();
    }
    return "no error";
}

TEST(SolvePlaneMotion, FitsRotationAndShift) {
    struct Case {
        const char* what;
        float phi, tx, ty;
    };
    const Case cases[] = {
        {"a shift alone", 0.f, 6.f, -4.f},
        {"a rotation under a thousandth", 0.0005f, 0.f, 0.f},
        {"half a degree and a shift", 0.5f * kDegree, -2.f, 3.f},
        {"a degree back", -1.f * kDegree, 1.f, 1.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto points = fitting_points(c.phi, c.tx, c.ty);
        float phi = 1, tx = 1, ty = 1;
        vov::hdri::solve_plane_motion(points.begin(), points.end(), phi, tx, ty);
        EXPECT_NEAR(phi, c.phi, 2e-6f);
        EXPECT_NEAR(tx, c.tx, 2e-3f);
        EXPECT_NEAR(ty, c.ty, 2e-3f);
    }
    const std::string too_big =
        "Camera motion compensation is too big / Try to use a tripod or hold your camera more "
        "steadily";
    EXPECT_EQ(too_big_why({}), too_big);
    EXPECT_EQ(too_big_why({_point_shift(10.f, 20.f, 1.f, 2.f, 0.f)}), too_big);
    EXPECT_EQ(too_big_why(fitting_points(2.f * kDegree, 0.f, 0.f)), too_big);
}

TEST(SolveCoarseMotion, EachCoordinateMeetsItsOwnShift) {
    // Coarse points (X, Y, dx, dy) of a frame turned by +0.8 degree: the
    // coarse fit gives +0.8 degree. Read in the fitting layout instead, Y
    // would meet dx and X dy, and the turn would come out wrong.
    const float turn = 0.8f * kDegree;
    std::list<_point_shift> coarse;
    for (const _point_shift& p : fitting_points(turn, 1.f, -2.f))
        coarse.emplace_back(p[1], p[0], p[2], p[3], 0.f);
    float phi = 0, tx = 0, ty = 0;
    vov::hdri::solve_coarse_motion(coarse, phi, tx, ty);
    EXPECT_NEAR(phi, turn, 2e-6f);
    EXPECT_NEAR(tx, 1.f, 2e-3f);
    EXPECT_NEAR(ty, -2.f, 2e-3f);
    float literal = 0;
    try {
        vov::hdri::solve_plane_motion(coarse.begin(), coarse.end(), literal, tx, ty);
        EXPECT_GT(std::fabs(literal - turn), 0.5f * turn);
    } catch (const vov::_brxerror_runtime&) {
        // No fit at all from the crossed pairing: just as wrong.
    }
}

TEST(OptimizePOIs, DropsOnlyPointsOffTheCommonMotion) {
    auto points = fitting_points(0.3f * kDegree, 2.f, 1.f);
    points[4].p[2] += 25.f;  // one point far off
    auto five = std::vector<_point_shift>(points.begin(), points.begin() + 5);
    EXPECT_FALSE(vov::hdri::optimize_POIs(five));
    EXPECT_EQ(five.size(), 5u);
    const float kept = points[5][0];
    EXPECT_TRUE(vov::hdri::optimize_POIs(points));
    ASSERT_EQ(points.size(), 8u);
    EXPECT_EQ(points[4][0], kept);
    EXPECT_FALSE(vov::hdri::optimize_POIs(points));
    EXPECT_EQ(points.size(), 8u);
}

// A smooth random texture, and the plane that moves it by (du, dv).
float texture(int x, int y) {
    return 0.5f + 0.25f * std::sin(0.31f * float(x) + 0.17f * float(y)) +
           0.25f * std::sin(0.23f * float(y) - 0.41f * float(x) + float((x * 7 + y * 13) % 5));
}

_raster_channel<float> moved_texture(int size, int du, int dv) {
    _raster_channel<float> p(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) p.row_begin(y)[x] = texture(x + du, y + dv);
    return p;
}

TEST(OptimalShiftOriginal, SearchesTwoPackingFactorsInHalfSteps) {
    // Packing factor 2: shifts from the coarse one -4 to +4 in 0.5 steps,
    // 17 rows of 17, one tick per row.
    struct Case {
        int du, dv;
        float sx, sy;  // coarse shift, packed
    };
    const Case cases[] = {{0, 0, 0.f, 0.f},  {-4, -4, 0.f, 0.f}, {4, 4, 0.f, 0.f},
                          {3, -2, 0.f, 0.f}, {5, 3, 1.f, 1.f},   {2, 2, 1.f, 1.f}};
    const _raster_channel<float> A = moved_texture(200, 0, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.du << ", " << c.dv);
        const _raster_channel<float> B = moved_texture(200, c.du, c.dv);
        vov_test::RecordingController ticks;
        const _point_shift r = vov::hdri::optimal_shift_original(
            A, B, 0.f, c.sx, c.sy, _point_shift(50.f, 45.f, 0.f, 0.f, 0.f), 2, ticks);
        EXPECT_EQ(r[0], 90.f);   // Y
        EXPECT_EQ(r[1], 100.f);  // X
        EXPECT_EQ(r[2], float(c.du));
        EXPECT_EQ(r[3], float(c.dv));
        EXPECT_EQ(r[4], 0.f);
        ASSERT_EQ(ticks.reports.size(), 17u);
        EXPECT_EQ(ticks.reports.back(), 1.f);
    }
    // A point whose patch reaches outside the planes finds nothing.
    const _point_shift edge = vov::hdri::optimal_shift_original(
        A, A, 0.f, 0.f, 0.f, _point_shift(10.f, 50.f, 0.f, 0.f, 0.f), 2,
        vov::g_task_controller_dummy);
    EXPECT_EQ(edge[2], 0.f);
    EXPECT_EQ(edge[4], FLT_MAX);
}

TEST(AverageDeviation, MeanAbsoluteDifferenceOfEqualPlanes) {
    _raster_channel<float> a(11, 3), b(11, 3);
    for (int i = 0; i < a.size(); ++i)
        a.data()[i] = float(i), b.data()[i] = float(i) + (i % 2 ? 1.f : -2.f);
    EXPECT_FLOAT_EQ(vov::hdri::average_deviation(a, b), (17.f * 2.f + 16.f * 1.f) / 33.f);
    EXPECT_EQ(
        vov_test::what_of([&] { vov::hdri::average_deviation(a, _raster_channel<float>(10, 3)); }),
        "Assertion 'width == sample.width()'");
    EXPECT_EQ(
        vov_test::what_of([&] { vov::hdri::average_deviation(a, _raster_channel<float>(11, 2)); }),
        "Assertion 'height == sample.height()'");
    EXPECT_EQ(vov_test::what_of([] {
                  vov::hdri::average_deviation(_raster_channel<float>(0, 3),
                                               _raster_channel<float>(0, 3));
              }),
              "Assertion 'length > 0'");
}

TEST(BlockSearch, FindsTheShiftOnPackedPlanes) {
    const _raster_channel<float> A = moved_texture(60, 0, 0);
    const _raster_channel<float> B = moved_texture(60, -3, 5);
    int dx = 9, dy = 9;
    EXPECT_EQ(vov::hdri::optimal_shift_15x15(A, B, 30, 30, dx, dy), 0.f);
    EXPECT_EQ(dx, -3);
    EXPECT_EQ(dy, 5);
    // Every shifted position outside: no pair, error 0; (0, 0) keeps ties.
    EXPECT_EQ(vov::hdri::shift_error_15x15(A, B, 5, 5, -40, 0), 0.f);
    EXPECT_EQ(vov::hdri::optimal_shift_15x15(A, A, 30, 30, dx, dy), 0.f);
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, 0);
    EXPECT_EQ(vov_test::what_of(
                  [&] { vov::hdri::shift_error_15x15(A, moved_texture(61, 0, 0), 1, 1, 0, 0); }),
              "Assertion 'width == packedLo.width()'");
}

// Merges the scene (dark) with the frame four times brighter moved by
// (phi, t); both in memory.
std::unique_ptr<_bitmap_image_common<float>> merge_pair(int w, int h, float phi, float tx, float ty,
                                                        bool align) {
    std::vector<vov::hdri::_merge_raster> series;
    series.emplace_back(frame(w, h).release());
    series.emplace_back(frame(w, h, phi, tx, ty, 4.f).release());
    QuietStdout quiet;
    std::unique_ptr<vov::image::_generic_image> out(
        vov::hdri::HDRi_merge_series(series, vov::g_task_controller_dummy, align));
    return std::unique_ptr<_bitmap_image_common<float>>(
        dynamic_cast<_bitmap_image_common<float>*>(out.release()));
}

// The mean absolute difference of the red samples of two merges over the
// rows and columns [m, size - m).
float mean_difference(const _bitmap_image_common<float>& a, const _bitmap_image_common<float>& b,
                      int m) {
    const int w = a.get_meta().get_width(), h = a.get_meta().get_height();
    double sum = 0;
    for (int y = m; y < h - m; ++y)
        for (int x = m; x < w - m; ++x) {
            const std::size_t i = (std::size_t(y) * w + x) * 3;
            sum += std::fabs(a.get_raster()[i] - b.get_raster()[i]);
        }
    return float(sum / (double(w - 2 * m) * (h - 2 * m)));
}

TEST(AlignedMerge, MovedFrameLandsOnTheDarkOneWithoutBlackBorders) {
    const auto aligned = merge_pair(1600, 1250, 0.f, 6.f, -4.f, true);
    const auto unaligned = merge_pair(1600, 1250, 0.f, 6.f, -4.f, false);
    ASSERT_TRUE(aligned && unaligned);
    // Away from the strips, as if the bright frame had not moved.
    const auto still = merge_pair(1600, 1250, 0.f, 0.f, 0.f, false);
    const float off = mean_difference(*unaligned, *still, 16);
    EXPECT_GT(off, 1e-3f);
    EXPECT_LT(mean_difference(*aligned, *still, 16), 0.2f * off);
    // Where the moved frame has no data (a strip along two edges), the
    // dark frame keeps its pixels: nothing turns black.
    const float* p = aligned->get_raster().data();
    EXPECT_GT(*std::min_element(p, p + aligned->get_raster().size()), 0.01f);
}

TEST(AlignedMerge, SmallFramesMergeUnaligned) {
    // Packing factor 1: the estimation fails and the pair merges as it stands.
    const auto aligned = merge_pair(1000, 1000, 0.f, 3.f, 0.f, true);
    const auto unaligned = merge_pair(1000, 1000, 0.f, 3.f, 0.f, false);
    ASSERT_TRUE(aligned && unaligned);
    EXPECT_EQ(std::memcmp(aligned->get_raster().data(), unaligned->get_raster().data(),
                          sizeof(float) * aligned->get_raster().size()),
              0);
}

// The same estimation on one thread and on the whole pool (whose size the
// ctest entries set through ZUZ_NUM_THREADS) gives the same bits.
TEST(ShiftRotateEnv, SameMotionOnAnyNumberOfThreads) {
    const auto hi = frame(1001, 1000);
    const auto lo = frame(1001, 1000, 0.4f * kDegree, 2.5f, -1.f);
    std::unique_ptr<_plane_motion_shift_rotate> one;
    tbb::task_arena(1).execute([&] { one = estimate(*hi, *lo); });
    const auto all = estimate(*hi, *lo);
    const float a[4] = {one->tx(), one->ty(), one->cos_phi(), one->sin_phi()};
    const float b[4] = {all->tx(), all->ty(), all->cos_phi(), all->sin_phi()};
    EXPECT_EQ(std::memcmp(a, b, sizeof a), 0);
    EXPECT_NEAR(all->tx(), 2.5f, 0.5f);
}

}  // namespace
