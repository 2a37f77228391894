// The transformation chain: builder choice, highlight scaling and the
// optimised chains of the everyday conversions.

#include "vivirovar/cmss/transform.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "icc_fixture.h"
#include "line_helpers.h"
#include "vivirovar/cmss/create_transform.h"
#include "vivirovar/cmss/elem_simple.h"
#include "vivirovar/colorspace.h"
#include "vivirovar/zorerror.h"

namespace {

using namespace vov::cmss;
using namespace vov::cmss::testing;
using vov::color::_colorspace;

using Space = std::unique_ptr<_colorspace>;

Space with(_colorspace* raw, int state, float highlight = 0.0f) {
    Space s(raw);
    s->set_state(_colorspace::_state(state));
    s->set_highlight(highlight);
    return s;
}

Space srgb(int state, float highlight = 0.0f) {
    return with(vov::color::_colorspace_sRGB::create(true), state, highlight);
}
Space xyz(int state, float highlight = 0.0f) {
    return with(vov::color::_colorspace_XYZ::create(), state, highlight);
}

std::vector<std::string> names(const _transformation& t) {
    std::vector<std::string> out;
    for (const auto* e : t.elements()) out.push_back(e->name());
    return out;
}

std::vector<float> run_pixel(const _transformation& t, const std::vector<float>& in) {
    auto line = make_line({in});
    t.run(*line);
    expect_untouched_from(*line, 3);
    return channels(*line, 0, 3);
}

std::vector<float> times(const float (&m)[9], const std::vector<float>& v, float k) {
    std::vector<float> out(3);
    for (int r = 0; r < 3; ++r)
        out[r] = k * (m[3 * r] * v[0] + m[3 * r + 1] * v[1] + m[3 * r + 2] * v[2]);
    return out;
}

TEST(Transformation, OptimisedChainsOfTheEverydayConversions) {
    struct Case {
        const char* what;
        Space from, to;
        bool allow;
        std::vector<std::string> expected;
    };
    Case kCases[] = {
        {"sRGB to DEF with a highlight", srgb(0), srgb(2, 1.5f), true, {"MDCurves", "Matrix3"}},
        {"sRGB to DEF", srgb(0), srgb(2), true, {"MDCurves", "Matrix3"}},
        {"DEF to sRGB with a highlight",
         srgb(2),
         srgb(0, -0.5f),
         true,
         {"Matrix3", "Render_RGB", "MDCurves"}},
        {"DEF to sRGB without rendering", srgb(2), srgb(0), false, {"Matrix3", "MDCurves"}},
        {"linear sRGB to DEF",
         with(vov::color::_colorspace_sRGB::create(false), 0),
         with(vov::color::_colorspace_sRGB::create(false), 2),
         true,
         {"Matrix3"}},
        {"linear sRGB from DEF never renders",
         with(vov::color::_colorspace_sRGB::create(false), 2),
         with(vov::color::_colorspace_sRGB::create(false), 0),
         true,
         {"Matrix3"}},
        {"XYZ to DEF with a highlight", xyz(0), xyz(2, 1), true, {"Matrix3"}},
        {"XYZ device to linear", xyz(0), xyz(1), true, {}},
        {"equal states", srgb(2), srgb(2, 3), true, {}},
        {"equal states of different kinds", srgb(0), xyz(0, 1), true, {}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        const _transformation t(RI_PERCEPTUAL, *c.from, *c.to, c.allow);
        EXPECT_EQ(names(t), c.expected);
    }
}

TEST(Transformation, HighlightScalesOnTheDefSide) {
    const std::vector<float> v = {0.3f, 0.6f, 0.2f};
    struct Case {
        const char* what;
        Space from, to;
        const float (&matrix)[9];
        float factor;
    };
    Case kCases[] = {
        {"into DEF, highlight 1: halved", xyz(0), xyz(2, 1), _create_transform::XYZ2DEF, 0.5f},
        {"into DEF, highlight -2: times four", xyz(1), xyz(2, -2), _create_transform::XYZ2DEF, 4},
        {"out of DEF, highlight 1: doubled", xyz(2), xyz(0, 1), _create_transform::DEF2XYZ, 2},
        {"highlight 0: no scale", xyz(0), xyz(2), _create_transform::XYZ2DEF, 1},
        {"the source's highlight is not read", xyz(0, 5), xyz(2), _create_transform::XYZ2DEF, 1},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        const _transformation t(RI_PERCEPTUAL, *c.from, *c.to, true);
        expect_channels_near(run_pixel(t, v), times(c.matrix, v, c.factor), 1e-6f);
    }
}

TEST(Transformation, EmptyChainLeavesLinesAlone) {
    const _transformation t(RI_PERCEPTUAL, *srgb(1), *srgb(1, 2), true);
    EXPECT_TRUE(t.elements().empty());
    expect_channels_near(run_pixel(t, {0.1f, 2.0f, -3.0f}), {0.1f, 2.0f, -3.0f}, 0.0f);
}

TEST(Transformation, SrgbWhiteReachesD65InDef) {
    const _transformation t(RI_PERCEPTUAL, *srgb(0), *srgb(2), true);
    expect_channels_near(run_pixel(t, {1, 1, 1}), {1.41616f, 0, 0}, 2e-5f);
    const _transformation back(RI_PERCEPTUAL, *srgb(2), *srgb(0), true);
    expect_channels_near(run_pixel(back, {1.41616f, 0, 0}), {1, 1, 1}, 2e-4f);
}

TEST(Transformation, RefusesSpacesOfNoKnownKind) {
    for (int state : {0, 1, 3}) {
        SCOPED_TRACE(state);
        const Space vav = with(vov::color::_colorspace_Vav::create(), state);
        try {
            _transformation t(RI_PERCEPTUAL, *vav, *srgb(2), true);
            ADD_FAILURE() << "a chain was built";
        } catch (const vov::_brxerror_runtime& e) {
            EXPECT_STREQ(e.what(), "Attemp to create CMS transform from unknown colorspace");
            EXPECT_EQ(std::string(e.where()).rfind("zuzivu/vivirovar/cmss/transform, ", 0), 0u)
                << e.where();
        }
    }
    // Equal states need no builder, whatever the kind.
    const Space vav = with(vov::color::_colorspace_Vav::create(), 0);
    EXPECT_TRUE(_transformation(RI_PERCEPTUAL, *vav, *vav, true).elements().empty());
}

TEST(Transformation, ProfileSpacesAreNotConvertedYet) {
    const Space icc = with(vov::color::_colorspace_ICC::create(
                               icc_fixture::make_profile(icc_fixture::matrix_trc_tags())),
                           0);
    const Space def = with(vov::color::_colorspace_ICC::create(
                               icc_fixture::make_profile(icc_fixture::matrix_trc_tags())),
                           2);
    EXPECT_THROW(_transformation(RI_PERCEPTUAL, *icc, *def, true), vov::_brxerror_not_implemented);
}

TEST(Transformation, AppendTakesElementsOver) {
    _transformation t(RI_PERCEPTUAL, *xyz(0), *xyz(0), true);
    t.append(create_scale3(2.0f));
    t.append(_transop_vect{create_scale3(3.0f), create_render_rgb()});
    EXPECT_EQ(names(t), (std::vector<std::string>{"Scale3", "Scale3", "Render_RGB"}));
    expect_channels_near(run_pixel(t, {0.1f, 0.05f, 0.0f}), {0.6f, 0.3f, 0.0f}, 1e-6f);
}

}  // namespace
