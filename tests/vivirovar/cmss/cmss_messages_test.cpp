// Messages of colour management are looked up in the "vov_cmss" domain
// before they reach the error; the texts themselves stay as they are.

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "vivirovar/cmss/create_transform_icc.h"
#include "vivirovar/cmss/curve_builders.h"
#include "vivirovar/cmss/elem_mdcurves.h"
#include "vivirovar/cmss/icc_fixture.h"
#include "vivirovar/cmss/icc_profile.h"
#include "vivirovar/cmss/icc_profile_decoders.h"
#include "vivirovar/intl/gettext.h"
#include "vivirovar/zorerror.h"

namespace {

using namespace vov::cmss;
using vov::cmss::testing::tabulated;

// Prefixes every message with its domain, so a test sees what went through
// the hook and in which domain.
class MarkingProvider : public vov::intl::_gettext_provider {
public:
    // Returning "domain:key" makes each expected what() show both the domain used and the
    // untranslated key, while a text that skips the hook arrives without a prefix, as the wtpt and
    // curve cases expect.
    std::string translate(const char* domain, const char* key) override {
        return std::string(domain) + ":" + key;
    }
};

// Installs the marking provider for one case and removes it on destruction, so no other case or
// test sees it.
struct ProviderScope {
    ProviderScope() { vov::intl::_gettext::set_provider(new MarkingProvider); }
    ~ProviderScope() { vov::intl::_gettext::remove_provider(); }
};

// Returns what() of a _brxerror_runtime thrown by the call, or "no error" if it returns normally;
// any other exception escapes and fails the test.
std::string what_of(const std::function<void()>& call) {
    try {
        call();
    } catch (const vov::_brxerror_runtime& e) {
        return e.what();
    }
    return "no error";
}

struct Case {
    const char* name;
    std::function<void()> call;
    const char* what;
};

// Each case runs with a fresh provider, scoped to this one comparison.
void check(const Case& c) {
    SCOPED_TRACE(c.name);
    ProviderScope scope;
    EXPECT_EQ(what_of(c.call), c.what);
}

TEST(CmssMessages, ElementErrorsAreTranslated) {
    // A curve table of one entry is rejected while the element is built, so the delete only runs
    // if building succeeds.
    const Case cases[] = {
        {"one-entry curve table",
         [] { delete create_mdcurves({tabulated({0.5f})}); }, "vov_cmss:Invalid 1d table"},
    };
    for (const auto& c : cases) check(c);
}

// Captures the bytes by value, so the returned call can run after its argument is gone;
// constructing the profile is the whole call.
std::function<void()> read(std::string bytes) {
    return [bytes] { _icc_profile profile(bytes); };
}

TEST(CmssMessages, ProfileReaderErrorsAreTranslated) {
    namespace fx = icc_fixture;
    const auto tags = fx::matrix_trc_tags();
    // Each call copies the matrix/TRC tags and appends one extra tag, leaving the base list
    // unchanged.
    auto with = [&](const fx::tag& extra) {
        auto t = tags;
        t.push_back(extra);
        return fx::make_profile(t);
    };
    const std::string good = fx::make_profile(tags);
    std::string no_acsp = good;
    // Byte 36 of an ICC header holds the "acsp" signature; swapping two letters keeps the length
    // and breaks only that check.
    no_acsp.replace(36, 4, "ascp");
    // Drops the first tag, which is the white point, for the missing-wtpt case.
    std::vector<fx::tag> no_wtpt(tags.begin() + 1, tags.end());

    // The cut-short profile keeps its first 140 bytes and rewrites its size field at offset 0 to
    // 140, so the declared size agrees with the bytes given.
    const Case cases[] = {
        {"too short", read(""), "vov_cmss:Bad ICC profile data"},
        {"no acsp", read(no_acsp), "vov_cmss:Wrong ICC profile signature"},
        // Patterns are translated before the tag is bound.
        {"duplicate tag", read(with({"rTRC", fx::curv_tag({})})), "vov_cmss:Duplicated tag 'rTRC'"},
        {"tag beyond the profile", read(with({"cprt", "", 0xFFFFFFF0u, 0x20})),
         "vov_cmss:Tag data for 'cprt' is out of range"},
        {"tag table cut short", read(good.substr(0, 140).replace(0, 4, fx::be32(140))),
         "vov_cmss:Can't decode u8"},
        {"tag shorter than its type", read(with({"cprt", "tex"})),
         "vov_cmss:Can't decode signature"},
        {"u8 decoder", [] { decode_u8("", 0); }, "vov_cmss:Can't decode u8"},
        {"signature decoder", [] { decode_signature("abc", 3); }, "vov_cmss:Can't decode signature"},
        // A missing tag names it with the stored pattern, untranslated.
        {"no wtpt", read(fx::make_profile(no_wtpt)), "Bad profile: invalid or missing tag 'wtpt'"},
#ifndef VOV_PLUGIN_BUILD
        {"colour table of 16 outputs",
         read(with({"A2B0", fx::lut4_tag("mAB ", 3, 16, {.b_curves = fx::curv_tag({}) + fx::curv_tag({}) + fx::curv_tag({})})})),
         "vov_cmss:Invalid LUT dimensions"},
        {"curve of another type in a table",
         read(with({"A2B0", fx::lut4_tag("mAB ", 3, 3, {.b_curves = fx::curv_tag({}) + fx::xyz_tag({{1, 1, 1}}) + fx::curv_tag({})})})),
         "Can't decode curve"},
#endif
    };
    for (const auto& c : cases) check(c);
}

TEST(CmssMessages, IccBuilderErrorsAreTranslated) {
    namespace fx = icc_fixture;
    // Removes the first tag, the white point, because to_def inserts its own.
    auto without_white = [](std::vector<fx::tag> tags) {
        tags.erase(tags.begin());
        return tags;
    };
    // Puts a D50 white point first, sets the header colour space, and returns a call that builds
    // the device-to-DEF chain and deletes every element it returns.
    auto to_def = [](std::vector<fx::tag> tags, const char* space = "RGB ") {
        tags.insert(tags.begin(), {"wtpt", fx::d50_wtpt()});
        fx::header h;
        h.space = space;
        const std::string bytes = fx::make_profile(tags, h);
        return [bytes] {
            for (auto* op : build_icc_DEV2DEF(RI_PERCEPTUAL, bytes, 0, 2, false)) delete op;
        };
    };
    const Case cases[] = {
        {"no tags", to_def({}), "vov_cmss:Can't find suitable conversion tags"},
        {"kTRC on RGB", to_def({{"kTRC", fx::curv_tag({})}}),
         "vov_cmss:Incorrect use of monochrome TRC model"},
        {"matrix/TRC on grey", to_def(without_white(fx::matrix_trc_tags()), "GRAY"),
         "vov_cmss:Incorrect use of Matrix/TRC model"},
        // The pattern is translated before the tag is bound.
        {"table channels", to_def({{"A2B0", fx::mft_tag(true, 4, 3, 2)}}),
         "vov_cmss:Bad profile: channel counts of tag 'A2B0' do not match the profile"},
    };
    for (const auto& c : cases) check(c);
}

}  // namespace
