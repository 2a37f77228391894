/*
 * Tests for `_icc_profile`, which parses ICC profile bytes into header fields, the white points, a
 * chromatic adaptation matrix and a table of tag records. Each test builds profile bytes with the
 * `icc_fixture` helpers (a header, then tags), parses them, and checks either the decoded fields
 * or the exact text of the thrown `_brxerror_runtime`. Tags that cannot be decoded are kept as
 * error records rather than failing the parse. These records fail later, only when `get`,
 * `get_curve` or `get_xyz` asks for them. Expectations that depend on `kPlugin` cover the two
 * parser builds.
 */
#include "vivirovar/cmss/icc_profile.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "vivirovar/cmss/bradford.h"
#include "vivirovar/cmss/icc_fixture.h"
#include "vivirovar/zorerror.h"

namespace {

using namespace vov::cmss;
namespace fx = icc_fixture;

using icc_fixture::kPlugin;

// Returns the exception text, or "no error" when parsing succeeds. Only `_brxerror_runtime` is
// caught, so any other exception still escapes and fails the test.
std::string error_of(const std::string& bytes) {
    try {
        _icc_profile profile(bytes);
    } catch (const vov::_brxerror_runtime& e) {
        return e.what();
    }
    return "no error";
}

// Takes the list by value, so the caller's list is unchanged and the extra tag is appended after
// all existing entries.
std::vector<fx::tag> with(std::vector<fx::tag> tags, const fx::tag& extra) {
    tags.push_back(extra);
    return tags;
}

// Removes every entry with the given signature, not just the first; the list is a copy.
std::vector<fx::tag> without(std::vector<fx::tag> tags, const std::string& signature) {
    std::erase_if(tags, [&](const fx::tag& t) { return t.signature == signature; });
    return tags;
}

// `ASSERT_EQ` returns before the loop on a size mismatch, so indexing never runs past `expected`;
// each failure message carries the element index.
void expect_matrix(const _genmatrix& m, const std::vector<float>& expected, float tolerance) {
    ASSERT_EQ(m.size(), expected.size());
    for (std::size_t k = 0; k < m.size(); ++k) EXPECT_NEAR(m[k], expected[k], tolerance) << k;
}

// Converts the owned Bradford element to its nine matrix values, so results can be compared with
// `expected_matrix`.
std::vector<float> bradford(const _xyz& from, const _xyz& to) {
    const std::unique_ptr<_elem_matrix3_itf> m(build_bradford(from, to));
    const _genmatrix g = *m;
    return {g.begin(), g.end()};
}

const std::vector<float> kIdentity = {1, 0, 0, 0, 1, 0, 0, 0, 1};

TEST(IccProfile, ReadsTheHeaderAndTags) {
    fx::header h;
    h.version = 0x04;
    h.illuminant = fx::s15f16(0.95) + fx::s15f16(1.0) + fx::s15f16(1.09);  // not read
    const _icc_profile p(fx::make_profile(fx::matrix_trc_tags(), h));
    EXPECT_EQ(p.version, 4);
    EXPECT_EQ(p.device_class, 1);
    EXPECT_EQ(p.data_space, 6);
    EXPECT_EQ(p.pcs, 1);
    EXPECT_EQ(p.channels, 3u);
    // Exact equality holds because `pcs_white` comes out as fixed D50 constants, whatever
    // illuminant the header carries.
    EXPECT_EQ(p.pcs_white.X, 0.9642f);
    EXPECT_EQ(p.pcs_white.Y, 1.0f);
    EXPECT_EQ(p.pcs_white.Z, 0.8249f);
    EXPECT_NEAR(p.media_white.X, 0.9505, 1e-4);
    EXPECT_NEAR(p.media_white.Z, 1.0890, 1e-4);
    // The count includes `desc`, which parses but is kept as an unhandled-type record rather than
    // dropped.
    EXPECT_EQ(p.tags.size(), 8u);

    EXPECT_NEAR(p.get_xyz("gXYZ").Y, 0.7169, 1e-4);
    const _1dcurve& red = p.get_curve("rTRC");
    EXPECT_EQ(red.kind, _1dcurve::PARAMETRIC);
    EXPECT_EQ(red.g, 563.0f / 256.0f);
    EXPECT_TRUE(p.have<_type_curve>("bTRC"));
    // `have` checks the record's type as well as its presence, so a present tag of another type
    // answers false.
    EXPECT_FALSE(p.have<_type_mdlut2>("bTRC"));
    EXPECT_FALSE(p.have<_type_curve>("kTRC"));
    EXPECT_EQ(p.get<_type_xyz>("wtpt").signature(), "XYZ ");
    EXPECT_NE(dynamic_cast<const _type_unhandled_type*>(p.tags.at("desc").get()), nullptr);
}

TEST(IccProfile, HeaderFieldsPerSpaceAndClass) {
    struct Case {
        const char* cls;
        const char* space;
        const char* pcs;
        int device_class, data_space, pcs_value;
        std::uint64_t channels;
    };
    const Case cases[] = {
        {"scnr", "GRAY", "XYZ ", 0, 7, 1, 1},   {"prtr", "CMYK", "Lab ", 2, 10, 2, 4},
        {"link", "2CLR", "Lab ", 3, 12, 2, 2},  {"spac", "Lab ", "XYZ ", 4, 2, 1, 3},
        {"abst", "7CLR", "Lab ", 5, 17, 2, 7},  {"nmcl", "FCLR", "XYZ ", 6, 25, 1, 15},
        {"mntr", "4CLR", "XYZ ", 1, 14, 1, 4},  {"scnr", "CMY ", "XYZ ", 0, 11, 1, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.cls) + c.space + c.pcs);
        fx::header h;
        h.device_class = c.cls;
        h.space = c.space;
        h.pcs = c.pcs;
        // A lone `wtpt` is enough for the profile to parse; the version stays at the header
        // default, read as 2.
        const _icc_profile p(fx::make_profile({{"wtpt", fx::d50_wtpt()}}, h));
        EXPECT_EQ(p.device_class, c.device_class);
        EXPECT_EQ(p.data_space, c.data_space);
        EXPECT_EQ(p.pcs, c.pcs_value);
        EXPECT_EQ(p.channels, c.channels);
        EXPECT_EQ(p.version, 2);
    }
}

TEST(IccProfile, MalformedProfilesFail) {
    const auto tags = fx::matrix_trc_tags();
    auto header = [](std::function<void(fx::header&)> change) {
        fx::header h;
        change(h);
        return h;
    };
    const std::string good = fx::make_profile(tags);
    std::string no_acsp = good;
    // Offset 36 of an ICC header holds the 'acsp' signature; swapping two letters corrupts only
    // that field.
    no_acsp.replace(36, 4, "ascp");
    const std::string rtrc = fx::curv_tag({0x0100});

    struct Case {
        const char* name;
        std::string bytes;
        std::string message;
    };
    // The length cases read as offsets: the tag count occupies bytes 128 to 131, and each table
    // entry is 12 bytes starting at 132. A declared size of 130 cuts the count, and 140 cuts the
    // first entry. 134 cuts inside that entry's 4-byte signature. In "duplicate tag sharing its
    // data", 128 + 4 + 12 * 9 = 240 is the end of a nine-entry table, where the first tag's data
    // begins. That case therefore fails on the repeated signature, not on overlapping data.
    const Case cases[] = {
        {"empty", "", "Bad ICC profile data"},
        {"127 bytes", good.substr(0, 127), "Bad ICC profile data"},
        {"declared size beyond the data",
         fx::make_profile(tags, header([](fx::header& h) { h.size_delta = 1; })),
         "Invalid ICC profile (too short)"},
        {"no acsp", no_acsp, "Wrong ICC profile signature"},
        {"unknown class", fx::make_profile(tags, header([](fx::header& h) { h.device_class = "mnt "; })),
         "Unknown ICC profile device class"},
        {"unknown data space", fx::make_profile(tags, header([](fx::header& h) { h.space = "rgb "; })),
         "Incorrect ICC profile data colorspace"},
        {"RGB PCS", fx::make_profile(tags, header([](fx::header& h) { h.pcs = "RGB "; })),
         "Incorrect ICC profile PCS"},
        {"header only, size 128", good.substr(0, 128).replace(0, 4, fx::be32(128)),
         "Can't decode u8"},
        {"size below the tag count",
         fx::make_profile(tags, header([&](fx::header& h) { h.size_delta = -long(good.size()) + 130; })),
         "Can't decode u8"},
        {"tag table cut short", good.substr(0, 140).replace(0, 4, fx::be32(140)),
         "Can't decode u8"},
        {"tag table entry cut in its signature", good.substr(0, 134).replace(0, 4, fx::be32(134)),
         "Can't decode signature"},
        {"duplicate tag", fx::make_profile(with(tags, {"rTRC", rtrc})), "Duplicated tag 'rTRC'"},
        {"duplicate tag sharing its data",
         fx::make_profile(with(tags, {"wtpt", "", 128 + 4 + 12 * 9, 20})),
         "Duplicated tag 'wtpt'"},
        {"tag beyond the profile", fx::make_profile(with(tags, {"cprt", "", 0xFFFFFFF0u, 0x20})),
         "Tag data for 'cprt' is out of range"},
        {"tag length beyond the profile",
         fx::make_profile(with(tags, {"rTRC", rtrc, 128, 0xFFFFFFFFu})),
         "Tag data for 'rTRC' is out of range"},
        {"known tag shorter than its type", fx::make_profile(with(tags, {"cprt", "tex"})),
         "Can't decode signature"},
        {"no wtpt", fx::make_profile(without(tags, "wtpt")),
         "Bad profile: invalid or missing tag 'wtpt'"},
        {"wtpt of another type",
         fx::make_profile(with(without(tags, "wtpt"), {"wtpt", fx::curv_tag({})})),
         "Bad profile: invalid or missing tag 'wtpt'"},
        {"wtpt without a value", fx::make_profile(with(without(tags, "wtpt"), {"wtpt", fx::xyz_tag({})})),
         "Can't decode u8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(error_of(c.bytes), c.message);
    }
}

TEST(IccProfile, ErrorsNameTheirSource) {
    try {
        // Ten bytes is shorter than the 128-byte header, so the constructor throws on the first
        // size check.
        _icc_profile p(std::string(10, 'x'));
        FAIL();
    } catch (const vov::_brxerror_runtime& e) {
        // `rfind` with position 0 tests only for a prefix, so the text after the prefix may vary.
        EXPECT_EQ(std::string(e.where()).rfind("zuzivu/vivirovar/cmss/icc_profile, ", 0), 0u)
            << e.where();
        EXPECT_STREQ(e.why(), "");
    }
}

TEST(IccProfile, DeclaredSizeBoundsTheProfile) {
    const auto tags = fx::matrix_trc_tags();
    const std::string plain = fx::make_profile(tags);
    const long size = long(plain.size());

    // Trailing bytes beyond the declared size are ignored.
    fx::header trailing;
    trailing.trailing = std::string(64, '\x7F');
    // Parsing stops at the declared size, so the 64 bytes appended after it add no tags.
    EXPECT_EQ(_icc_profile(fx::make_profile(tags, trailing)).tags.size(), tags.size());

    // A tag ending exactly at the declared size is accepted; one reaching a
    // byte into the trailing data is out of range.
    const std::string last = fx::text_tag("text", "abcd");
    auto ending_at = [&](long delta) {
        fx::header h;
        // The added table entry moves the plain profile's end by 12 bytes, so offset `size + 12`
        // is where the trailing text starts. `size_delta` widens the declared size by the text's
        // length. A tag of `last.size()` bytes then ends exactly on the declared size, and one
        // more byte reaches the 'z' padding.
        auto t = with(tags, {"cprt", "", std::uint32_t(size + 12), std::uint32_t(last.size() + delta)});
        h.trailing = last + std::string(16, 'z');
        h.size_delta = long(last.size());
        return fx::make_profile(t, h);
    };
    EXPECT_NO_THROW(_icc_profile p(ending_at(0)));
    EXPECT_EQ(error_of(ending_at(1)), "Tag data for 'cprt' is out of range");
}

TEST(IccProfile, UndecodedTagsBecomeErrorRecords) {
    struct Case {
        const char* tag;
        std::string data;
        std::function<bool(const _tagdata_itf*)> is;
        const char* signature;
    };
    auto unknown_tag = [](const _tagdata_itf* r) { return dynamic_cast<const _type_unknown_tag*>(r); };
    auto incorrect = [](const _tagdata_itf* r) { return dynamic_cast<const _type_incorrect_type*>(r); };
    auto unknown_type = [](const _tagdata_itf* r) { return dynamic_cast<const _type_unknown_type*>(r); };
    auto unhandled = [](const _tagdata_itf* r) { return dynamic_cast<const _type_unhandled_type*>(r); };
    // Each signature lands in one kind of error record. An unrecognised tag becomes an unknown
    // tag, even when its data is two bytes and shorter than a type signature. A recognised tag
    // holding the wrong type becomes an incorrect type. An unrecognised type becomes an unknown
    // type, and a recognised but unparsed type becomes an unhandled type. The record's `signature`
    // reports the type found in the data, except for unknown tags, which report the tag's own
    // name.
    const Case cases[] = {
        {"priv", "ab", unknown_tag, "priv"},  // private tag, even shorter than a type
        {"cicp", fx::text_tag("cicp", "1234"), unknown_tag, "cicp"},
        {"A2B0", fx::lut4_tag("mBA ", 3, 3, {}), incorrect, "mBA "},
        {"bkpt", fx::curv_tag({}), incorrect, "curv"},
        {"chrm", fx::text_tag("chrm", "0000"), unknown_type, "chrm"},
        {"dmnd", fx::text_tag("desc", "x"), unhandled, "desc"},
        {"cprt", fx::text_tag("text", "(c)"), unhandled, "text"},
        {"tech", fx::text_tag("sig ", "fscn"), unhandled, "sig "},
        {"meas", fx::text_tag("meas", ""), unhandled, "meas"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        const _icc_profile p(fx::make_profile(with(fx::matrix_trc_tags(), {c.tag, c.data})));
        const _tagdata_itf* record = p.tags.at(c.tag).get();
        EXPECT_TRUE(c.is(record));
        EXPECT_TRUE(dynamic_cast<const _tagdata_error_itf*>(record));
        EXPECT_EQ(record->signature(), c.signature);
        // Every error record fails both checks: `have` answers false, and `get` throws the same
        // missing-tag message as an absent tag.
        EXPECT_FALSE(p.have<_type_mdlut2>(c.tag));
        try {
            p.get<_type_xyz>(c.tag);
            ADD_FAILURE() << "error record returned";
        } catch (const vov::_brxerror_runtime& e) {
            EXPECT_EQ(std::string(e.what()),
                      std::string("Bad profile: invalid or missing tag '") + c.tag + "'");
        }
    }
}

TEST(IccProfile, AbsentTagsFailOnRequest) {
    const _icc_profile p(fx::make_profile(fx::matrix_trc_tags()));
    // An absent tag answers false in `have` without throwing; only `get` and `get_curve` throw.
    EXPECT_FALSE(p.have<_type_mdlut2>("A2B0"));
    try {
        p.get_curve("kTRC");
        FAIL();
    } catch (const vov::_brxerror_runtime& e) {
        EXPECT_STREQ(e.what(), "Bad profile: invalid or missing tag 'kTRC'");
    }
    // A tag of the wrong record type fails the same way.
    EXPECT_THROW(p.get<_type_lutAB>("rXYZ"), vov::_brxerror_runtime);
}

TEST(IccProfile, ParametricToneCurves) {
    // ICC v4 matrix/TRC profiles store their tone curves as "para".
    auto tags = fx::matrix_trc_tags();
    for (auto& t : tags)
        if (t.signature.substr(1) == "TRC") t.data = fx::para_tag(0, {2.4});
    const _icc_profile p(fx::make_profile(tags));
    for (const char* trc : {"rTRC", "gTRC", "bTRC"}) {
        SCOPED_TRACE(trc);
        // With `kPlugin` set, 'para' data in a TRC tag is stored as an incorrect-type record, so
        // `get_curve` throws. Otherwise it is read as a curve carrying its gamma.
        if (kPlugin) {
            EXPECT_TRUE(dynamic_cast<const _type_incorrect_type*>(p.tags.at(trc).get()));
            EXPECT_THROW(p.get_curve(trc), vov::_brxerror_runtime);
        } else {
            EXPECT_EQ(p.get<_type_curve>(trc).signature(), "para");
            EXPECT_NEAR(p.get_curve(trc).g, 2.4f, 1e-4);
        }
    }
    fx::header grey;
    grey.space = "GRAY";
    const _icc_profile g(fx::make_profile({{"wtpt", fx::d50_wtpt()}, {"kTRC", fx::para_tag(0, {1.8})}}, grey));
    // The grey profile's `kTRC` follows the same split.
    EXPECT_EQ(g.have<_type_curve>("kTRC"), !kPlugin);
}

TEST(IccProfile, ChromaticAdaptation) {
    const std::vector<double> chad_values = {1.0479, 0.0229, -0.0502, 0.0296, 0.9904,
                                             -0.0171, -0.0092, 0.0151, 0.7519};
    const std::vector<float> chad(chad_values.begin(), chad_values.end());
    const _xyz d65{0.9505f, 1.0f, 1.0890f};
    const _xyz d50{0.9642f, 1.0f, 0.8249f};
    const fx::tag wtpt{"wtpt", fx::xyz_tag({{0.9505, 1.0, 1.0890}})};
    // The Bradford matrix from the D65 `wtpt` used here to D50 is what a missing or unusable
    // 'chad' is expected to yield for display profiles.
    const auto to_d50 = bradford(d65, d50);
    std::vector<double> with_extra = chad_values;
    with_extra.insert(with_extra.end(), {0.5, 0.25});

    struct Case {
        const char* name;
        const char* cls;
        std::uint32_t flags;
        std::optional<fx::tag> chad_tag;
        std::vector<float> expected;
    };
    // Without `kPlugin`, a 'chad' is read from its first nine values even when more follow. With
    // `kPlugin`, the 'chad' tag is ignored: the display class gets the Bradford matrix and the
    // input class gets identity. When no usable 'chad' is found, meaning absent, of another type
    // or only eight values, the class decides. A display class gets Bradford. An input class gets
    // identity unless flag bit 0 is set, and an output class gets identity even with every other
    // flag bit set.
    const Case cases[] = {
        {"chad is read", "mntr", 0, fx::tag{"chad", fx::sf32_tag(chad_values)},
         kPlugin ? to_d50 : chad},
        {"chad with extra values", "scnr", 0,
         fx::tag{"chad", fx::sf32_tag(with_extra)}, kPlugin ? kIdentity : chad},
        {"display without chad", "mntr", 0, std::nullopt, to_d50},
        {"input without chad", "scnr", 0, std::nullopt, kIdentity},
        {"input without chad, flag set", "scnr", 1, std::nullopt, to_d50},
        {"output, other flag bits", "prtr", 0xFFFFFFFEu, std::nullopt, kIdentity},
        {"chad of another type", "mntr", 0, fx::tag{"chad", fx::xyz_tag({{1, 1, 1}, {1, 1, 1}, {1, 1, 1}})},
         to_d50},
        {"chad of eight values", "mntr", 0,
         fx::tag{"chad", fx::sf32_tag({1, 0, 0, 0, 1, 0, 0, 0})}, to_d50},
        {"chad of eight values, input", "scnr", 0,
         fx::tag{"chad", fx::sf32_tag({1, 0, 0, 0, 1, 0, 0, 0})}, kIdentity},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fx::header h;
        h.device_class = c.cls;
        h.flags = c.flags;
        std::vector<fx::tag> tags = {wtpt};
        // `wtpt` is always present, since parsing fails without it.
        if (c.chad_tag) tags.push_back(*c.chad_tag);
        const _icc_profile p(fx::make_profile(tags, h));
        expect_matrix(p.adaptation, c.expected, 1e-4f);
    }
}

}  // namespace
