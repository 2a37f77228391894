// Chain builders of the XYZ, linear RGB and sRGB spaces: which stages they
// produce for each pair of states, and what those stages compute.

#include "vivirovar/cmss/create_transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "line_helpers.h"
#include "vivirovar/cmss/elem_mdcurves.h"
#include "vivirovar/colorspace.h"
#include "vivirovar/zorerror.h"

namespace {

using namespace vov::cmss;
using namespace vov::cmss::testing;
using vov::color::_colorspace;

using Space = std::unique_ptr<_colorspace>;

// Deletes every stage the builders return once the test is done with them.
struct OwnedChain {
    _transop_vect v;
    ~OwnedChain() {
        for (auto* e : v) delete e;
    }
};

enum class Kind { XYZ, RGB, sRGB, LinearSRGB };

// The RGB case uses the sRGB primaries and the D65 white chromaticities. The state is set before
// building because the builders convert from the space's current state.
Space make_space(Kind kind, int state) {
    Space s;
    switch (kind) {
        case Kind::XYZ:
            s.reset(vov::color::_colorspace_XYZ::create());
            break;
        case Kind::RGB:
            s.reset(vov::color::_colorspace_RGB::create(0.64f, 0.33f, 0.30f, 0.60f, 0.15f, 0.06f,
                                                        0.3127f, 0.3290f));
            break;
        case Kind::sRGB:
            s.reset(vov::color::_colorspace_sRGB::create(true));
            break;
        case Kind::LinearSRGB:
            s.reset(vov::color::_colorspace_sRGB::create(false));
            break;
    }
    s->set_state(_colorspace::_state(state));
    return s;
}

// Dispatches on the space's dynamic type, always with the perceptual intent. Anything that is
// neither XYZ nor RGB is cast to sRGB by reference, and that cast throws std::bad_cast if it
// fails.
_transop_vect build(const _colorspace& space, int target, bool allow) {
    const auto t = _colorspace::_state(target);
    if (auto* x = dynamic_cast<const vov::color::_colorspace_XYZ*>(&space))
        return _create_transform::xyz(RI_PERCEPTUAL, *x, t, allow);
    if (auto* r = dynamic_cast<const vov::color::_colorspace_RGB*>(&space))
        return _create_transform::rgb(RI_PERCEPTUAL, *r, t, allow);
    return _create_transform::srgb(
        RI_PERCEPTUAL, dynamic_cast<const vov::color::_colorspace_sRGB&>(space), t, allow);
}

std::vector<std::string> names(const _transop_vect& chain) {
    std::vector<std::string> out;
    for (const auto* e : chain) out.push_back(e->name());
    return out;
}

// Runs a one-pixel line through each stage in order and returns its first three channels.
std::vector<float> run_pixel(const _transop_vect& chain, std::vector<float> in) {
    auto line = make_line({in});
    for (const auto* e : chain) e->run(*line);
    expect_untouched_from(*line, 3);
    return channels(*line, 0, 3);
}

TEST(CreateTransform, StagesForEachPairOfStates) {
    struct Case {
        Kind kind;
        int from, to;
        bool allow;
        std::vector<std::string> expected;
    };
    // Each expected list holds stage names in order. Render_RGB only appears going to state 0 with
    // rendering allowed. Linear sRGB still gets a curve stage, which the next test checks is
    // identity.
    const std::string C = "MDCurves", M = "Matrix3", R = "Render_RGB";
    const Case kCases[] = {
        {Kind::XYZ, 0, 1, true, {}},
        {Kind::XYZ, 1, 0, true, {}},
        {Kind::XYZ, 0, 2, true, {M}},
        {Kind::XYZ, 1, 2, true, {M}},
        {Kind::XYZ, 2, 0, true, {M}},
        {Kind::XYZ, 2, 2, true, {}},
        {Kind::RGB, 0, 1, true, {}},
        {Kind::RGB, 0, 2, true, {M, M}},
        {Kind::RGB, 2, 1, true, {M, M}},
        {Kind::sRGB, 0, 1, true, {C}},
        {Kind::sRGB, 0, 2, true, {C, M, M}},
        {Kind::sRGB, 1, 2, true, {M, M}},
        {Kind::sRGB, 2, 1, true, {M, M}},
        {Kind::sRGB, 2, 0, true, {M, M, R, C}},
        {Kind::sRGB, 2, 0, false, {M, M, C}},
        {Kind::sRGB, 1, 0, true, {R, C}},
        {Kind::sRGB, 2, 2, true, {}},
        {Kind::LinearSRGB, 0, 2, true, {C, M, M}},
        {Kind::LinearSRGB, 2, 0, true, {M, M, C}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(::testing::Message() << "kind " << int(c.kind) << ", " << c.from << " -> "
                                          << c.to << ", rendering " << c.allow);
        const Space space = make_space(c.kind, c.from);
        OwnedChain chain{build(*space, c.to, c.allow)};
        EXPECT_EQ(names(chain.v), c.expected);
    }
}

TEST(CreateTransform, LinearSrgbCurvesAreIdentity) {
    for (int to : {0, 2}) {
        // from = 2 - to gives the pairs 2 → 0 and 0 → 2.
        const int from = 2 - to;
        const Space space = make_space(Kind::LinearSRGB, from);
        OwnedChain chain{build(*space, to, true)};
        for (const auto* e : chain.v) {
            if (e->name() == "MDCurves") {
                EXPECT_TRUE(e->is_identity()) << from << " -> " << to;
            }
        }
    }
}

TEST(CreateTransform, ReachesDefFromKnownColours) {
    struct Case {
        const char* what;
        Kind kind;
        int from, to;
        std::vector<float> in, out;
        float tolerance;
    };
    // D50 lands off the neutral axis because the XYZ builder adapts nothing. The RGB case allows
    // 5e-4 because its chromaticities are given to four digits.
    const Case kCases[] = {
        {"D65 through XYZ", Kind::XYZ, 0, 2, {0.95047f, 1.0f, 1.08883f}, {1.41616f, 0, 0}, 1e-5f},
        {"D50 through XYZ, not adapted",
         Kind::XYZ,
         0,
         2,
         {0.9642f, 1.0f, 0.82519f},
         {1.29585f, 0.14220f, 0.15591f},
         1e-5f},
        {"sRGB white", Kind::sRGB, 0, 2, {1, 1, 1}, {1.41616f, 0, 0}, 2e-5f},
        {"linear sRGB white", Kind::LinearSRGB, 0, 2, {1, 1, 1}, {1.41616f, 0, 0}, 2e-5f},
        {"sRGB primaries white", Kind::RGB, 1, 2, {1, 1, 1}, {1.41616f, 0, 0}, 5e-4f},
        {"sRGB encoded 1 decodes to 1", Kind::sRGB, 0, 1, {1, 1, 1}, {1, 1, 1}, 1e-6f},
        {"sRGB curve joint",
         Kind::sRGB,
         0,
         1,
         {0.04045f, 0.04045f, 0.04045f},
         {0.0031308f, 0.0031308f, 0.0031308f},
         5e-6f},
        {"sRGB mid grey",
         Kind::sRGB,
         0,
         1,
         {0.5f, 0.5f, 0.5f},
         {0.21404114f, 0.21404114f, 0.21404114f},
         5e-5f},
        {"DEF of D65 back to XYZ",
         Kind::XYZ,
         2,
         0,
         {1.41616f, 0, 0},
         {0.95047f, 1.0f, 1.08883f},
         2e-5f},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        const Space space = make_space(c.kind, c.from);
        OwnedChain chain{build(*space, c.to, true)};
        expect_channels_near(run_pixel(chain.v, c.in), c.out, c.tolerance);
    }
}

TEST(CreateTransform, RoundTripsThroughDef) {
    const std::vector<std::vector<float>> colours = {
        {0.2f, 0.5f, 0.8f}, {0.9f, 0.1f, 0.4f}, {0.05f, 0.05f, 0.7f}, {1, 1, 1}};
    for (Kind kind : {Kind::XYZ, Kind::RGB, Kind::LinearSRGB, Kind::sRGB}) {
        for (int device : {0, 1}) {
            SCOPED_TRACE(::testing::Message() << "kind " << int(kind) << ", state " << device);
            const Space in_space = make_space(kind, device);
            const Space out_space = make_space(kind, 2);
            // Rendering is off both ways, so the return chain only inverts what the first chain
            // applied.
            OwnedChain to_def{build(*in_space, 2, false)};
            OwnedChain from_def{build(*out_space, device, false)};
            for (const auto& c : colours) {
                const auto def = run_pixel(to_def.v, c);
                // Curves run by table: a few 16-bit steps of the encoding,
                // whose slope near black is 12.92.
                expect_channels_near(run_pixel(from_def.v, def), c, 5e-4f);
            }
        }
    }
}

TEST(CreateTransform, RgbFromDefGivesLinearRgb) {
    const Space rgb = make_space(Kind::RGB, 2);
    // Multiplying get_XYZ row by row with linear RGB gives XYZ. Sending that XYZ through DEF to an
    // RGB space in state 0 must give back the linear values.
    const auto m = dynamic_cast<const vov::color::_colorspace_RGB&>(*rgb).get_XYZ();
    const std::vector<float> linear = {0.25f, 0.5f, 0.75f};
    const std::vector<float> xyz = {m[0] * linear[0] + m[1] * linear[1] + m[2] * linear[2],
                                    m[3] * linear[0] + m[4] * linear[1] + m[5] * linear[2],
                                    m[6] * linear[0] + m[7] * linear[1] + m[8] * linear[2]};
    const Space xyz_space = make_space(Kind::XYZ, 0);
    OwnedChain to_def{build(*xyz_space, 2, true)};
    OwnedChain to_rgb{build(*rgb, 0, true)};
    expect_channels_near(run_pixel(to_rgb.v, run_pixel(to_def.v, xyz)), linear, 1e-5f);
}

TEST(CreateTransform, SrgbCurveConstants) {
    const Space space = make_space(Kind::sRGB, 0);
    OwnedChain chain{build(*space, 1, true)};
    // sRGB from state 0 to state 1 is expected to be a single curve stage.
    ASSERT_EQ(chain.v.size(), 1u);
    const auto& curves = dynamic_cast<const elem_mdcurves::_elem_mdcurve&>(*chain.v[0]);
    // The curve as a function: one ulp above the float nearest 1/1.055 for a.
    const float a = std::nextafter(float(1.0 / 1.055), 2.0f);
    const float b = std::nextafter(float(0.055 / 1.055), 2.0f);
    const float x = 0.75f;
    // 0.75 is above the 0.04045 joint, so it follows the power segment. 0.01 is below the joint,
    // so it follows the linear segment, 0.01 / 12.92.
    EXPECT_FLOAT_EQ(curves.curve(0).forward(x), std::pow(a * x + b, 2.4f));
    EXPECT_FLOAT_EQ(curves.curve(0).forward(0.01f), 0.01f * (1.0f / 12.92f));
}

TEST(CreateTransform, RefusesUnusableRgbMatrices) {
    const float nan = std::nanf("");
    const float inf = INFINITY;
    // Each matrix is tried in both directions, and each must throw exactly this message. An
    // exception of another type fails the test.
    const std::vector<std::vector<float>> kMatrices = {
        {0, 0, 0, 0, 0, 0, 0, 0, 0},
        {0.4f, 0.4f, 0.2f, 0.2f, 0.2f, 0.1f, 0.02f, 0.02f, 0.9f},  // two equal primaries
        {0.4f, 0.3f, 0.2f, 0.2f, 0.7f, 0.1f, 0.6f, 1.0f, 0.3f},  // third row the sum of the others
        {nan, 0.3f, 0.2f, 0.2f, 0.7f, 0.1f, 0.02f, 0.1f, 0.9f},
        {0.4f, 0.3f, 0.2f, 0.2f, inf, 0.1f, 0.02f, 0.1f, 0.9f},
    };
    for (const auto& m : kMatrices) {
        for (const auto& [from, to] : {std::pair{0, 2}, std::pair{2, 0}}) {
            // m[0] and m[4] are enough to tell the cases apart in a trace.
            SCOPED_TRACE(::testing::Message()
                         << m[0] << " " << m[4] << ", " << from << " -> " << to);
            Space space(vov::color::_colorspace_RGB::create(m[0], m[1], m[2], m[3], m[4], m[5],
                                                            m[6], m[7], m[8]));
            space->set_state(_colorspace::_state(from));
            try {
                OwnedChain chain{build(*space, to, true)};
                // If a chain is built, the case fails, and the chain's stages are freed as it goes
                // out of scope.
                ADD_FAILURE() << "a chain was built";
            } catch (const vov::_brxerror_runtime& e) {
                EXPECT_STREQ(e.what(), "Colour-space matrix is singular or not finite");
            }
        }
    }
}

}  // namespace
