// Colour-space descriptors: data spaces and channel counts, whites, linear
// RGB from chromaticities, and the metadata block with clone.
#include "vivirovar/colorspace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cwchar>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include "vivirovar/cmss/icc_fixture.h"
#include "vivirovar/color_setup.h"
#include "vivirovar/intl/gettext.h"
#include "vivirovar/meta/meta_adapter_float.h"
#include "vivirovar/meta/meta_adapter_string.h"
#include "vivirovar/zorerror.h"

namespace {

using namespace vov::color;
using vov::image::_meta_collection;
using vov::image::_meta_tag_read_string;
using vov::image::_meta_tag_write_float;
using vov::image::_meta_tag_write_string;
using cs_ptr = std::unique_ptr<_colorspace>;

// Runs vov::testing::init_color_model once before the first test of the suite, so every test below
// starts with the colour model already set up and none repeats it.
class Colorspace : public ::testing::Test {
protected:
    static void SetUpTestSuite() { vov::testing::init_color_model(); }
};

// Builds a minimal ICC profile in memory: a printer-class header with CMYK data, a Lab connection
// space and a single wtpt tag. The clone test compares a cloned profile with a second call's
// result, so it relies on make_profile producing identical text on each call.
std::string cmyk_profile() {
    icc_fixture::header h;
    h.device_class = "prtr";
    h.space = "CMYK";
    h.pcs = "Lab ";
    return icc_fixture::make_profile({{"wtpt", icc_fixture::d50_wtpt()}}, h);
}

// Each row pairs a raw data-space number, cast to _type, with the channel count the static
// datacount must report. For example, 20 gives 10 channels and 25 gives 15. SCOPED_TRACE labels
// any failure with the type.
TEST_F(Colorspace, ChannelCountOfEveryDataSpace) {
    struct Case { int type; int count; };
    const Case kCases[] = {
        {0, 3},  {1, 3},  {2, 3},  {6, 3},  {7, 1},   {10, 4},  {11, 3},  {12, 2},
        {13, 3}, {14, 4}, {15, 5}, {20, 10}, {25, 15}, {26, 3}, {27, 3},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(_colorspace::datacount(_colorspace::_type(c.type)), c.count);
    }
}

// Signature lookup is exact: "RGB " maps to 6, but "RGB" without its trailing space, lower-case
// "rgb ", an unknown "ABCD" and the empty string all fall to 27.
TEST_F(Colorspace, SignaturesMatchExactly) {
    struct Case { const char* signature; int type; };
    const Case kCases[] = {
        {"XYZ ", 1}, {"Lab ", 2},  {"RGB ", 6},  {"GRAY", 7}, {"CMYK", 10}, {"CMY ", 11},
        {"2CLR", 12}, {"FCLR", 25}, {"RGB", 27}, {"rgb ", 27}, {"ABCD", 27}, {"", 27},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.signature);
        EXPECT_EQ(_colorspace::signature_space(c.signature), c.type);
    }
}

// In the device, linear and unknown states alike, each descriptor keeps its own data space and
// channel count; the ICC row shows that the profile's CMYK space gives 10 with 4 channels. Only
// STATE_DEF switches the answer to SPACE_DEF with three channels. Every kind also starts with
// highlight 0.
TEST_F(Colorspace, DataSpaceFollowsKindAndState) {
    struct Case { const char* name; cs_ptr (*make)(); int space; int channels; };
    const Case kCases[] = {
        {"Vav", [] { return cs_ptr(_colorspace_Vav::create()); }, 26, 3},
        {"XYZ", [] { return cs_ptr(_colorspace_XYZ::create()); }, 1, 3},
        {"sRGB", [] { return cs_ptr(_colorspace_sRGB::create(true)); }, 6, 3},
        {"RGB", [] { return cs_ptr(_colorspace_RGB::create(1, 0, 0, 0, 1, 0, 0, 0, 1)); }, 6, 3},
        {"ICC CMYK", [] { return cs_ptr(_colorspace_ICC::create(cmyk_profile())); }, 10, 4},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        cs_ptr cs = c.make();
        EXPECT_EQ(cs->get_highlight(), 0.f);
        for (auto state : {_colorspace::STATE_DEVICE, _colorspace::STATE_LINEAR,
                           _colorspace::STATE_UNKNOWN}) {
            cs->set_state(state);
            EXPECT_EQ(cs->get_dataspace(), c.space);
            EXPECT_EQ(cs->datacount(), c.channels);
        }
        cs->set_state(_colorspace::STATE_DEF);
        EXPECT_EQ(cs->get_dataspace(), _colorspace::SPACE_DEF);
        EXPECT_EQ(cs->datacount(), 3);
    }
    // Initial states differ by kind: Vav starts in STATE_DEVICE and XYZ in STATE_UNKNOWN.
    // create(false) on sRGB yields the id "Linear sRGB".
    EXPECT_EQ(cs_ptr(_colorspace_Vav::create())->get_state(), _colorspace::STATE_DEVICE);
    EXPECT_EQ(cs_ptr(_colorspace_XYZ::create())->get_state(), _colorspace::STATE_UNKNOWN);
    EXPECT_STREQ(cs_ptr(_colorspace_sRGB::create(false))->id(), "Linear sRGB");
}

// get_white returns a _DEF tagged G_CCS_DEF, compared value by value with the row's tolerance.
// Vav's white must match exactly (tolerance 0). Both sRGB variants expect the same white, so
// linearity does not move it.
TEST_F(Colorspace, WhitesAreDefColours) {
    struct Case { const char* name; cs_ptr cs; float d, e, f; float tolerance; };
    const Case kCases[] = {
        {"Vav", cs_ptr(_colorspace_Vav::create()), 1.f, 0.f, 0.f, 0.f},
        {"XYZ (D50)", cs_ptr(_colorspace_XYZ::create()), 1.2958544f, 0.14222756f, 0.15591067f,
         1e-6f},
        {"sRGB (D65)", cs_ptr(_colorspace_sRGB::create(true)), 1.4161614f, 0.f, 0.f, 1e-6f},
        {"Linear sRGB (D65)", cs_ptr(_colorspace_sRGB::create(false)), 1.4161614f, 0.f, 0.f,
         1e-6f},
        // The row sums (1, 1, 1) of the identity give XYZ (1, 1, 1).
        {"RGB identity", cs_ptr(_colorspace_RGB::create(1, 0, 0, 0, 1, 0, 0, 0, 1)),
         0.20530617f + 0.71250737f + 0.46703076f, 1.8536675f - 1.2796593f - 0.4428586f,
         -0.36545104f + 1.0119982f - 0.6104245f, 1e-6f},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const _DEF white = c.cs->get_white();
        EXPECT_EQ(white.ccs, G_CCS_DEF);
        EXPECT_NEAR(white.values[0], c.d, c.tolerance);
        EXPECT_NEAR(white.values[1], c.e, c.tolerance);
        EXPECT_NEAR(white.values[2], c.f, c.tolerance);
    }
}

// The eight arguments are the red, green, blue and white chromaticity pairs (x, y). The derived
// matrix must match the listed one to 1e-4.
TEST_F(Colorspace, RgbFromSrgbChromaticities) {
    const std::unique_ptr<_colorspace_RGB> cs(
        _colorspace_RGB::create(0.64f, 0.33f, 0.30f, 0.60f, 0.15f, 0.06f, 0.3127f, 0.3290f));
    // The RGB-to-XYZ matrix of IEC 61966-2-1.
    const float kSrgb[9] = {0.4124f, 0.3576f, 0.1805f, 0.2126f, 0.7152f,
                            0.0722f, 0.0193f, 0.1192f, 0.9505f};
    const std::vector<float> m = cs->get_XYZ();
    ASSERT_EQ(m.size(), 9u);
    for (int k = 0; k < 9; ++k) EXPECT_NEAR(m[k], kSrgb[k], 1e-4f) << "element " << k;

    // The row sums are the white with Y = 1.
    EXPECT_NEAR(m[0] + m[1] + m[2], 0.3127f / 0.3290f, 1e-6f);
    // The white's X and Z rows follow from x/y and (1 − x − y)/y. For example, 0.3127/0.3290 ≈
    // 0.9505 and 0.3583/0.3290 ≈ 1.0891, matching the listed matrix's row sums.
    EXPECT_NEAR(m[3] + m[4] + m[5], 1.f, 1e-6f);
    EXPECT_NEAR(m[6] + m[7] + m[8], (1.f - 0.3127f - 0.3290f) / 0.3290f, 1e-6f);

    const float kInputs[8] = {0.64f, 0.33f, 0.30f, 0.60f, 0.15f, 0.06f, 0.3127f, 0.3290f};
    // get_xy must give back all eight inputs within 2e-7, in the order they were passed.
    const std::vector<float> xy = cs->get_xy();
    ASSERT_EQ(xy.size(), 8u);
    for (int k = 0; k < 8; ++k) EXPECT_NEAR(xy[k], kInputs[k], 2e-7f) << "value " << k;
}

TEST_F(Colorspace, WhitePairWithZeroYIsTakenAsXyz) {
    // A white (x, 0) is XYZ (x, 0, 1 - x): the matrix's row sums reproduce it.
    const std::unique_ptr<_colorspace_RGB> cs(
        _colorspace_RGB::create(0.64f, 0.33f, 0.30f, 0.60f, 0.15f, 0.06f, 0.3f, 0.f));
    // With y = 0 the white is not scaled to Y = 1: the middle row sums to 0, and the other rows
    // sum to x = 0.3 and 1 − x = 0.7.
    const std::vector<float> m = cs->get_XYZ();
    EXPECT_NEAR(m[0] + m[1] + m[2], 0.3f, 1e-6f);
    EXPECT_NEAR(m[3] + m[4] + m[5], 0.f, 1e-6f);
    EXPECT_NEAR(m[6] + m[7] + m[8], 0.7f, 1e-6f);
}

// The nine-argument create takes the matrix directly, and get_XYZ returns it unchanged even though
// its middle row sums to 1 + 3 + 0.5 = 4.5 rather than 1.
TEST_F(Colorspace, NineValuesAreStoredAsGiven) {
    const std::unique_ptr<_colorspace_RGB> cs(
        _colorspace_RGB::create(2, 0.5f, 0.25f, 1, 3, 0.5f, 0.125f, 0.25f, 4));
    EXPECT_EQ(cs->get_XYZ(), (std::vector<float>{2, 0.5f, 0.25f, 1, 3, 0.5f, 0.125f, 0.25f, 4}));
    // A clone is rebuilt from the chromaticities: same primaries, white Y = 1.
    const std::unique_ptr<_colorspace> copy(cs->clone());
    const auto* rgb = dynamic_cast<const _colorspace_RGB*>(copy.get());
    ASSERT_NE(rgb, nullptr);
    const std::vector<float> m = rgb->get_XYZ();
    // The clone's middle row sums to 1 where the source's summed to 4.5, so the scale of a
    // directly given matrix is lost in a clone while its chromaticities survive to 1e-6.
    EXPECT_NEAR(m[3] + m[4] + m[5], 1.f, 1e-6f);
    const std::vector<float> before = cs->get_xy(), after = rgb->get_xy();
    for (int k = 0; k < 8; ++k) EXPECT_NEAR(after[k], before[k], 1e-6f) << "value " << k;
}

// ---------------------------------------------------------------------------
// The metadata block.

std::string type_of(const _meta_collection& block) {
    // Reads the block's Type tag through the string reader, so the tests can compare the kind name
    // that to_meta wrote.
    return _meta_tag_read_string::get(block.get_tag("Type"));
}

// Iterating the block yields tag names in ascending order, which is why the expected lists are
// written sorted. Only the RGB kind adds its four chromaticity tags and only ICC adds Profile. No
// list has a Highlight tag, although every descriptor has highlight 2 when written.
TEST_F(Colorspace, BlockHoldsTypeAndTheKindsOwnTags) {
    struct Case { const char* name; cs_ptr cs; const char* type; std::vector<std::string> tags; };
    const Case kCases[] = {
        {"Vav", cs_ptr(_colorspace_Vav::create()), "Vav", {"Type"}},
        {"XYZ", cs_ptr(_colorspace_XYZ::create()), "XYZ", {"Type"}},
        {"sRGB", cs_ptr(_colorspace_sRGB::create(true)), "sRGB", {"Type"}},
        {"Linear sRGB", cs_ptr(_colorspace_sRGB::create(false)), "Linear sRGB", {"Type"}},
        {"RGB", cs_ptr(_colorspace_RGB::create(0.64f, 0.33f, 0.3f, 0.6f, 0.15f, 0.06f, 0.3127f,
                                                0.329f)),
         "Linear RGB", {"Bxy", "Gxy", "Rxy", "Type", "Wxy"}},
        {"ICC", cs_ptr(_colorspace_ICC::create(cmyk_profile())), "ICC", {"Profile", "Type"}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // The value 2 is non-zero, so a Highlight tag would surface in the name list if to_meta
        // wrote one.
        c.cs->set_highlight(2.f);  // never written
        const _meta_collection block = c.cs->to_meta();
        std::vector<std::string> names;
        for (const auto& [name, tag] : block) names.push_back(name);
        EXPECT_EQ(names, c.tags);
        EXPECT_EQ(type_of(block), c.type);
        EXPECT_EQ(block.get_tag("Type").type(), "meta::type::string");
    }
}

// clone must keep the dynamic type, id, state, highlight, data space and white. The table includes
// STATE_DEF and a negative highlight of -1, so neither value is normalised on copy.
TEST_F(Colorspace, CloneAndFromMetaKeepKindStateAndHighlight) {
    struct Case { const char* name; cs_ptr cs; _colorspace::_state state; float highlight; };
    const Case kCases[] = {
        {"Vav", cs_ptr(_colorspace_Vav::create()), _colorspace::STATE_LINEAR, 0.5f},
        {"XYZ", cs_ptr(_colorspace_XYZ::create()), _colorspace::STATE_DEF, -1.f},
        {"sRGB", cs_ptr(_colorspace_sRGB::create(true)), _colorspace::STATE_DEVICE, 3.f},
        {"Linear sRGB", cs_ptr(_colorspace_sRGB::create(false)), _colorspace::STATE_DEF, -1.f},
        {"RGB", cs_ptr(_colorspace_RGB::create(0.64f, 0.33f, 0.3f, 0.6f, 0.15f, 0.06f, 0.3127f,
                                                0.329f)),
         _colorspace::STATE_LINEAR, 1.25f},
        {"ICC", cs_ptr(_colorspace_ICC::create(cmyk_profile())), _colorspace::STATE_DEF, -1.f},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        c.cs->set_state(c.state);
        c.cs->set_highlight(c.highlight);

        const cs_ptr copy(c.cs->clone());
        EXPECT_STREQ(copy->id(), c.cs->id());
        EXPECT_EQ(typeid(*copy), typeid(*c.cs));
        EXPECT_EQ(copy->get_state(), c.state);
        EXPECT_EQ(copy->get_highlight(), c.highlight);
        EXPECT_EQ(copy->get_dataspace(), c.cs->get_dataspace());
        const _DEF w0 = c.cs->get_white(), w1 = copy->get_white();
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(w1.values[k], w0.values[k], 1e-6f);

        // The block alone starts a fresh descriptor: Vav in state 0, the rest
        // in state 3, highlight 0.
        const cs_ptr rebuilt(_colorspace::from_meta(c.cs->to_meta()));
        EXPECT_EQ(typeid(*rebuilt), typeid(*c.cs));
        // The dynamic_cast picks the expected fresh state, because from_meta starts only Vav in
        // STATE_DEVICE.
        EXPECT_EQ(rebuilt->get_state(), dynamic_cast<_colorspace_Vav*>(c.cs.get())
                                            ? _colorspace::STATE_DEVICE
                                            : _colorspace::STATE_UNKNOWN);
        EXPECT_EQ(rebuilt->get_highlight(), 0.f);
    }
    // An ICC clone must carry exactly the profile text it was created from.
    const cs_ptr icc(_colorspace_ICC::create(cmyk_profile()));
    const cs_ptr icc_copy(icc->clone());
    EXPECT_EQ(dynamic_cast<_colorspace_ICC&>(*icc_copy).get_profile(), cmyk_profile());
    // A clone of linear sRGB stays linear: is_nonlinear must be false.
    const cs_ptr linear(_colorspace_sRGB::create(false));
    EXPECT_FALSE(dynamic_cast<_colorspace_sRGB&>(*cs_ptr(linear->clone())).is_nonlinear());
}

// A Highlight tag only counts when it is a float tag. A string tag, even the numeric text "1.5",
// is ignored, and a missing tag also leaves 0. State is STATE_UNKNOWN in every case. The "missing"
// row carries a default tag that is never put into the block.
TEST_F(Colorspace, HighlightIsOptional) {
    struct Case {
        const char* name;
        vov::image::_meta_tag highlight;
        bool present;
        float expected;
    };
    const Case kCases[] = {
        {"float", _meta_tag_write_float::create_tag(1.5f), true, 1.5f},
        {"string", _meta_tag_write_string::create_tag(L"1.5"), true, 0.f},
        {"missing", {}, false, 0.f},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        _meta_collection block;
        block.put_tag("Type", _meta_tag_write_string::create_tag(L"sRGB"));
        if (c.present) block.put_tag("Highlight", c.highlight);
        const cs_ptr cs(_colorspace::from_meta(block));
        EXPECT_EQ(cs->get_highlight(), c.expected);
        EXPECT_EQ(cs->get_state(), _colorspace::STATE_UNKNOWN);
    }
}

TEST_F(Colorspace, UnknownTypeIsRefused) {
    for (const wchar_t* type : {L"Lab", L"", L"srgb", L"sRGB "}) {
        // The wide type text is narrowed one wchar_t at a time, which keeps these ASCII strings
        // readable in traces and the expected message.
        const std::string text(type, type + std::wcslen(type));
        SCOPED_TRACE(text);
        _meta_collection block;
        block.put_tag("Type", _meta_tag_write_string::create_tag(type));
        try {
            // Deleting the result keeps an unexpected acceptance from leaking before ADD_FAILURE
            // records it. The four refused texts show the type match is case- and space-exact, and
            // the empty string is refused too.
            delete _colorspace::from_meta(block);
            ADD_FAILURE() << "accepted";
        } catch (const vov::_brxerror_runtime& e) {
            EXPECT_EQ(std::string(e.what()), "Unsupported external colorspace " + text);
            EXPECT_STREQ(e.why(), "Broken or unsupported input file?");
            EXPECT_STREQ(e.where(), "zuzivu/vivirovar/colorspace, 244");
        }
    }
}

TEST_F(Colorspace, UnknownTypeMessageIsTranslated) {
    struct _upper : vov::intl::_gettext_provider {
        std::string translate(const char* domain, const char* key) override {
            return std::string(domain) == "vov_core" ? std::string("[") + key + "]" : key;
        }
    };
    vov::intl::_gettext::set_provider(new _upper);
    _meta_collection block;
    block.put_tag("Type", _meta_tag_write_string::create_tag(L"Lab"));
    std::string what;
    try {
        delete _colorspace::from_meta(block);
    } catch (const vov::_brxerror_runtime& e) {
        what = e.what();
    }
    // The provider is removed right after the call, so later tests translate without the
    // bracketing. The expected text shows that the refusal passes through the vov_core domain.
    vov::intl::_gettext::remove_provider();
    EXPECT_EQ(what, "[Unsupported external colorspace Lab]");
}

// rgb_block builds a Linear RGB block with fixed red and green pairs and caller-chosen blue and
// white vectors. A pair with only one value throws std::out_of_range instead of a
// _brxerror_runtime.
TEST_F(Colorspace, BrokenBlocksFailWithTheReadersErrors) {
    auto rgb_block = [](std::vector<float> w, std::vector<float> b) {
        _meta_collection block;
        block.put_tag("Type", _meta_tag_write_string::create_tag(L"Linear RGB"));
        block.put_tag("Rxy", _meta_tag_write_float::create_tag({0.64f, 0.33f}));
        block.put_tag("Gxy", _meta_tag_write_float::create_tag({0.3f, 0.6f}));
        block.put_tag("Bxy", _meta_tag_write_float::create_tag(b));
        block.put_tag("Wxy", _meta_tag_write_float::create_tag(w));
        return block;
    };
    EXPECT_THROW(delete _colorspace::from_meta(rgb_block({0.3127f}, {0.15f, 0.06f})),
                 std::out_of_range);
    EXPECT_THROW(delete _colorspace::from_meta(rgb_block({0.3127f, 0.329f}, {0.15f})),
                 std::out_of_range);
    // Extra values are ignored.
    const cs_ptr extra(_colorspace::from_meta(rgb_block({0.3127f, 0.329f, 9.f}, {0.15f, 0.06f})));
    // A third white value is simply not read: index 7, the white's y, is still 0.329.
    EXPECT_NEAR(dynamic_cast<_colorspace_RGB&>(*extra).get_xy()[7], 0.329f, 1e-6f);

    // Erasing Wxy from an otherwise valid block turns the failure into _brxerror_runtime, unlike
    // the short vectors above.
    _meta_collection no_wxy = rgb_block({0.3127f, 0.329f}, {0.15f, 0.06f});
    no_wxy.erase("Wxy");
    EXPECT_THROW(delete _colorspace::from_meta(no_wxy), vov::_brxerror_runtime);

    // An empty block without Type, an ICC type without Profile, and a Type stored as a float tag
    // are each refused with _brxerror_runtime.
    _meta_collection no_type;
    EXPECT_THROW(delete _colorspace::from_meta(no_type), vov::_brxerror_runtime);

    _meta_collection icc_without_profile;
    icc_without_profile.put_tag("Type", _meta_tag_write_string::create_tag(L"ICC"));
    EXPECT_THROW(delete _colorspace::from_meta(icc_without_profile), vov::_brxerror_runtime);

    _meta_collection type_as_float;
    type_as_float.put_tag("Type", _meta_tag_write_float::create_tag(1.f));
    EXPECT_THROW(delete _colorspace::from_meta(type_as_float), vov::_brxerror_runtime);
}

}  // namespace
