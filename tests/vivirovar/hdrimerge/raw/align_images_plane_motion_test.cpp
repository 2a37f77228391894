#include "vivirovar/hdrimerge/raw/align-images-plane-motion.h"

#include <cmath>
#include <functional>
#include <limits>
#include <list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "vivirovar/zorerror.h"
#include "support/developed_frames.h"
#include "support/error_text.h"

namespace {

using vov::hdri::_align_images_plane_motion;
using vov::hdri::_keypoint_and_shift;
using vov::hdri::_merge_image;
using vov::image::_raster_channel;
using Pixel = std::function<void(int, int, float*)>;

_merge_image frame(int w, int h, const Pixel& pixel) {
    return _merge_image(vov_test::developed_frame(w, h, vov_test::Shot{}, pixel));
}

// The scene seen through a motion: the frame's (x, y) shows the scene at
// (cos a x - sin a y + dx, sin a x + cos a y + dy).
Pixel moved(float dx, float dy, float degrees) {
    const float a = degrees * 3.14159265f / 180.f;
    return [=](int x, int y, float* rgb) {
        const float sx = std::cos(a) * float(x) - std::sin(a) * float(y) + dx;
        const float sy = std::sin(a) * float(x) + std::cos(a) * float(y) + dy;
        const float v = vov_test::dotted_scene(sx, sy);
        rgb[0] = v, rgb[1] = 0.8f * v, rgb[2] = 0.6f * v;
    };
}

std::list<std::pair<int, int>> keypoints(const _merge_image& f) {
    std::list<std::pair<int, int>> points;
    EXPECT_EQ(16, vov::hdri::_find_all_keypoints(f, points, vov::g_task_controller_dummy));
    return points;
}

// A lone bright 4 x 4 block at (bx, by) on a dark grey; with `clipped` the
// frame is clipped around the grid position (288, 176) as well.
Pixel lone_block(int bx, int by, bool clipped) {
    return [=](int x, int y, float* rgb) {
        float v = 0.2f;
        if (x >= bx && x < bx + 4 && y >= by && y < by + 4) v = 0.9f;
        if (clipped && std::abs(x - 288) <= 8 && std::abs(y - 176) <= 8) v = 1.f;
        rgb[0] = rgb[1] = rgb[2] = v;
    };
}

TEST(HdriRawKeypoints, UniformFrameHasNone) {
    EXPECT_TRUE(keypoints(frame(300, 200, [](int, int, float* p) { p[0] = p[1] = p[2] = 0.3f; })).empty());
}

TEST(HdriRawKeypoints, GridOf300By200Is19By12) {
    // The block sits on odd samples of the 75 x 50 brightness plane, so its
    // diagonal detail lands in the last cell of the 19 x 12 grid.
    const auto points = keypoints(frame(300, 200, lone_block(292, 188, false)));
    ASSERT_FALSE(points.empty());
    EXPECT_EQ(std::make_pair(18, 11), points.front());
    for (const auto& [x, y] : points) {
        EXPECT_LT(x, 19);
        EXPECT_LT(y, 12);
    }
}

TEST(HdriRawKeypoints, PointsInsideClippedHighlightsAreDropped) {
    const auto points = keypoints(frame(300, 200, lone_block(292, 188, true)));
    for (const auto& p : points) EXPECT_NE(std::make_pair(18, 11), p);
}

TEST(HdriRawKeypoints, SmallFramesHaveNoneAndStayInside) {
    // Wavelet lines shorter than 11 samples (frames below 44 pixels) have
    // no details; the rest of the sizes only must not read outside.
    struct Case { int w, h; bool none; };
    const Case kCases[] = {{1, 1, true}, {43, 300, true}, {300, 43, true}, {44, 44, false},
                           {45, 300, false}, {300, 47, false}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        const auto points = keypoints(frame(c.w, c.h, moved(0, 0, 0)));
        if (c.none) { EXPECT_TRUE(points.empty()); }
        EXPECT_LE(points.size(), 20u);
    }
}

TEST(HdriRawKeypoints, AtMostTwentyFromRichDetail) {
    const auto points = keypoints(frame(640, 480, [](int x, int y, float* p) {
        const unsigned hash = unsigned(x * 7919 + y * 104729) * 2654435761u >> 24;
        p[0] = p[1] = p[2] = 0.2f + 0.5f * float(hash) / 256.f;
    }));
    EXPECT_EQ(20u, points.size());
}

TEST(HdriRawKeypoints, MostHotPointPicksFirstMaximumAndDamps) {
    // 40 x 40: margin m = 2 at the top, bottom and left.
    _raster_channel<float> plane(40, 40);
    plane.row_begin(1)[10] = 9.f;   // in the top margin: ignored
    plane.row_begin(5)[39] = 3.f;   // no margin on the right
    plane.row_begin(20)[20] = 3.f;  // equal, met later
    plane.row_begin(6)[39] = 1.f;   // next to the pick: damped by 1/2
    EXPECT_EQ(std::make_pair(39, 5), vov::hdri::_mark_the_most_hot_point(plane));
    EXPECT_EQ(0.f, plane.row_begin(5)[39]);
    EXPECT_EQ(0.5f, plane.row_begin(6)[39]);
    EXPECT_EQ(std::make_pair(20, 20), vov::hdri::_mark_the_most_hot_point(plane));
    EXPECT_EQ(std::make_pair(39, 6), vov::hdri::_mark_the_most_hot_point(plane));
    EXPECT_EQ(std::make_pair(-1, -1), vov::hdri::_mark_the_most_hot_point(plane));
}

TEST(HdriRawKeypoints, PackAveragesBlocksAndDropsRemainders) {
    _raster_channel<float> src(10, 7);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 10; ++x) src.row_begin(y)[x] = float(x + 10 * y);
    _raster_channel<float> dst(1, 1);
    vov::hdri::_pack_raster_channel(src, dst, 3, vov::g_task_controller_dummy);
    ASSERT_EQ(3, dst.width());
    ASSERT_EQ(2, dst.height());
    EXPECT_FLOAT_EQ(11.f, dst.row_begin(0)[0]);
    EXPECT_FLOAT_EQ(47.f, dst.row_begin(1)[2]);
}

TEST(HdriRawPlaneMotion, FitOfFewPoints) {
    float tx, ty, phi;
    vov::hdri::_optimal_plane_motion({}, tx, ty, phi);
    EXPECT_EQ(0.f, tx + ty + phi);
    vov::hdri::_optimal_plane_motion({{100, 50, 3, -2}}, tx, ty, phi);
    EXPECT_EQ(-3.f, tx);
    EXPECT_EQ(2.f, ty);
    EXPECT_EQ(0.f, phi);
}

// Points of a 3000 x 2000 frame whose source moved by a rotation of
// `degrees` about the origin and the shift (sx, sy).
std::list<_keypoint_and_shift> rotated_points(float degrees, float sx, float sy) {
    const double a = degrees * 3.14159265358979 / 180;
    std::list<_keypoint_and_shift> points;
    for (int k = 0; k < 20; ++k) {
        const int x = 100 + (k * 617) % 2800, y = 100 + (k * 331) % 1800;
        // The base shows at (X, Y) what the source has at R(a)(X, Y) + t:
        // source point (x, y) matches the base at (x + dx, y + dy) with
        // R(a)(x + dx, y + dy) + t = (x, y), to the nearest pixel.
        const double bx = std::cos(a) * (x - sx) - std::sin(a) * (y - sy);
        const double by = std::sin(a) * (x - sx) + std::cos(a) * (y - sy);
        points.push_back({x, y, int(std::lround(bx - x)), int(std::lround(by - y))});
    }
    return points;
}

TEST(HdriRawPlaneMotion, FitRecoversSmallRotationAndRefusesLargeOnes) {
    float tx, ty, phi;
    vov::hdri::_optimal_plane_motion(rotated_points(0.f, -5.f, 0.f), tx, ty, phi);
    EXPECT_NEAR(-5.f, tx, 1e-3f);
    EXPECT_NEAR(0.f, ty, 1e-3f);
    EXPECT_NEAR(0.f, phi, 1e-6f);
    vov::hdri::_optimal_plane_motion(rotated_points(0.5f, 3.f, -4.f), tx, ty, phi);
    EXPECT_NEAR(0.5 * 3.14159265 / 180, phi, 5e-4);
    try {
        vov::hdri::_optimal_plane_motion(rotated_points(2.f, 0.f, 0.f), tx, ty, phi);
        ADD_FAILURE() << "no error";
    } catch (const vov::_brxerror_runtime& e) {
        EXPECT_STREQ("Camera motion compensation is too big", e.what());
        EXPECT_STREQ("Try to use a tripod or hold your camera more steadily", e.why());
    }
}

std::unique_ptr<_align_images_plane_motion> estimate(const _merge_image& base, const _merge_image& source) {
    return std::unique_ptr<_align_images_plane_motion>(
        _align_images_plane_motion::create(base, source, 1.f, vov::g_task_controller_dummy));
}

TEST(HdriRawPlaneMotion, IdenticalFramesGiveTheIdentity) {
    const _merge_image base = frame(320, 240, moved(0, 0, 0));
    const _merge_image source = frame(320, 240, moved(0, 0, 0));
    const auto motion = estimate(base, source);
    EXPECT_EQ(0.f, motion->tx());
    EXPECT_EQ(0.f, motion->ty());
    EXPECT_EQ(0.f, motion->phi());
}

TEST(HdriRawPlaneMotion, ShiftedSourceIsMovedBackAndNarrowsTheCrop) {
    // The content at x in the base sits at x - 5 in the source.
    const _merge_image base = frame(320, 240, moved(0, 0, 0));
    _merge_image source = frame(320, 240, moved(5, 0, 0));
    const auto motion = estimate(base, source);
    EXPECT_NEAR(-5.f, motion->tx(), 1e-4f);
    EXPECT_NEAR(0.f, motion->ty(), 1e-4f);
    EXPECT_NEAR(0.f, motion->phi(), 1e-6f);

    int left = 0, top = 0, right = 320, bottom = 240;
    motion->update_bbox(left, top, right, bottom);
    EXPECT_EQ(5, left);
    EXPECT_EQ(0, top);
    EXPECT_EQ(320, right);
    EXPECT_EQ(240, bottom);

    motion->resample(source);
    const float* got = source.image()->get_raster().data();
    const float* want = base.image()->get_raster().data();
    for (int y = 0; y < 240; y += 7)
        for (int x = 0; x < 320; x += 3) {
            const std::ptrdiff_t i = (std::ptrdiff_t(y) * 320 + x) * 3;
            if (x < 5)
                EXPECT_EQ(-1.f, got[i]) << x << "," << y;
            else
                EXPECT_NEAR(want[i], got[i], 1e-5f) << x << "," << y;
        }
}

TEST(HdriRawPlaneMotion, RotationOfTwoDegreesAsksForATripod) {
    const _merge_image base = frame(320, 240, moved(0, 0, 0));
    const _merge_image source = frame(320, 240, moved(0, 0, 2.f));
    EXPECT_EQ("Camera motion compensation is too big",
              vov_test::what_of([&] { estimate(base, source); }));
}

TEST(HdriRawPlaneMotion, WindowErrorStaysInsideTheFrames) {
    const _merge_image a = frame(50, 40, moved(0, 0, 0));
    const _merge_image b = frame(50, 40, moved(0, 0, 0));
    struct Case { int x, y, dx, dy, r; bool largest; };
    const Case kCases[] = {
        {0, 0, -32, -32, 16, true},   // every base pixel above and left of the frame
        {0, 0, 0, 0, 16, false},      // a corner: the quarter inside counts
        {49, 39, 32, 32, 16, true},
        {25, 20, 0, 0, -1, true},     // no window
        {25, 20, 0, 0, 0, false},     // one pixel
        {-100, 500, 0, 0, 16, true},  // a point outside the frame
        {25, 20, 30, 0, 16, true},    // 11 of 33 columns face the base: a sliver
        {25, 20, 0, 0, 16, false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        const float e = vov::hdri::_shift_error(a, b, 1.f, c.x, c.y, c.dx, c.dy, c.r);
        if (c.largest)
            EXPECT_EQ(std::numeric_limits<float>::max(), e);
        else
            EXPECT_EQ(0.f, e);
    }
}

TEST(HdriRawPlaneMotion, PositionsOutsideTheSourceBecomeInvalid) {
    _merge_image source = frame(20, 10, moved(0, 0, 0));
    const _align_images_plane_motion motion(0.5f, 100.f, 0.f, 20, 10);
    motion.resample(source);
    const float* p = source.image()->get_raster().data();
    for (int i = 0; i < 20 * 10 * 3; ++i) ASSERT_EQ(-1.f, p[i]);
}

TEST(HdriRawShiftMotion, FindsTheShiftOnReducedCopies) {
    const vov::hdri::_packed_image packed(*frame(10, 7, moved(0, 0, 0)).image(), 3);
    EXPECT_EQ(3, packed.width());
    EXPECT_EQ(2, packed.height());
    EXPECT_EQ("Assertion '0 < factor'", vov_test::what_of([] {
                  vov::hdri::_packed_image(*frame(10, 7, moved(0, 0, 0)).image(), 0);
              }));

    const _merge_image a = frame(120, 90, moved(0, 0, 0));
    _merge_image b = frame(120, 90, moved(3, -2, 0));
    std::unique_ptr<vov::hdri::_align_images_shift> shift(
        vov::hdri::_align_images_shift::create(a, b, vov::g_task_controller_dummy));
    // b shows at (x, y) what a has at (x + 3, y - 2): a(x, y) = b(x - 3, y + 2).
    EXPECT_EQ(3, shift->dx());
    EXPECT_EQ(-2, shift->dy());
    int left = 0, top = 0, right = 120, bottom = 90;
    shift->update_bbox(left, top, right, bottom);
    EXPECT_EQ(3, left);
    EXPECT_EQ(0, top);
    EXPECT_EQ(120, right);
    EXPECT_EQ(88, bottom);
    shift->resample(b);
    EXPECT_EQ(a.image()->get_raster()[(10 * 120 + 10) * 3], b.image()->get_raster()[(10 * 120 + 10) * 3]);
    EXPECT_EQ(-1.f, b.image()->get_raster()[0]);
}

}  // namespace
