// The colour-tuning geometry: the spacing and reach rules of its pairs, its
// limit queries and the allowed-destination picture.

#include "helpers/image/ccol.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>
// Qt's `emit` keyword, defined by headers included before this one, clashes
// with a member of oneTBB's.
#pragma push_macro("emit")
#undef emit
#include <tbb/task_arena.h>
#pragma pop_macro("emit")

#include "vivirovar/color.h"
#include "vivirovar/init.h"
#include "vivirovar/internal_image.h"
#include "vivirovar/zorerror.h"

namespace {

using vov::ccol::_c;
using vov::image::_internal_image;

// The texts of the errors that refuse a point; where_of gives each one followed by " | " and its
// why().
constexpr const char* kOutside = "Can't add point outside of gamut";
constexpr const char* kUnallowable = "Can't add point at unallowable position";

// A point whose (e, f) lies d from white, in direction 0.7 rad. The chroma
// mapping moves e and f in coarse steps, so for an exact distance the
// search walks chroma and hue by single steps of the float.
_c::_ch at_white_distance(float d, bool exact) {
    // The first guess converts the (e, f) point at distance d along 0.7 rad into chroma and hue;
    // when exact is false it is returned unchecked.
    const _c::_ch guess(_c::_ef(d * std::cos(0.7f), d * std::sin(0.7f)));
    if (!exact) return guess;
    float c = guess.c;
    // Up to 40 chroma values one float step apart, each tried with 40 hue values one float step
    // apart, and the first pair whose (e, f) length is exactly d is returned.
    for (int i = 0; i < 40; ++i, c = std::nextafter(c, 2.f)) {
        float h = guess.h;
        for (int j = 0; j < 40; ++j, h = std::nextafter(h, 9.f))
            if (_c::_ef(_c::_ch(c, h)).length() == d) return {c, h};
    }
    // NaN marks that no pair in the 40 by 40 walk hit d exactly; the caller checks it with
    // isfinite.
    return {NAN, NAN};
}

// Runs the call and turns a vov::_brxerror into "what | why", so one string comparison checks both
// parts; any other exception passes through, and a call that does not throw gives "no error".
std::string where_of(const std::function<void()>& call) {
    try {
        call();
    } catch (const vov::_brxerror& e) {
        return std::string(e.what()) + " | " + e.why();
    }
    return "no error";
}

class Ccol : public testing::Test {
protected:
    // The library is set up once for the suite, before any test of this fixture.
    static void SetUpTestSuite() { vov::init(); }
};

TEST_F(Ccol, PointTypesConvertThroughTheColourModel) {
    const _c::_ef white(_c::_ch(0.f, 0.f));
    EXPECT_EQ(white.e, 0.f);
    EXPECT_EQ(white.f, 0.f);
    const _c::_ch p(0.6f, -2.f);
    const _c::_ch back{_c::_ef(p)};
    EXPECT_NEAR(back.c, 0.6f, 1e-5f);
    EXPECT_NEAR(back.h, -2.f, 1e-5f);
    // Beyond the boundary of human vision the chroma stops at 1.
    EXPECT_EQ(_c::_ch(_c::_ef(3.f, 1.f)).c, 1.f);
    // (3, 4) minus (1, 2) is (2, 2), whose length is sqrt(8).
    EXPECT_FLOAT_EQ((_c::_ef(3.f, 4.f) - _c::_ef(1.f, 2.f)).length(), std::sqrt(8.f));
}

TEST_F(Ccol, SourcesKeepTheirDistance) {
    const _c::_ch exact = at_white_distance(0.1f, true);
    ASSERT_TRUE(std::isfinite(exact.c)) << "no chroma lies exactly 0.1 from white";
    {
        _c set;
        // A source at white takes index 0, and one exactly 0.1 from it is accepted as index 1, so
        // a distance of exactly 0.1 is allowed.
        ASSERT_EQ(set.add_source(_c::_ch(0.f, 0.f)), 0u);
        EXPECT_EQ(set.add_source(exact), 1u);
    }
    {
        _c set;
        set.add_source(_c::_ch(0.f, 0.f));
        // At 0.0999 from the first source the add is refused, and the set keeps its single pair.
        const _c::_ch near = at_white_distance(0.0999f, false);
        EXPECT_EQ(where_of([&] { set.add_source(near); }),
                  std::string(kUnallowable) + " | Try choose another point");
        EXPECT_EQ(set.size(), 1u);
    }
    // Pair 0's destination moved 0.2: a new source keeps 0.4 from its source.
    _c set;
    const _c::_ch source(1.f, 2.2f);
    set.add_source(source);
    const _c::_ef s(source);
    // Scaling e and f by 1 - 0.2 / length moves the point 0.2 along its own direction toward
    // white.
    const _c::_ef toward_white(s.e * (1.f - 0.2f / s.length()), s.f * (1.f - 0.2f / s.length()));
    set.set_destination(0, _c::_ch(toward_white));
    const float moved = (_c::_ef(set.get_destination(0)) - s).length();
    ASSERT_NEAR(moved, 0.2f, 1e-4f);
    // along(d) is the point d from the source toward white; 0.39 and 0.41 fall on either side of
    // the 0.4 limit.
    const auto along = [&](float d) {
        const float k = 1.f - d / s.length();
        return _c::_ch(_c::_ef(s.e * k, s.f * k));
    };
    EXPECT_FALSE(set.source_allowed(along(0.39f)));
    EXPECT_TRUE(set.source_allowed(along(0.41f)));
    EXPECT_EQ(where_of([&] { set.add_source(along(0.39f)); }),
              std::string(kUnallowable) + " | Try choose another point");
    EXPECT_EQ(set.add_source(along(0.41f)), 1u);
    // A pair is not compared with itself.
    EXPECT_TRUE(set.source_allowed(set.get_source(1), 1));
}

TEST_F(Ccol, DestinationsReachHalfWayToWhiteAndToOtherSources) {
    _c set;
    set.add_source(_c::_ch(0.f, 0.f));
    // A source at white allows a radius of 0, so only the source itself is a valid destination,
    // and 0.01 away is refused.
    EXPECT_EQ(set.allowed_destination_radius(0), 0.f);
    EXPECT_TRUE(set.destination_allowed(_c::_ch(0.f, 0.f), 0));
    EXPECT_FALSE(set.destination_allowed(_c::_ch(0.01f, 0.f), 0));

    // At full chroma for four hues, the radius is half the source's distance from white and never
    // above 1.
    for (float h : {0.f, 1.5f, 3.f, 4.5f}) {
        _c far;
        far.add_source(_c::_ch(1.f, h));
        const float r = far.allowed_destination_radius(0);
        EXPECT_LE(r, 1.f) << h;
        EXPECT_FLOAT_EQ(r, 0.5f * _c::_ef(_c::_ch(1.f, h)).length()) << h;
    }

    _c two;
    two.add_source(_c::_ch(0.9f, 0.5f));
    two.add_source(_c::_ch(0.9f, 1.5f));
    const float gap = (_c::_ef(two.get_source(0)) - _c::_ef(two.get_source(1))).length();
    // With two sources, the radius is the smaller of half their gap and half the distance to
    // white.
    EXPECT_FLOAT_EQ(two.allowed_destination_radius(0), std::min(0.5f * gap, 0.5f * _c::_ef(two.get_source(0)).length()));
    // A refused destination leaves the pair as it was.
    EXPECT_EQ(where_of([&] { two.set_destination(0, two.get_source(1)); }),
              "Destination point conflicts with previously defined | Choose another point");
    EXPECT_EQ(two.get_destination(0).h, 0.5f);
}

TEST_F(Ccol, ChangesKeepThePairsInStep) {
    _c set;
    // Chroma 1.0001 is refused and chroma 1 is accepted, so the gamut edge at 1 is inclusive.
    EXPECT_EQ(where_of([&] { set.add_source(_c::_ch(1.0001f, 1.f)); }),
              std::string(kOutside) + " | Try choose another point");
    EXPECT_EQ(set.size(), 0u);
    EXPECT_EQ(set.add_source(_c::_ch(1.f, 1.f)), 0u);
    set.add_source(_c::_ch(0.8f, 3.f));
    set.add_source(_c::_ch(0.8f, 5.f));

    set.set_destination(1, _c::_ch(0.75f, 3.05f));
    // After set_source, the pair's destination reads back as the new source, and the destination
    // set just before is lost.
    set.set_source(1, _c::_ch(0.7f, 3.1f));
    EXPECT_EQ(set.get_destination(1).c, 0.7f);
    EXPECT_EQ(set.get_destination(1).h, 3.1f);
    EXPECT_EQ(where_of([&] { set.set_source(1, _c::_ch(1.5f, 3.1f)); }),
              std::string(kOutside) + " | Try choose another point");
    // Moving a source onto another pair's source is refused with the set_source wording, "Can't
    // set".
    EXPECT_EQ(where_of([&] { set.set_source(1, set.get_source(2)); }),
              "Can't set point at unallowable position | Try choose another point");

    // Removing pair 0 shifts the later pairs down by one, so the old pair 1 is now 0 and the old
    // pair 2 is now 1.
    set.remove_pair(0);
    ASSERT_EQ(set.size(), 2u);
    EXPECT_EQ(set.get_sources()[0].h, 3.1f);
    EXPECT_EQ(set.get_destinations()[1].h, 5.f);
    // An index past the end raises the assertion error, whose why() is empty.
    EXPECT_EQ(where_of([&] { set.remove_pair(2); }), "Assertion 'idx < size()' | ");
    EXPECT_EQ(where_of([&] { set.get_source(2); }), "Assertion 'idx < size()' | ");
}

TEST_F(Ccol, AnInfiniteHueIsRefusedAndAHugeOneWrapsAtOnce) {
    _c set;
    // source_allowed says no to an infinite hue and to a NaN chroma, and add_source refuses an
    // infinite hue with the out-of-gamut message.
    EXPECT_FALSE(set.source_allowed(_c::_ch(0.5f, INFINITY)));
    EXPECT_FALSE(set.source_allowed(_c::_ch(NAN, 1.f)));
    EXPECT_EQ(where_of([&] { set.add_source(_c::_ch(0.5f, -INFINITY)); }),
              std::string(kOutside) + " | Try choose another point");
    // Hue differences of 1e30 are wrapped in one step, not turned by 2 pi
    // until they arrive.
    set.add_source(_c::_ch(0.5f, 1e30f));
    // The box is two corner points, the lower one first and then the upper one.
    const auto box = set.get_destination_limits_ch(0);
    ASSERT_EQ(box.size(), 2u);
    EXPECT_LE(box[0].c, 0.5f);
    EXPECT_GE(box[1].c, 0.5f);
}

TEST_F(Ccol, LimitsSurroundTheAllowedDisc) {
    _c set;
    const _c::_ch source(0.6f, 1.f);
    set.add_source(source);
    const auto box = set.get_destination_limits_ch(0);
    EXPECT_LT(box[0].c, source.c);
    EXPECT_GT(box[1].c, source.c);
    EXPECT_LT(box[0].h, source.h);
    EXPECT_GT(box[1].h, source.h);

    // The hue limits at the source's chroma lie inside the box's hue range within 1e-4, and the
    // chroma limits at the source's hue match the box's chroma ends within 0.02.
    const auto hues = set.get_destination_limits_h(0, source.c);
    EXPECT_LT(hues[0], source.h);
    EXPECT_GT(hues[1], source.h);
    EXPECT_GE(hues[0], box[0].h - 1e-4f);
    EXPECT_LE(hues[1], box[1].h + 1e-4f);
    const auto chromas = set.get_destination_limits_c(0, source.h);
    EXPECT_NEAR(chromas[0], box[0].c, 0.02f);
    EXPECT_NEAR(chromas[1], box[1].c, 0.02f);

    // A call passes only if it throws _brxerror_bad_argument with the given what() and an empty
    // why(); other exception types escape the lambda.
    const auto bad = [&](const std::function<void()>& call, const char* what) {
        try {
            call();
            ADD_FAILURE() << "no error for " << what;
        } catch (const vov::_brxerror_bad_argument& e) {
            EXPECT_STREQ(e.what(), what);
            EXPECT_STREQ(e.why(), "");
        }
    };
    // A chroma of 0.05 and a hue 1.5 away from the source's are each refused with their own
    // message.
    bad([&] { set.get_destination_limits_h(0, 0.05f); }, "Bad chroma");
    bad([&] { set.get_destination_limits_c(0, source.h + 1.5f); }, "Bad hue");
}

TEST_F(Ccol, PictureCentresTheSourceAndMarksTheAllowedRegion) {
    _c set;
    set.add_source(_c::_ch(0.3f, 2.f));
    set.add_source(_c::_ch(0.7f, 0.4f));
    const std::size_t idx = 1;
    const _c::_ch source = set.get_source(idx);
    // With an odd size of 401, the picture's centre is pixel (200, 200), and the source maps
    // exactly there.
    const int n = 401;
    const _c::_screen centre = set.convert_destination_coords(idx, n, source);
    EXPECT_EQ(centre.x, 200);
    EXPECT_EQ(centre.y, 200);

    const std::unique_ptr<_internal_image> picture(set.create_allowed_destination_image(idx, n, 0.7f));
    ASSERT_EQ(picture->get_width(), n);
    ASSERT_EQ(picture->get_height(), n);
    EXPECT_EQ(picture->get_B0(), 0.7f);
    const float* b = picture->channelb().data();
    const float* e = picture->channele().data();
    const float* f = picture->channelf().data();
    const _c::_ef s(source);
    // The centre pixel has brightness 1 and carries the source's own e and f.
    EXPECT_EQ(b[200 * n + 200], 1.f);
    EXPECT_NEAR(e[200 * n + 200], s.e, 1e-5f);
    EXPECT_NEAR(f[200 * n + 200], s.f, 1e-5f);

    // Every 8th pixel in both directions is mapped to a colour and back to the same pixel. Points
    // beyond chroma 1.0001 hold 0.001, 0, 0. Points below 0.9999 hold brightness 1 when allowed
    // and 0.1 when refused, with their own e and f. The band between the two is not checked.
    int allowed = 0, refused = 0, outside = 0;
    for (int y = 0; y < n; y += 8) {
        for (int x = 0; x < n; x += 8) {
            SCOPED_TRACE(testing::Message() << x << ", " << y);
            const std::size_t i = static_cast<std::size_t>(y) * n + x;
            const _c::_ch p = set.convert_destination_coords(idx, n, _c::_screen{x, y});
            const _c::_screen back = set.convert_destination_coords(idx, n, p);
            EXPECT_EQ(back.x, x);
            EXPECT_EQ(back.y, y);
            if (p.c > 1.0001f) {
                ++outside;
                ASSERT_EQ(b[i], 0.001f);
                ASSERT_EQ(e[i], 0.f);
                ASSERT_EQ(f[i], 0.f);
            } else if (p.c < 0.9999f) {
                const bool ok = set.destination_allowed(p, idx);
                ok ? ++allowed : ++refused;
                ASSERT_EQ(b[i], ok ? 1.f : 0.1f);
                const _c::_ef q(p);
                ASSERT_NEAR(e[i], q.e, 1e-4f);
                ASSERT_NEAR(f[i], q.f, 1e-4f);
            }
        }
    }
    // Each of the three kinds needs more than 20 samples, so the picture shows all of them.
    EXPECT_GT(allowed, 20);
    EXPECT_GT(refused, 20);
    EXPECT_GT(outside, 20);

    // A picture of one pixel is the source itself.
    const std::unique_ptr<_internal_image> one(set.create_allowed_destination_image(idx, 1, 1.f));
    EXPECT_NEAR(one->channele().data()[0], s.e, 1e-5f);
    // Index 2 is past the two sources, so the picture raises the assertion on m_sources.
    EXPECT_EQ(where_of([&] { set.create_allowed_destination_image(2, 9, 1.f); }),
              "Assertion 'idx < m_sources.size()' | ");
}

// Registered as its own ctest entries with ZUZ_NUM_THREADS 1 and 8: the
// picture on the pool as the environment sizes it, on one thread and on
// eight holds the same bits.
TEST(CcolThreadsEnv, PictureIsTheSameOnAnyNumberOfThreads) {
    // A plain TEST has no fixture, so the library is set up here.
    vov::init();
    _c set;
    set.add_source(_c::_ch(0.5f, 2.5f));
    set.add_source(_c::_ch(0.6f, -1.f));
    const auto draw = [&] { return std::unique_ptr<_internal_image>(set.create_allowed_destination_image(1, 401, 0.5f)); };
    const auto pooled = draw();
    std::unique_ptr<_internal_image> one, eight;
    // The arenas limit the drawing to one thread and to eight threads, beside the pool that the
    // environment sizes.
    tbb::task_arena(1).execute([&] { one = draw(); });
    tbb::task_arena(8).execute([&] { eight = draw(); });
    // Each channel holds 401 by 401 floats, and memcmp requires the pictures to be equal bit for
    // bit, not just close.
    const std::size_t bytes = sizeof(float) * 401 * 401;
    for (const auto* other : {one.get(), eight.get()}) {
        EXPECT_EQ(std::memcmp(pooled->channelb().data(), other->channelb().data(), bytes), 0);
        EXPECT_EQ(std::memcmp(pooled->channele().data(), other->channele().data(), bytes), 0);
        EXPECT_EQ(std::memcmp(pooled->channelf().data(), other->channelf().data(), bytes), 0);
    }
}

}  // namespace
