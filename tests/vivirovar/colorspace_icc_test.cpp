// The ICC header check of the colour-space descriptors: real profiles against
// lcms2, and hostile or malformed headers built by the test.
#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/debian_profiles.h"
#include "support/files.h"
#include "support/lcms.h"
#include "vivirovar/cmss/icc_fixture.h"
#include "vivirovar/color_setup.h"
#include "vivirovar/colorspace.h"
#include "vivirovar/zorerror.h"

namespace {

using namespace vov::color;
namespace fs = std::filesystem;
using icc_fixture::be32;

// Fixture that builds the colour model once before the suite, because get_white converts to DEF.
class ColorspaceIcc : public ::testing::Test {
protected:
    static void SetUpTestSuite() { vov::testing::init_color_model(); }
};

using vov_test::debian_profiles;
using vov_test::read_file;

// Maps lcms colour-space signatures onto the descriptor's space enum so the two readers can be
// compared; any other signature maps to SPACE_UNKNOWN.
_colorspace::_type lcms_space(cmsColorSpaceSignature sig) {
    switch (sig) {
    case cmsSigXYZData: return _colorspace::SPACE_XYZ;
    case cmsSigLabData: return _colorspace::SPACE_LAB;
    case cmsSigRgbData: return _colorspace::SPACE_RGB;
    case cmsSigGrayData: return _colorspace::SPACE_GRAY;
    case cmsSigCmykData: return _colorspace::SPACE_CMYK;
    case cmsSigCmyData: return _colorspace::SPACE_CMY;
    default: return _colorspace::SPACE_UNKNOWN;
    }
}

// For each installed system profile, the descriptor must keep the bytes, report the same data
// space and channel count as lcms, and take as its white the media white point that lcms reads,
// converted to DEF.
TEST_F(ColorspaceIcc, DebianProfilesMatchLcms) {
    const std::vector<fs::path> profiles = debian_profiles();
    // An empty list fails the test rather than letting it pass with nothing checked.
    ASSERT_FALSE(profiles.empty()) << "icc-profiles-free and colord-data are not installed";
    for (const fs::path& path : profiles) {
        SCOPED_TRACE(path.string());
        const std::string bytes = read_file(path);
        const vov_test::LcmsProfile guard(bytes);
        const cmsHPROFILE lcms = guard.handle;
        ASSERT_NE(lcms, nullptr);
        const auto* wtpt =
            static_cast<const cmsCIEXYZ*>(cmsReadTag(lcms, cmsSigMediaWhitePointTag));
        ASSERT_NE(wtpt, nullptr);

        std::unique_ptr<_colorspace_ICC> cs;
        // create throws on a refused header; ASSERT stops the test there, so cs is never null
        // below.
        ASSERT_NO_THROW(cs.reset(_colorspace_ICC::create(bytes)));
        EXPECT_EQ(cs->get_profile(), bytes);
        EXPECT_EQ(cs->get_dataspace(), lcms_space(cmsGetColorSpace(lcms)));
        EXPECT_EQ(cs->datacount(), int(cmsChannelsOf(cmsGetColorSpace(lcms))));

        const _DEF expected(_XYZ(float(wtpt->X), float(wtpt->Y), float(wtpt->Z)), -1.f);
        const _DEF white = cs->get_white();
        for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(white.values[k], expected.values[k]);
    }
}

// ---------------------------------------------------------------------------
// Synthetic headers.

std::string patched(std::string bytes, std::size_t at, const std::string& with) {
    // Overwrites with.size() bytes starting at at, so the length stays the same.
    return bytes.replace(at, with.size(), with);
}

// Where the tag data of entry i of a make_profile table begins.
std::uint32_t tag_offset(const std::string& profile, int i) {
    // The tag table starts at byte 128 with a 4-byte count. Each 12-byte entry from byte 132 holds
    // a signature, an offset and a size, all big-endian, so the offset of entry i sits at 132 +
    // 12i + 4.
    const std::string entry = profile.substr(132 + 12 * i + 4, 4);
    return (std::uint32_t(std::uint8_t(entry[0])) << 24) |
           (std::uint32_t(std::uint8_t(entry[1])) << 16) |
           (std::uint32_t(std::uint8_t(entry[2])) << 8) | std::uint8_t(entry[3]);
}

// Entry 0 is desc and entry 1 is wtpt. The hostile cases rely on this: 132 + 4 patches the desc
// offset, and 132 + 12 + 4 and + 8 patch the wtpt offset and size.
std::string rgb_profile() {
    return icc_fixture::make_profile({{"desc", icc_fixture::text_tag("desc", "x")},
                                      {"wtpt", icc_fixture::d50_wtpt()}});
}

// Each case breaks one rule: the declared size at byte 0, the colour space at 16, the acsp
// signature at 36, the tag count at 128, or a tag's offset, size or type. 0x80000000 and
// 0xFFFFFFF0 have the top bit set, and both must be refused.
TEST_F(ColorspaceIcc, HostileHeadersAreRefused) {
    using icc_fixture::tag;
    const std::string good = rgb_profile();
    const std::uint32_t size = std::uint32_t(good.size());
    struct Case { const char* name; std::string bytes; };
    // Among the wtpt sizes, 20 and 32 (two triples) are accepted elsewhere, while 8, 19 and 24 are
    // refused here. A count of (size − 132)/12 + 1 needs more entry bytes than follow the count.
    const Case kCases[] = {
        {"empty", ""},
        {"shorter than a header", good.substr(0, 100)},
        {"declared size 127", patched(good, 0, be32(127))},
        {"declared size larger than the bytes", patched(good, 0, be32(size + 1))},
        {"declared size 4 GiB", patched(good, 0, be32(0xFFFFFFFF))},
        {"no acsp", patched(good, 36, "acsq")},
        {"colour space ABCD", patched(good, 16, "ABCD")},
        {"no wtpt", icc_fixture::make_profile({{"desc", icc_fixture::text_tag("desc", "x")}})},
        {"no tags", icc_fixture::make_profile({})},
        {"header only", patched(good.substr(0, 128), 0, be32(128))},
        {"tag count 0x7FFFFFFF", patched(good, 128, be32(0x7FFFFFFF))},
        {"tag count one too many", patched(good, 128, be32((size - 132) / 12 + 1))},
        {"wtpt beyond the end", patched(good, 132 + 12 + 4, be32(size - 8))},
        {"wtpt offset negative", patched(good, 132 + 12 + 4, be32(0x80000000))},
        {"wtpt size reaches past the end", patched(good, 132 + 12 + 8, be32(size))},
        {"other tag beyond the end", patched(good, 132 + 4, be32(size + 100))},
        {"other tag size negative", patched(good, 132 + 8, be32(0xFFFFFFF0))},
        {"wtpt of type sf32",
         icc_fixture::make_profile({{"wtpt", icc_fixture::sf32_tag({0.9642, 1.0, 0.8249})}})},
        {"wtpt size 19",
         icc_fixture::make_profile({{"wtpt", icc_fixture::d50_wtpt(), std::nullopt, 19u}})},
        {"wtpt size 24",
         icc_fixture::make_profile({{"wtpt", icc_fixture::d50_wtpt() + std::string(4, '\0'),
                                     std::nullopt, 24u}})},
        {"wtpt size 8", icc_fixture::make_profile({{"wtpt", icc_fixture::xyz_tag({})}})},
        // The declared size ends the profile: bytes past it do not count.
        {"wtpt after the declared size",
         patched(good + icc_fixture::d50_wtpt(), 132 + 12 + 4, be32(size))},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        try {
            // create returning instead of throwing is a failure; the result is deleted so that an
            // accepted profile does not leak.
            delete _colorspace_ICC::create(c.bytes);
            ADD_FAILURE() << "accepted";
        } catch (const vov::_brxerror_runtime& e) {
            // Every refusal carries the same message and location, with an empty reason.
            EXPECT_STREQ(e.what(), "Incorrect ICC profile");
            EXPECT_STREQ(e.why(), "");
            EXPECT_STREQ(e.where(), "zuzivu/vivirovar/colorspace, 795");
        }
    }
    // The unpatched profile is accepted, so each refusal above comes from its patch alone.
    EXPECT_NO_THROW(delete _colorspace_ICC::create(good));
}

// With two wtpt entries the later one wins, and within one tag only the first triple counts.
// Expected values are rounded to multiples of 1/65536, as s15Fixed16 stores them; for example,
// 0.9505·65536 = 62291.97 rounds to 62292.
TEST_F(ColorspaceIcc, WhiteIsTheFirstTripleOfTheLastWtpt) {
    using icc_fixture::xyz_tag;
    struct Case { const char* name; std::vector<icc_fixture::tag> tags; float x, y, z; };
    const Case kCases[] = {
        {"one triple", {{"wtpt", xyz_tag({{0.9505, 1.0, 1.089}})}}, 0.9505f, 1.f, 1.089f},
        {"two triples", {{"wtpt", xyz_tag({{0.5, 0.25, 0.125}, {2, 2, 2}})}}, 0.5f, 0.25f, 0.125f},
        {"two entries",
         {{"wtpt", xyz_tag({{2, 2, 2}})}, {"wtpt", xyz_tag({{0.25, 0.5, 0.75}})}},
         0.25f, 0.5f, 0.75f},
        {"negative", {{"wtpt", xyz_tag({{-1.5, 1.0, 0.0}})}}, -1.5f, 1.f, 0.f},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<_colorspace> cs(
            _colorspace_ICC::create(icc_fixture::make_profile(c.tags)));
        const _DEF expected(_XYZ(float(std::lround(c.x * 65536.0) / 65536.0),
                                 float(std::lround(c.y * 65536.0) / 65536.0),
                                 float(std::lround(c.z * 65536.0) / 65536.0)),
                            -1.f);
        const _DEF white = cs->get_white();
        for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(white.values[k], expected.values[k]);
    }
}

// The header's colour space sets the data space and channel count, the state starts as unknown,
// and bytes after the tags stay in get_profile. Setting STATE_DEF switches the reported space to
// DEF with three channels.
TEST_F(ColorspaceIcc, HeaderSpaceAndTrailingBytes) {
    struct Case { const char* space; int type; int channels; };
    const Case kCases[] = {
        {"CMYK", 10, 4}, {"GRAY", 7, 1}, {"Lab ", 2, 3}, {"6CLR", 16, 6}, {"FCLR", 25, 15},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.space);
        icc_fixture::header h;
        h.space = c.space;
        h.trailing = "trailing bytes are kept";
        const std::string bytes = icc_fixture::make_profile({{"wtpt", icc_fixture::d50_wtpt()}}, h);
        std::unique_ptr<_colorspace_ICC> cs(_colorspace_ICC::create(bytes));
        EXPECT_EQ(cs->get_dataspace(), c.type);
        EXPECT_EQ(cs->datacount(), c.channels);
        EXPECT_EQ(cs->get_state(), _colorspace::STATE_UNKNOWN);
        EXPECT_EQ(cs->get_profile(), bytes);
        cs->set_state(_colorspace::STATE_DEF);
        EXPECT_EQ(cs->get_dataspace(), _colorspace::SPACE_DEF);
        EXPECT_EQ(cs->datacount(), 3);
    }
    // A wtpt at the very end of the declared size is inside.
    const std::string good = rgb_profile();
    // wtpt is the last entry and is 20 bytes long, ending exactly at the declared size; a tag that
    // ends exactly at the declared size must be accepted.
    EXPECT_EQ(tag_offset(good, 1) + 20, good.size());
    EXPECT_NO_THROW(delete _colorspace_ICC::create(good));
}

}  // namespace
