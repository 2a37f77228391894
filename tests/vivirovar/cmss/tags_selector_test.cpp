// Choosing the profile model of a conversion by direction and intent.
#include "vivirovar/cmss/tags_selector.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vivirovar/cmss/icc_fixture.h"
#include "vivirovar/zorerror.h"

namespace {

using namespace vov::cmss;
namespace fx = icc_fixture;

// A profile holding wtpt and the named tags, each decodable; a name ending
// in '!' stores the tag with a type it may not have (an error record).
std::string profile_with(const std::vector<std::string>& names, const char* space = "RGB ") {
    std::vector<fx::tag> tags = {{"wtpt", fx::d50_wtpt()}};
    for (std::string name : names) {
        const bool broken = name.back() == '!';
        if (broken) name.pop_back();
        std::string data;
        if (broken)
            data = fx::text_tag("desc", "not this");
        else if (name[1] == '2')
            data = fx::mft_tag(true, 3, 3, 2);
        else if (name[1] == 'X')
            data = fx::xyz_tag({{0.4, 0.2, 0.02}});
        else
            data = fx::curv_tag({0x0233});
        tags.push_back({name, data});
    }
    fx::header h;
    h.space = space;
    return fx::make_profile(tags, h);
}

const std::vector<std::string> kMatrixTrc = {"rTRC", "gTRC", "bTRC", "rXYZ", "gXYZ", "bXYZ"};

std::vector<std::string> plus(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::string joined(const _needed_tags& tags) {
    std::string s;
    for (const auto& t : tags) s += (s.empty() ? "" : " ") + t;
    return s;
}

TEST(TagsSelector, NeededTagsKeepTheFirstAndNonEmptyNames) {
    EXPECT_EQ(_needed_tags("", "", "x", "", "y", ""), (std::vector<std::string>{"", "x", "y"}));
    EXPECT_EQ(joined(_needed_tags("kTRC", "", "", "", "", "")), "kTRC");
    EXPECT_EQ(joined(_tags_selector::_build_needed(DIRECTION_DEV2PCS, 2)), "A2B2");
    EXPECT_EQ(joined(_tags_selector::_build_needed(DIRECTION_PCS2DEV, 0)), "B2A0");
}

TEST(TagsSelector, CandidatesByDirectionAndIntent) {
    const std::string mtrc = "rTRC gTRC bTRC rXYZ gXYZ bXYZ";
    struct Case {
        _transform_direction direction;
        int intent;
        std::vector<std::string> expected;  // in order of preference
    };
    const Case cases[] = {
        {DIRECTION_DEV2PCS, 0, {"A2B0", "A2B0", mtrc, "kTRC"}},
        {DIRECTION_DEV2PCS, 1, {"A2B1", "A2B0", mtrc, "kTRC"}},
        {DIRECTION_DEV2PCS, 2, {"A2B2", "A2B0", mtrc, "kTRC"}},
        {DIRECTION_DEV2PCS, 3, {"A2B1", "A2B0", mtrc, "kTRC"}},
        {DIRECTION_DEV2PCS, 4, {"A2B0", mtrc, "kTRC"}},
        {DIRECTION_DEV2PCS, -1, {"A2B0", mtrc, "kTRC"}},
        {DIRECTION_PCS2DEV, 0, {"B2A0", "B2A0", mtrc, "kTRC"}},
        {DIRECTION_PCS2DEV, 1, {"B2A1", "B2A0", mtrc, "kTRC"}},
        {DIRECTION_PCS2DEV, 2, {"B2A2", "B2A0", mtrc, "kTRC"}},
        {DIRECTION_PCS2DEV, 3, {"B2A1", "B2A0", mtrc, "kTRC"}},
        {DIRECTION_PCS2DEV, 9, {"B2A0", mtrc, "kTRC"}},
    };
    const _icc_profile profile(profile_with({}));
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.direction << " intent " << c.intent);
        const _tags_selector selector(c.direction, static_cast<_rendering_intent>(c.intent), profile);
        std::vector<std::string> got;
        for (const auto& [key, tags] : selector.candidates()) got.push_back(joined(tags));
        EXPECT_EQ(got, c.expected);
    }
}

TEST(TagsSelector, FirstUsableCandidateWins) {
    struct Case {
        const char* name;
        std::vector<std::string> tags;
        _transform_direction direction;
        int intent;
        _use_type_t expected;
        const char* lut;  // the table tag of a table selection
    };
    const Case cases[] = {
        {"intent's own table", {"A2B0", "A2B1"}, DIRECTION_DEV2PCS, 1, USE_INTENT_LUT, "A2B1"},
        {"no saturation table", {"A2B0", "A2B1"}, DIRECTION_DEV2PCS, 2, USE_DEFAULT_LUT, "A2B0"},
        {"absolute reads the colorimetric table", {"A2B0", "A2B1", "A2B2"}, DIRECTION_DEV2PCS, 3,
         USE_INTENT_LUT, "A2B1"},
        {"perceptual on a table", {"A2B0"}, DIRECTION_DEV2PCS, 0, USE_INTENT_LUT, "A2B0"},
        {"other intent on a table", {"A2B0", "A2B1"}, DIRECTION_DEV2PCS, 5, USE_DEFAULT_LUT, "A2B0"},
        {"table before matrix/TRC", plus({"A2B0"}, kMatrixTrc), DIRECTION_DEV2PCS, 0,
         USE_INTENT_LUT, "A2B0"},
        {"broken table falls to matrix/TRC", plus({"A2B0!"}, kMatrixTrc), DIRECTION_DEV2PCS, 0,
         USE_MATRIX_TRC, nullptr},
        {"matrix/TRC", kMatrixTrc, DIRECTION_PCS2DEV, 1, USE_MATRIX_TRC, nullptr},
        {"matrix/TRC before kTRC", plus({"kTRC"}, kMatrixTrc), DIRECTION_DEV2PCS, 0,
         USE_MATRIX_TRC, nullptr},
        {"no bXYZ falls to kTRC", {"rTRC", "gTRC", "bTRC", "rXYZ", "gXYZ", "kTRC"},
         DIRECTION_DEV2PCS, 0, USE_MONO_TRC, nullptr},
        {"broken gTRC falls to kTRC", {"rTRC", "gTRC!", "bTRC", "rXYZ", "gXYZ", "bXYZ", "kTRC"},
         DIRECTION_DEV2PCS, 0, USE_MONO_TRC, nullptr},
        {"no bXYZ and no kTRC", {"rTRC", "gTRC", "bTRC", "rXYZ", "gXYZ"}, DIRECTION_DEV2PCS, 0,
         USE_NOTHING, nullptr},
        {"broken kTRC", {"kTRC!"}, DIRECTION_DEV2PCS, 0, USE_NOTHING, nullptr},
        {"grey, perceptual", {"kTRC"}, DIRECTION_DEV2PCS, 0, USE_MONO_TRC, nullptr},
        {"grey, absolute back", {"kTRC"}, DIRECTION_PCS2DEV, 3, USE_MONO_TRC, nullptr},
        {"grey, other intent", {"kTRC"}, DIRECTION_PCS2DEV, 7, USE_MONO_TRC, nullptr},
        {"A2B0 reads in", {"A2B0"}, DIRECTION_DEV2PCS, 0, USE_INTENT_LUT, "A2B0"},
        {"A2B0 does not render back", {"A2B0"}, DIRECTION_PCS2DEV, 0, USE_NOTHING, nullptr},
        {"B2A tables towards the device", {"A2B0", "B2A0", "B2A2"}, DIRECTION_PCS2DEV, 2,
         USE_INTENT_LUT, "B2A2"},
        {"no tags", {}, DIRECTION_DEV2PCS, 0, USE_NOTHING, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const _icc_profile profile(profile_with(c.tags));
        const _tags_selector selector(c.direction, static_cast<_rendering_intent>(c.intent), profile);
        EXPECT_EQ(selector.selected(), c.expected);
        if (c.lut) {
            EXPECT_EQ(selector.lut_tag(), c.lut);
        }
        if (c.expected == USE_NOTHING) {
            EXPECT_THROW(selector.selected_tags(), vov::_brxerror_logic);
        }
    }
}

}  // namespace
