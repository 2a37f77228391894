// Chains between ICC device values and DEF: their shape per model, state
// pair and intent, the white and black points, and refused profiles.
#include "vivirovar/cmss/create_transform_icc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>
#include <memory>

#include "vivirovar/cmss/bradford.h"
#include "vivirovar/cmss/chain_helpers.h"
#include "vivirovar/cmss/elem_matrix3.h"
#include "vivirovar/cmss/icc_convertors.h"
#include "vivirovar/cmss/icc_fixture.h"
#include "vivirovar/cmss/line_helpers.h"
#include "vivirovar/zorerror.h"

namespace {

using namespace vov::cmss;
using vov::cmss::testing::describe;
using vov::cmss::testing::own;
using vov::cmss::testing::run_one;
namespace fx = icc_fixture;

using icc_fixture::kPlugin;

struct profile_spec {
    const char* space = "RGB ";
    const char* pcs = "XYZ ";
    int version = 2;
    std::vector<fx::tag> tags = fx::matrix_trc_tags();
};

// Copies the spec's space and PCS signatures and its version into a fixture header, then hands
// that header and the tags to the fixture. The profile comes back as a std::string, which is the
// form the builders take.
std::string make(const profile_spec& p) {
    fx::header h;
    h.space = p.space;
    h.pcs = p.pcs;
    h.version = p.version;
    return fx::make_profile(p.tags, h);
}

// Takes the list by value, so the caller's list is left unchanged. It puts a "wtpt" tag holding
// the fixture's D50 white at the front. Calling it on an empty list gives a profile whose only tag
// is the white point; "no usable tags" relies on that.
std::vector<fx::tag> with_white(std::vector<fx::tag> tags) {
    tags.insert(tags.begin(), {"wtpt", fx::d50_wtpt()});
    return tags;
}

// The tags of a grey profile and of a table profile.
std::vector<fx::tag> grey_tags() { return with_white({{"kTRC", fx::curv_tag({0x0233})}}); }

// The A2B0 table takes `device` inputs to three PCS values, and the B2A0 table goes the other way.
// With both_ways false, only A2B0 is present, so a profile built this way can go into DEF but not
// back to the device ("A2B0 only, back").
std::vector<fx::tag> table_tags(unsigned device, bool both_ways = true) {
    std::vector<fx::tag> tags = {{"A2B0", fx::mft_tag(true, device, 3, 2)}};
    if (both_ways) tags.push_back({"B2A0", fx::mft_tag(true, 3, device, 2)});
    return with_white(tags);
}

// An "mft2" of three channels that passes values through unchanged: two
// nodes per input holding their own coordinates, identity curves.
std::string identity_mft2() {
    // These are the lut16 header bytes from the ICC layout: three input channels, three output
    // channels, two grid points per input, and one padding byte.
    std::string payload = fx::bytes({3, 3, 2, 0});
    // The identity matrix, written as nine s15Fixed16 values in row order.
    for (double m : {1, 0, 0, 0, 1, 0, 0, 0, 1}) payload += fx::s15f16(m);
    // Each input table and each output table has two entries.
    payload += fx::be16(2) + fx::be16(2);
    // Each input curve runs from 0 to 65535 in two entries, so the curves are identity.
    for (int c = 0; c < 3; ++c) payload += fx::be16(0) + fx::be16(65535);
    // Bit (2 - c) of the node index gives channel c's coordinate, so the first channel varies
    // slowest. For example, node 5 (binary 101) holds (65535, 0, 65535), which is its own position
    // in the grid.
    for (int node = 0; node < 8; ++node)
        for (int c = 0; c < 3; ++c) payload += fx::be16((node >> (2 - c)) & 1 ? 65535 : 0);
    // The output curves are identity too, so the whole tag passes values through unchanged.
    for (int c = 0; c < 3; ++c) payload += fx::be16(0) + fx::be16(65535);
    // The payload is wrapped under the "mft2" type signature.
    return fx::tag_body("mft2", payload);
}

// Both tables are identity, so a DEV2DEF chain followed by a DEF2DEV chain can only change a value
// through its scaling and black-point stages.
std::vector<fx::tag> identity_table_tags() {
    return with_white({{"A2B0", identity_mft2()}, {"B2A0", identity_mft2()}});
}

// own takes the stages returned by the builder, and describe turns them into the space-separated
// stage names that the expected strings use.
std::string chain(std::function<_transop_vect()> build) { return describe(own(build())); }

// The version 4 black point; the plug-in applies none.
const std::string kBlackIn = kPlugin ? "" : "Scale3(1.003368,1.003491,1.002877) Shift3(-0.003357,-0.003479,-0.002869)";
// These stages undo kBlackIn and run in the reverse order: the shift first, then the scale.
const std::string kBlackOut = kPlugin ? "" : "Shift3(0.003357,0.003479,0.002869) Scale3(0.996643,0.996521,0.997131)";
constexpr const char* kToXyz = "Scale3(1.999969,1.999969,1.999969)";
// This scale is the reciprocal of kToXyz: 1.999969 * 0.500008 is about 1.
constexpr const char* kFromXyz = "Scale3(0.500008,0.500008,0.500008)";
// These are the D50 values that def_of_pcs_xyz and WhitePoints also use.
constexpr const char* kLabWhite = "Scale3(0.964200,1.000000,0.824900)";
// Each entry is the reciprocal of kLabWhite's: 1 / 0.9642 = 1.037129 and 1 / 0.8249 = 1.212268.
constexpr const char* kLabWhiteInverse = "Scale3(1.037129,1.000000,1.212268)";

// The parts joined by blanks; empty parts are left out.
std::string S(std::initializer_list<std::string> parts) {
    // For example, S({"A", "", "B"}) gives "A B": there is no doubled blank, and no blank at the
    // start.
    std::string s;
    for (const auto& p : parts)
        if (!p.empty()) s += (s.empty() ? "" : " ") + p;
    return s;
}

// The build arguments are intent, profile, source state, target state, and whether RGB rendering
// is allowed. The case names show the states: 0 is device values, 1 is linear and 2 is DEF. Equal
// states give an empty chain.
TEST(IccTransform, ChainShapes) {
    const std::string v2 = make({});
    const std::string v4 = make({.version = 4, .tags = identity_table_tags()});
    const std::string v4_matrix = make({.version = 4});
    const std::string v4_grey = make({.space = "GRAY", .version = 4, .tags = grey_tags()});
    const std::string lab_matrix = make({.pcs = "Lab "});
    const std::string grey = make({.space = "GRAY", .tags = grey_tags()});
    const std::string grey_lab = make({.space = "GRAY", .pcs = "Lab ", .tags = grey_tags()});
    const std::string cmyk = make({.space = "CMYK", .pcs = "Lab ", .tags = table_tags(4)});
    const std::string rgb_table = make({.tags = table_tags(3)});
    const std::string lab_data = make({.space = "Lab "});
    // The saturation alias is named S_ because S is already the joining helper.
    const auto P = RI_PERCEPTUAL, R = RI_RELATIVE_COLORIMETRIC, S_ = RI_SATURATION,
               A = RI_ABSOLUTE_COLORIMETRIC;

    struct Case {
        const char* name;
        std::function<_transop_vect()> build;
        std::string expected;
    };
    const Case cases[] = {
        {"matrix/TRC to DEF", [&] { return build_icc_DEV2DEF(P, v2, 0, 2, false); },
         "MDCurves Matrix3 ClampXYZ Matrix3 Matrix3"},
        {"matrix/TRC from DEF", [&] { return build_icc_DEF2DEV(P, v2, 2, 0, true); },
         "Matrix3 Matrix3 ClampXYZ Matrix3 Render_RGB MDCurves"},
        {"without RGB rendering", [&] { return build_icc_DEF2DEV(P, v2, 2, 0, false); },
         "Matrix3 Matrix3 ClampXYZ Matrix3 MDCurves"},
        {"intents 1 to 3 alike on version 2", [&] { return build_icc_DEV2DEF(A, v2, 0, 2, false); },
         "MDCurves Matrix3 ClampXYZ Matrix3 Matrix3"},
        {"linear to DEF", [&] { return build_icc_DEV2DEF(P, v2, 1, 2, false); },
         "Matrix3 ClampXYZ Matrix3 Matrix3"},
        {"device to linear", [&] { return build_icc_DEV2DEF(P, v2, 0, 1, false); }, "MDCurves"},
        {"DEF to linear", [&] { return build_icc_DEF2DEV(P, v2, 2, 1, true); },
         "Matrix3 Matrix3 ClampXYZ Matrix3"},
        {"linear to device", [&] { return build_icc_DEF2DEV(P, v2, 1, 0, true); },
         "Render_RGB MDCurves"},
        {"equal states", [&] { return build_icc_DEF2DEV(P, v2, 2, 2, true); }, ""},
        {"equal device states", [&] { return build_icc_DEF2DEV(P, v2, 0, 0, true); }, ""},
        {"version 4 perceptual table", [&] { return build_icc_DEV2DEF(P, v4, 0, 2, false); },
         S({"Matrix3 MDCurves MDLUT MDCurves", kToXyz, "ClampXYZ", kBlackIn, "Matrix3 Matrix3"})},
        {"version 4 saturation back", [&] { return build_icc_DEF2DEV(S_, v4, 2, 0, false); },
         S({"Matrix3 Matrix3", kBlackOut, "ClampXYZ", kFromXyz, "Matrix3 MDLUT"})},
        {"version 4 colorimetric", [&] { return build_icc_DEV2DEF(R, v4, 0, 2, false); },
         S({"Matrix3 MDCurves MDLUT MDCurves", kToXyz, "ClampXYZ Matrix3 Matrix3"})},
        {"version 4 absolute", [&] { return build_icc_DEF2DEV(A, v4, 2, 0, false); },
         S({"Matrix3 Matrix3 ClampXYZ", kFromXyz, "Matrix3 MDLUT"})},
        {"version 4, other intent", [&] { return build_icc_DEV2DEF(_rendering_intent(6), v4, 0, 2, false); },
         S({"Matrix3 MDCurves MDLUT MDCurves", kToXyz, "ClampXYZ Matrix3 Matrix3"})},
        // Black stays at 0 in the matrix/TRC and grey models.
        {"version 4 matrix/TRC", [&] { return build_icc_DEV2DEF(P, v4_matrix, 0, 2, false); },
         "MDCurves Matrix3 ClampXYZ Matrix3 Matrix3"},
        {"version 4 matrix/TRC back", [&] { return build_icc_DEF2DEV(S_, v4_matrix, 2, 0, true); },
         "Matrix3 Matrix3 ClampXYZ Matrix3 Render_RGB MDCurves"},
        {"version 4 grey", [&] { return build_icc_DEV2DEF(P, v4_grey, 0, 2, false); },
         "MDCurves Gray2XYZ ClampXYZ Matrix3 Matrix3"},
        {"matrix/TRC with Lab PCS works in XYZ", [&] { return build_icc_DEV2DEF(P, lab_matrix, 0, 2, false); },
         "MDCurves Matrix3 ClampXYZ Matrix3 Matrix3"},
        {"matrix/TRC with Lab PCS back", [&] { return build_icc_DEF2DEV(P, lab_matrix, 2, 0, true); },
         "Matrix3 Matrix3 ClampXYZ Matrix3 Render_RGB MDCurves"},
        {"grey to DEF", [&] { return build_icc_DEV2DEF(P, grey, 0, 2, false); },
         "MDCurves Gray2XYZ ClampXYZ Matrix3 Matrix3"},
        {"grey from DEF, never rendered", [&] { return build_icc_DEF2DEV(P, grey, 2, 0, true); },
         "Matrix3 Matrix3 ClampXYZ XYZ2Gray MDCurves"},
        {"grey with Lab PCS", [&] { return build_icc_DEV2DEF(P, grey_lab, 0, 2, false); },
         S({"MDCurves Gray2Lab ClampLab Lab2RelXYZ", kLabWhite, "Matrix3 Matrix3"})},
        {"grey with Lab PCS back", [&] { return build_icc_DEF2DEV(P, grey_lab, 2, 0, true); },
         S({"Matrix3 Matrix3 ClampXYZ", kLabWhiteInverse, "RelXYZ2Lab Lab2Gray MDCurves"})},
        {"CMYK table to DEF", [&] { return build_icc_DEV2DEF(P, cmyk, 0, 2, false); },
         S({"CMY(K) Subtraction Matrix3 MDCurves MDLUT MDCurves ClampLab Lab2RelXYZ", kLabWhite,
            "Matrix3 Matrix3"})},
        {"CMYK table from DEF, never rendered", [&] { return build_icc_DEF2DEV(P, cmyk, 2, 0, true); },
         S({"Matrix3 Matrix3 ClampXYZ", kLabWhiteInverse, "RelXYZ2Lab Matrix3 MDLUT CMY(K) Subtraction"})},
        {"CMYK device to linear", [&] { return build_icc_DEV2DEF(P, cmyk, 0, 1, false); },
         "CMY(K) Subtraction"},
        // The plug-in renders highlights on the matrix/TRC model whatever
        // the data space; the library only on RGB.
        {"matrix/TRC on three Lab channels", [&] { return build_icc_DEF2DEV(P, lab_data, 2, 0, true); },
         S({"Matrix3 Matrix3 ClampXYZ Matrix3", kPlugin ? "Render_RGB" : "", "MDCurves"})},
        {"RGB table from DEF, no rendering", [&] { return build_icc_DEF2DEV(P, rgb_table, 2, 0, true); },
         S({"Matrix3 Matrix3 ClampXYZ Scale3(0.500008,0.500008,0.500008) Matrix3 MDLUT"})},
    };
    // SCOPED_TRACE tags any failure with the name of its case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(chain(c.build), c.expected);
    }
}

// Runs `call`. If it throws a _brxerror_runtime, this returns the message and, when `where` is
// given, stores the thrown location. If nothing throws, it returns "no error". Any other exception
// type escapes and fails the test.
std::string what_of(const std::function<void()>& call, std::string* where = nullptr) {
    try {
        call();
    } catch (const vov::_brxerror_runtime& e) {
        if (where) *where = e.where();
        return e.what();
    }
    return "no error";
}

// Swaps the data of every tag whose signature matches. A signature that is absent leaves the list
// unchanged, so the replacement must name a tag the list already holds.
std::vector<fx::tag> replaced(std::vector<fx::tag> tags, const std::string& sig, const std::string& data) {
    for (auto& t : tags)
        if (t.signature == sig) t.data = data;
    return tags;
}

TEST(IccTransform, RefusedProfiles) {
    const auto mtrc = fx::matrix_trc_tags();
    // This value takes the place of gXYZ in the collinear case. The test expects the profile's
    // colorants to be refused as zero or collinear.
    const std::string red = fx::xyz_tag({{0.4361, 0.2225, 0.0139}});
    // Three or four empty "curv" tags joined together, used as the curve sets of an "mAB " table.
    const std::string three_curves = fx::curv_tag({}) + fx::curv_tag({}) + fx::curv_tag({});
    const std::string four_curves = three_curves + fx::curv_tag({});
    struct Case {
        const char* name;
        std::string profile;
        int intent, source, target;
        const char* what;
    };
    // Each case gives the intent, the source and target states, and the exact message the builder
    // must throw.
    const Case cases[] = {
        {"matrix/TRC on CMYK", make({.space = "CMYK"}), 0, 0, 2, "Incorrect use of Matrix/TRC model"},
        {"matrix/TRC on CMYK, back", make({.space = "CMYK"}), 0, 2, 0, "Incorrect use of Matrix/TRC model"},
        {"kTRC on RGB", make({.tags = grey_tags()}), 0, 0, 2, "Incorrect use of monochrome TRC model"},
        {"no usable tags", make({.tags = with_white({})}), 0, 0, 2, "Can't find suitable conversion tags"},
        {"no usable tags, equal states", make({.tags = with_white({})}), 0, 2, 2,
         "Can't find suitable conversion tags"},
        {"A2B0 only, back", make({.tags = table_tags(3, false)}), 0, 2, 0,
         "Can't find suitable conversion tags"},
        {"reader errors pass through", "", 0, 0, 2, "Bad ICC profile data"},
        {"table of a type the tag may not have", make({.tags = with_white({{"A2B0", fx::curv_tag({})}})}),
         0, 0, 2, "Can't find suitable conversion tags"},
        // Profiles that would fill images with Inf or NaN.
        {"zero colorant", make({.tags = replaced(mtrc, "gXYZ", fx::xyz_tag({{0, 0, 0}}))}), 0, 0, 2,
         "Bad profile: zero or collinear colorants"},
        {"collinear colorants", make({.tags = replaced(mtrc, "gXYZ", red)}), 0, 2, 0,
         "Bad profile: zero or collinear colorants"},
        {"zero white, absolute", make({.tags = replaced(mtrc, "wtpt", fx::xyz_tag({{0, 0, 0}}))}), 3, 0, 2,
         "Bad profile: zero or invalid white point"},
        {"zero white, absolute back", make({.tags = replaced(mtrc, "wtpt", fx::xyz_tag({{0, 0, 0}}))}), 3, 2, 0,
         "Bad profile: zero or invalid white point"},
#ifndef VOV_PLUGIN_BUILD
        // The plug-in's reader takes no "chad".
        {"singular adaptation, absolute",
         make({.space = "GRAY",
               .tags = with_white({{"chad", fx::sf32_tag({1, 0, 0, 0, 1, 0, 1, 0, 0})},
                                   {"kTRC", fx::curv_tag({})}})}),
         3, 0, 2, "Bad profile: zero or invalid white point"},
#endif
        {"table of four inputs on RGB", make({.tags = with_white({{"A2B0", fx::mft_tag(true, 4, 3, 2)}})}),
         0, 0, 2, "Bad profile: channel counts of tag 'A2B0' do not match the profile"},
        {"table of four outputs on RGB", make({.tags = with_white({{"B2A0", fx::mft_tag(true, 3, 4, 2)}})}),
         0, 2, 0, "Bad profile: channel counts of tag 'B2A0' do not match the profile"},
        {"table to two PCS values", make({.tags = with_white({{"A2B0", fx::mft_tag(true, 3, 2, 2)}})}),
         0, 0, 2, "Bad profile: channel counts of tag 'A2B0' do not match the profile"},
#ifndef VOV_PLUGIN_BUILD
        {"curves only on CMYK",
         make({.space = "CMYK", .tags = with_white({{"A2B0", fx::lut4_tag("mAB ", 4, 3, {.b_curves = three_curves, .a_curves = four_curves})}})}),
         0, 0, 2, "Bad profile: channel counts of tag 'A2B0' do not match the profile"},
#endif
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto intent = static_cast<_rendering_intent>(c.intent);
        std::string where;
        EXPECT_EQ(what_of(
                      [&] {
                          // A rising state pair goes through DEV2DEF. Falling or equal pairs go
                          // through DEF2DEV, so (2, 2) still reaches the tag lookup. own frees the
                          // stages if a build unexpectedly succeeds.
                          own(c.source < c.target
                                  ? build_icc_DEV2DEF(intent, c.profile, c.source, c.target, true)
                                  : build_icc_DEF2DEV(intent, c.profile, c.source, c.target, true));
                      },
                      &where),
                  c.what);
        const std::string what = c.what;
        // Only errors raised by the builder itself must report a location under the builder's
        // path. Reader messages starting "Bad ICC" and messages naming a missing tag are exempt.
        // "Bad ICC profile data" is one case that skips this check.
        if (what.rfind("Bad ICC", 0) != 0 && what.find("missing tag") == std::string::npos) {
            EXPECT_EQ(where.rfind("zuzivu/vivirovar/cmss/create_transform_icc, ", 0), 0u) << where;
        }
    }
}

#ifndef VOV_PLUGIN_BUILD
// The plug-in's reader takes no "para". A degenerate parametric curve would
// fill images with Inf or NaN: the chain that would run it (forwards into
// DEF, inverted towards the device) is refused at every intent, and the
// other way stays finite.
TEST(IccTransform, DegenerateToneCurvesAreRefused) {
    // Only the direction that runs the bad curve is refused. The other direction must build and
    // give finite values on every sample.
    const char* const refused = "Bad profile: tone curve gives infinite or undefined values";
    const auto mtrc = fx::matrix_trc_tags();
    // y = (-x + 0.5)^2.4 above 0.5: a negative base.
    const std::string negative_base = fx::para_tag(1, {2.4, -1, 0.5});
    // y = 0.1^2.2 everywhere: finite, but its inverse divides by a = 0.
    const std::string flat = fx::para_tag(1, {2.2, 0, 0.1});
    const std::string good = fx::curv_tag({});
    struct Case {
        const char* name;
        std::string profile;
        bool into_def_refused, to_device_refused;
    };
    // The two flags say which direction each profile must refuse. The table profile carries the
    // bad B curve in both tables, so it is refused both ways.
    const Case cases[] = {
        {"red TRC with a negative base", make({.tags = replaced(mtrc, "rTRC", negative_base)}), true,
         false},
        {"red TRC constant", make({.tags = replaced(mtrc, "rTRC", flat)}), false, true},
        {"grey TRC with a negative base",
         make({.space = "GRAY", .tags = with_white({{"kTRC", negative_base}})}), true, false},
        {"grey TRC constant", make({.space = "GRAY", .tags = with_white({{"kTRC", flat}})}), false,
         true},
        {"table B curve with a negative base",
         make({.tags = with_white(
                   {{"A2B0", fx::lut4_tag("mAB ", 3, 3, {.b_curves = good + negative_base + good})},
                    {"B2A0", fx::lut4_tag("mBA ", 3, 3, {.b_curves = good + negative_base + good})}})}),
         true, true},
    };
    // The samples include 0 and 1 in every channel, plus values on both sides of 0.5, where the
    // negative-base curve changes segment.
    const std::vector<std::vector<float>> samples = {
        {0.75f, 0.25f, 0.25f}, {1, 1, 1}, {0, 0, 0}, {0.5f, 0, 0}, {0.25f, 0.5f, 1}};
    // Returns false on the first Inf or NaN in any channel of any pixel.
    auto finite = [](const std::vector<std::vector<float>>& pixels) {
        for (const auto& p : pixels)
            for (float v : p)
                if (!std::isfinite(v)) return false;
        return true;
    };
    for (const auto& c : cases) {
        // Covers every intent from RI_PERCEPTUAL to RI_ABSOLUTE_COLORIMETRIC, stepping by integer.
        for (int i = RI_PERCEPTUAL; i <= RI_ABSOLUTE_COLORIMETRIC; ++i) {
            SCOPED_TRACE(std::string(c.name) + ", intent " + std::to_string(i));
            const auto intent = static_cast<_rendering_intent>(i);
            for (const bool into_def : {true, false}) {
                const bool refuse = into_def ? c.into_def_refused : c.to_device_refused;
                // The chain is declared outside the lambda so that a successful build survives and
                // can be run below.
                vov::cmss::testing::_owned_chain chain;
                const std::string what = what_of([&] {
                    chain = own(into_def ? build_icc_DEV2DEF(intent, c.profile, 0, 2, true)
                                         : build_icc_DEF2DEV(intent, c.profile, 2, 0, true));
                });
                EXPECT_EQ(what, refuse ? refused : "no error") << (into_def ? "into DEF" : "to device");
                // A refused build leaves the chain empty, so only chains that were built get run.
                if (!refuse) {
                    EXPECT_TRUE(finite(vov::cmss::testing::run_chain(chain, samples)))
                        << (into_def ? "into DEF" : "to device");
                }
            }
        }
    }
}
#endif

// DEF of a colour given in XYZ under the PCS white, as the builders take it:
// adapted onto D65 (the white landing exactly), then XYZ2DEF.
std::vector<float> def_of_pcs_xyz(const std::vector<float>& xyz) {
    const _xyz d50{0.9642f, 1.0f, 0.8249f};
    // This builds the adaptation from D65 onto the PCS white.
    std::unique_ptr<_elem_matrix3_itf> to_d50(build_bradford(D65, d50));
    // The white-point matrix is inverted so that it takes PCS-relative XYZ back onto D65. A PCS
    // white of d50 lands exactly on D65.
    std::unique_ptr<_elem_matrix3_itf> white(build_xyz2mediarelative(*to_d50, d50, D65));
    white->invert();
    const _xyz v = white->mult({xyz[0], xyz[1], xyz[2]});
    // These are the same nine values WhitePoints uses. They are applied as a row-major 3×3
    // product.
    const float m[9] = {0.205306172f, 0.712507367f, 0.467030764f, 1.8536675f, -1.27965927f,
                        -0.442858607f, -0.365451038f, 1.01199818f, -0.610424519f};
    return {m[0] * v.X + m[1] * v.Y + m[2] * v.Z, m[3] * v.X + m[4] * v.Y + m[5] * v.Z,
            m[6] * v.X + m[7] * v.Y + m[8] * v.Z};
}

// The first part checks the matrix helpers directly. The rest checks device white through whole
// chains from a display profile.
TEST(IccTransform, WhitePoints) {
    // The white-point matrix takes w_from exactly onto w_to.
    const _xyz d50{0.9642f, 1.0f, 0.8249f};
    // Covers D65, a D65-like white and D50 itself. The last of these makes the adaptation an
    // identity.
    for (const _xyz& from : {D65, _xyz{0.9505f, 1.0f, 1.089f}, d50}) {
        std::unique_ptr<_elem_matrix3_itf> b(build_bradford(from, d50));
        std::unique_ptr<_elem_matrix3_itf> r(build_xyz2mediarelative(*b, d50, from));
        const _xyz w = r->mult(from);
        EXPECT_NEAR(w.X, d50.X, 1e-6f);
        EXPECT_NEAR(w.Y, d50.Y, 1e-6f);
        EXPECT_NEAR(w.Z, d50.Z, 1e-6f);
    }
    // Identity adaptation between equal whites maps D50 onto D50.
    std::unique_ptr<_elem_matrix3_itf> same(
        build_xyz2mediarelative(_genmatrix{1, 0, 0, 0, 1, 0, 0, 0, 1}, d50, d50));
    // For a row-major 3×3 matrix, k % 4 == 0 picks the diagonal entries 0, 4 and 8.
    const _genmatrix g = *same;
    for (int k = 0; k < 9; ++k) EXPECT_NEAR(g[k], k % 4 == 0 ? 1.0f : 0.0f, 1e-7f) << k;

    // Device white of a display profile: neutral in DEF for every intent
    // but absolute colorimetry, which keeps the media white's cast.
    const std::string display = make({});
    // Every intent except 3, absolute colorimetric, which is checked separately below.
    for (int intent : {0, 1, 2, 4}) {
        SCOPED_TRACE(intent);
        const auto def = run_one(own(build_icc_DEV2DEF(_rendering_intent(intent), display, 0, 2, false)), {1, 1, 1});
        // Neutral in DEF means the second and third channels vanish relative to the first. D65
        // through XYZ gives (1.41616, 0, 0) in create_transform_test.cpp.
        EXPECT_GT(def[0], 1.3f);
        EXPECT_NEAR(def[1] / def[0], 0.0f, 2e-3f);
        EXPECT_NEAR(def[2] / def[0], 0.0f, 2e-3f);
    }
    // The fixture's media white is D65-like and its colorants sum to D50:
    // absolute colorimetry lands the device white on the media white.
    const auto abs = run_one(own(build_icc_DEV2DEF(RI_ABSOLUTE_COLORIMETRIC, display, 0, 2, false)), {1, 1, 1});
    // The media white goes straight through the nine values with no adaptation step. The expected
    // DEF is m × media, one row per channel.
    const float m[9] = {0.205306172f, 0.712507367f, 0.467030764f, 1.8536675f, -1.27965927f,
                        -0.442858607f, -0.365451038f, 1.01199818f, -0.610424519f};
    const float media[3] = {0.9505f, 1.0f, 1.0890f};
    for (int r = 0; r < 3; ++r)
        EXPECT_NEAR(abs[r], m[3 * r] * media[0] + m[3 * r + 1] * media[1] + m[3 * r + 2] * media[2], 2e-3f) << r;
}

TEST(IccTransform, RgbTableWithLabPcsKeepsBlack) {
    // Lab 0 with a* and b* a step off neutral: the clamp makes it black.
    const std::string rgb_lab = make({.pcs = "Lab ", .tags = table_tags(3)});
    // Device black has to come out as zeros within 1e-7, not merely close to them.
    const auto def = run_one(own(build_icc_DEV2DEF(RI_PERCEPTUAL, rgb_lab, 0, 2, false)), {0, 0, 0});
    vov::cmss::testing::expect_channels_near(def, {0, 0, 0}, 1e-7f);
}

TEST(IccTransform, VersionFourBlackPointRoundTrips) {
    const std::string v4 = make({.version = 4, .tags = identity_table_tags()});
    // The DEF2DEV stages are appended to the same owned chain, so one owner frees all of them.
    auto chain = own(build_icc_DEV2DEF(RI_PERCEPTUAL, v4, 0, 2, false));
    for (auto* op : build_icc_DEF2DEV(RI_PERCEPTUAL, v4, 2, 0, false)) chain.emplace_back(op);
    // The round trip includes device black at 0, where the version 4 black-point stages must
    // cancel.
    for (const std::vector<float>& rgb : {std::vector<float>{0.1f, 0.5f, 0.9f}, {0.7f, 0.7f, 0.2f}, {0, 0, 0}})
        vov::cmss::testing::expect_channels_near(run_one(chain, rgb), rgb, 1e-4f);
    // X -> X / (1 - k) - k: the table's PCS black k lands near 0 (k stays k
    // in the plug-in).
    const float s = G_PCS_XYZ_SCALE;
    const _xyz& k = V4_RELATIVEBLACKPOINT;
    const auto black = run_one(own(build_icc_DEV2DEF(RI_PERCEPTUAL, v4, 0, 2, false)), {k.X / s, k.Y / s, k.Z / s});
    const auto expected = kPlugin ? def_of_pcs_xyz({k.X, k.Y, k.Z})
                                  : def_of_pcs_xyz({k.X * k.X / (1 - k.X), k.Y * k.Y / (1 - k.Y), k.Z * k.Z / (1 - k.Z)});
    vov::cmss::testing::expect_channels_near(black, expected, 1e-6f);
    // The matrix/TRC model keeps device black at DEF 0.
    const std::string v4_matrix = make({.version = 4});
    // Version 4 matrix/TRC profiles get no black-point stage, so 0 stays 0.
    const auto zero = run_one(own(build_icc_DEV2DEF(RI_PERCEPTUAL, v4_matrix, 0, 2, false)), {0, 0, 0});
    vov::cmss::testing::expect_channels_near(zero, {0, 0, 0}, 1e-7f);
}

}  // namespace
