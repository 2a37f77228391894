/*
 * Tests for _config_node, a schema node that holds a name, a description, a set of aliases, typed
 * parameter descriptors with default texts, and nested subnodes. A node refuses any parameter or
 * subnode whose name is already taken by a parameter, a subnode or a subnode's alias. Declared
 * parameter constants register themselves into a node with translated descriptions. They read
 * their value from _config_params and fall back to their default. Their checked() reader also
 * enforces a declared range and throws a translated _brxerror_bad_argument that names the caller's
 * site. Tests that install a gettext provider remove it again before later code runs.
 */
#include "vivirovar/config_node.h"

#include <gtest/gtest.h>

#include <optional>
#include <tuple>

#include "support/error_text.h"
#include "vivirovar/config_params.h"
#include "vivirovar/intl/gettext.h"
#include "vivirovar/zorerror.h"

namespace {

using vov::configuration::_config_node;

// Built fresh on each call, so a test can register the same "tiff" node, with alias "tif" and int
// quality 90, twice and see the clash.
_config_node make_tiff_node() {
    _config_node tiff("tiff", "TIFF files", {"tif"});
    tiff.register_int("quality", "Quality", 90);
    return tiff;
}

// Requires call to throw _brxerror_logic with exactly this what() and where() and an empty why().
// Returning normally records "no error". Any other exception type propagates and fails the test.
void expect_logic_error(const std::function<void()>& call, const char* what, const char* where) {
    try {
        call();
        ADD_FAILURE() << "no error";
    } catch (const vov::_brxerror_logic& e) {
        EXPECT_STREQ(e.what(), what);
        EXPECT_STREQ(e.where(), where);
        EXPECT_STREQ(e.why(), "");
    }
}

// Each register_* call stores a descriptor whose default_text is the default written as wide text.
// Floats come out as printf %g would write them (0.1, 1e-07, 2.5e+06, 1e+08), bools as true or
// false, a pointer as 0, and strings verbatim, including non-ASCII characters.
TEST(ConfigNode, DefaultTextsOfTypedRegistrations) {
    struct Case {
        const char* name;
        std::function<void(_config_node&)> add;
        _config_node::_valuetype_t type;
        const wchar_t* text;
    };
    const Case cases[] = {
        {"zero", [](_config_node& n) { n.register_float("zero", "", 0.f); }, _config_node::vt_float, L"0"},
        {"half", [](_config_node& n) { n.register_float("half", "", 0.5f); }, _config_node::vt_float, L"0.5"},
        {"tenth", [](_config_node& n) { n.register_float("tenth", "", 0.1f); }, _config_node::vt_float, L"0.1"},
        {"tiny", [](_config_node& n) { n.register_float("tiny", "", 1e-7f); }, _config_node::vt_float, L"1e-07"},
        {"big", [](_config_node& n) { n.register_float("big", "", 2.5e6f); }, _config_node::vt_float, L"2.5e+06"},
        {"huge", [](_config_node& n) { n.register_float("huge", "", 1e8f); }, _config_node::vt_float, L"1e+08"},
        {"int", [](_config_node& n) { n.register_int("int", "", -5); }, _config_node::vt_int, L"-5"},
        {"yes", [](_config_node& n) { n.register_bool("yes", "", true); }, _config_node::vt_bool, L"true"},
        {"no", [](_config_node& n) { n.register_bool("no", "", false); }, _config_node::vt_bool, L"false"},
        {"ptr", [](_config_node& n) { n.register_pointer("ptr", ""); }, _config_node::vt_pointer, L"0"},
        {"str", [](_config_node& n) { n.register_string("str", "", L"äb"); }, _config_node::vt_string, L"äb"},
    };
    // All cases register into this one node, so their names must stay distinct or a later case
    // would hit the duplicate refusal.
    _config_node node("rotate", "Rotate", {});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.add(node);
        const auto& desc = node.get_param(c.name);
        EXPECT_EQ(desc.type, c.type);
        EXPECT_EQ(desc.default_text, c.text);
    }
}

// A name taken by a parameter, a subnode or a subnode's alias ("tif") is refused for both
// parameters and subnodes. Parameter registrations and register_subnode report different source
// sites.
TEST(ConfigNode, DuplicateNamesAreRefused) {
    _config_node root("output", "Output driver", {});
    root.register_subnode(make_tiff_node());
    root.register_float("x", "", 1.f);

    const char* where_param = "zuzivu/vivirovar/config_node, 218";
    expect_logic_error([&] { root.register_int("x", "", 1); },
                       "Subnode or parameter x already registered", where_param);
    expect_logic_error([&] { root.register_bool("tiff", "", true); },
                       "Subnode or parameter tiff already registered", where_param);
    expect_logic_error([&] { root.register_string("tif", "", L""); },
                       "Subnode or parameter tif already registered", where_param);
    expect_logic_error([&] { root.register_subnode(_config_node("x", "", {})); },
                       "Subnode or parameter x already registered",
                       "zuzivu/vivirovar/config_node, 322");
    expect_logic_error([&] { root.register_subnode(make_tiff_node()); },
                       "Subnode or parameter tiff already registered",
                       "zuzivu/vivirovar/config_node, 322");
    // The refused registrations left the node as it was.
    EXPECT_EQ(root.get_params().size(), 1u);
    EXPECT_EQ(root.get_subnodes().size(), 1u);
    EXPECT_EQ(root.get_param("x").default_text, L"1");
}

// has_subnode and has match a subnode by name or alias, case-sensitively, and has_param does not
// see subnodes.
TEST(ConfigNode, LookupsAndAliases) {
    _config_node root("output", "Output driver", {});
    root.register_subnode(make_tiff_node());
    EXPECT_TRUE(root.has_subnode("tiff"));
    EXPECT_TRUE(root.has_subnode("tif"));
    EXPECT_TRUE(root.has("tif"));
    EXPECT_FALSE(root.has_subnode("TIFF"));
    EXPECT_FALSE(root.has_param("tiff"));
    EXPECT_EQ(root.get_subnode("tiff").get_param("quality").default_text, L"90");

    const _config_node& croot = root;
    // get_subnode accepts only the real name: "tif" is refused even though has_subnode accepts it,
    // and the message calls it a parameter. The const and non-const overloads of get_subnode and
    // get_param each throw from their own site, which is why both are called.
    expect_logic_error([&] { croot.get_subnode("tif"); },
                       "Node 'output': Parameter 'tif' is not registered",
                       "zuzivu/vivirovar/config_node, 177");
    expect_logic_error([&] { root.get_subnode("tif"); },
                       "Node 'output': Parameter 'tif' is not registered",
                       "zuzivu/vivirovar/config_node, 192");
    expect_logic_error([&] { croot.get_param("quality"); },
                       "Node 'output': Parameter 'quality' is not registered",
                       "zuzivu/vivirovar/config_node, 136");
    expect_logic_error([&] { root.get_param("quality"); },
                       "Node 'output': Parameter 'quality' is not registered",
                       "zuzivu/vivirovar/config_node, 151");
}

// Copy construction and assignment both duplicate the whole tree. After the source is destroyed,
// both still hold its name, aliases, parameters and grandchild alias. Assignment also drops the
// target's old "stale" subnode.
TEST(ConfigNode, CopiesAreDeep) {
    auto source = std::make_unique<_config_node>("transform", "Transform driver",
                                                 std::set<std::string>{"t"});
    source->register_int("level", "Level", 3);
    _config_node child = make_tiff_node();
    child.register_subnode(_config_node("grand", "", {"g"}));
    source->register_subnode(child);

    _config_node copy(*source);
    _config_node assigned("other", "", {});
    assigned.register_subnode(_config_node("stale", "", {}));
    assigned = *source;
    source.reset();

    for (const _config_node* node : {&copy, &assigned}) {
        EXPECT_EQ(node->name(), "transform");
        EXPECT_EQ(node->description(), "Transform driver");
        EXPECT_EQ(node->aliases(), std::set<std::string>{"t"});
        EXPECT_EQ(node->get_param("level").default_text, L"3");
        ASSERT_EQ(node->get_subnodes().size(), 1u);
        EXPECT_TRUE(node->get_subnode("tiff").has_subnode("g"));
        EXPECT_FALSE(node->has("stale"));
    }
    // A parameter added under one copy's subnode must not appear in the other, so no subnode is
    // shared between copies.
    copy.get_subnode("tiff").register_int("extra", "", 1);
    EXPECT_FALSE(assigned.get_subnode("tiff").has_param("extra"));

    // Self-assignment must leave the tree intact, so the nested "quality" is still present
    // afterwards.
    assigned = assigned;  // self-assignment keeps everything
    EXPECT_TRUE(assigned.get_subnode("tiff").has_param("quality"));
}

// Translates every text into "<domain>:<text>", so the test sees which
// domain a description went through.
class DomainTagger : public vov::intl::_gettext_provider {
public:
    std::string translate(const char* domain, const char* key) override {
        return std::string(domain) + ":" + key;
    }
};

// One constexpr declaration per value type, each with a name, a description text and a default.
// They are reused by the registration and reading tests below.
constexpr vov::configuration::_float_param kGamma{"gamma", "Gamma", 0.4f};
constexpr vov::configuration::_int_param kRadius{"radius", "Radius", -3};
constexpr vov::configuration::_bool_param kOriginal{"original", "Keep", true};
constexpr vov::configuration::_string_param kMode{"mode", "Mode", L"auto"};

// A node of the declarations, their texts translated through DomainTagger
// in the transformations' domain.
template <class... P>
_config_node tagged_node(const P&... params) {
    // The provider is installed only while register_param runs, yet the stored descriptions stay
    // tagged after its removal. Translation therefore happens at registration, not at lookup. The
    // fold registers the declarations in argument order.
    vov::intl::_gettext::set_provider(new DomainTagger);
    _config_node node("contrast", "", {});
    (node.register_param(params, vov::intl::_dgettext("zuzivu_transform")), ...);
    vov::intl::_gettext::remove_provider();
    return node;
}

TEST(ConfigNode, DeclaredParametersDescribeThemselves) {
    _config_node node = tagged_node(kGamma, kRadius, kOriginal, kMode);
    // tr serves only the final re-registration, which must clash with the already registered
    // gamma.
    const vov::intl::_dgettext tr("zuzivu_transform");

    struct Case {
        const char* key;
        _config_node::_valuetype_t type;
        const wchar_t* text;
        const char* description;
    };
    const Case cases[] = {
        {"gamma", _config_node::vt_float, L"0.4", "zuzivu_transform:Gamma"},
        {"radius", _config_node::vt_int, L"-3", "zuzivu_transform:Radius"},
        {"original", _config_node::vt_bool, L"true", "zuzivu_transform:Keep"},
        {"mode", _config_node::vt_string, L"auto", "zuzivu_transform:Mode"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const auto& desc = node.get_param(c.key);
        EXPECT_EQ(desc.type, c.type);
        EXPECT_EQ(desc.default_text, c.text);
        EXPECT_EQ(desc.description, c.description);
    }
    // A declaration is refused like any other parameter of the same name.
    expect_logic_error([&] { node.register_param(kGamma, tr); },
                       "Subnode or parameter gamma already registered",
                       "zuzivu/vivirovar/config_node, 218");
}

// A missing key gives each declaration's default. Text that does not parse wholly as the type
// ("2x", "1.5" for an int, "maybe") also gives the default. Only typed setters, or any string for
// the string declaration, change the result.
TEST(ConfigNode, DeclaredParametersReadTheirDefaultWhenUnset) {
    vov::configuration::_config_params params;
    EXPECT_EQ(kGamma.get(params), 0.4f);
    EXPECT_EQ(kRadius.get(params), -3);
    EXPECT_TRUE(kOriginal.get(params));
    EXPECT_EQ(kMode.get(params), L"auto");

    // A text that is not wholly a value of the type gives the default too.
    params.set_string("gamma", L"2x");
    params.set_string("radius", L"1.5");
    params.set_string("original", L"maybe");
    EXPECT_EQ(kGamma.get(params), 0.4f);
    EXPECT_EQ(kRadius.get(params), -3);
    EXPECT_TRUE(kOriginal.get(params));

    params.set_float("gamma", 2.5f);
    params.set_int("radius", 7);
    params.set_bool("original", false);
    params.set_string("mode", L"none");
    EXPECT_EQ(kGamma.get(params), 2.5f);
    EXPECT_EQ(kRadius.get(params), 7);
    EXPECT_FALSE(kOriginal.get(params));
    EXPECT_EQ(kMode.get(params), L"none");
}

// A declaration with a range, as transformations and drivers write them.
using vov::configuration::_float_param;
using vov::configuration::_int_param;
// at_least includes its bound, above excludes it, and within includes both ends; each declaration
// carries its own refusal text.
constexpr _float_param kAtLeast{"radius", "Radius", 0.5f,
                                vov::configuration::at_least(0.f, "radius should be non-negative")};
constexpr _float_param kAbove{"sigma", "Sigma", 3.f,
                              vov::configuration::above(0.f, "sigma should be positive")};
constexpr _float_param kWithin{"threshold", "Threshold", 0.f,
                               vov::configuration::within(0.f, 60.f, "threshold should be in range 0..60")};
constexpr _int_param kQuality{"quality", "Quality", 75,
                              vov::configuration::within(0, 100, "quality is not in 0..100")};
// kSite supplies the path placed in where() and the domain in which refusal texts are translated.
constexpr vov::configuration::_refusal_site kSite{"zuzivu/vivirovar/transform/Test", "zuzivu_transform"};

// Each case stores the same text under all four keys, so whichever declaration a case reads finds
// its own key. what_of returns the thrown message, or "no error" when nothing is thrown.
TEST(ConfigNode, CheckedGettersAcceptTheirRangeAndRefuseOutsideIt) {
    struct Case {
        const char* what;
        std::function<void(const vov::configuration::_config_params&)> read;
        const wchar_t* text;  // null: the key is missing
        const char* refusal;  // null: accepted
    };
    // These wrappers turn a declaration into a reader that calls checked with kSite and discards
    // the value. They capture the namespace-scope constants by reference.
    const auto f = [](const _float_param& p) {
        return [&p](const vov::configuration::_config_params& params) { p.checked(params, kSite); };
    };
    const auto i = [](const _int_param& p) {
        return [&p](const vov::configuration::_config_params& params) { p.checked(params, kSite); };
    };
    // The rows probe bounds from both sides. -1e-45 is refused by at_least, 0 is refused by above
    // while 1e-45 is accepted, and 60 is accepted by within while 60.001 is refused.
    const Case cases[] = {
        {"at least: the bound", f(kAtLeast), L"0", nullptr},
        {"at least: below", f(kAtLeast), L"-1e-45", "radius should be non-negative"},
        {"above: the bound", f(kAbove), L"0", "sigma should be positive"},
        {"above: the least float above", f(kAbove), L"1e-45", nullptr},
        {"above: negative", f(kAbove), L"-2", "sigma should be positive"},
        {"within: both bounds", f(kWithin), L"60", nullptr},
        {"within: above the top", f(kWithin), L"60.001", "threshold should be in range 0..60"},
        {"within: below the bottom", f(kWithin), L"-0.5", "threshold should be in range 0..60"},
        {"int: the bottom", i(kQuality), L"0", nullptr},
        {"int: past the top", i(kQuality), L"101", "quality is not in 0..100"},
        {"int: below the bottom", i(kQuality), L"-1", "quality is not in 0..100"},
        // An unreadable text reads as the default, which is in range.
        {"unreadable text", f(kAbove), L"nan", nullptr},
        {"missing key", f(kAbove), nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        vov::configuration::_config_params params;
        if (c.text) {
            params.set_string("radius", c.text);
            params.set_string("sigma", c.text);
            params.set_string("threshold", c.text);
            params.set_string("quality", c.text);
        }
        EXPECT_EQ(vov_test::what_of([&] { c.read(params); }), c.refusal ? c.refusal : "no error");
    }
}

// A refusal is translated in kSite's domain, keeps why() empty, and names kSite's path followed by
// the line on which checked was called.
TEST(ConfigNode, ACheckedRefusalIsTranslatedAndNamesTheCallersSourceAndLine) {
    vov::configuration::_config_params params;
    params.set_float("sigma", -1.f);
    vov::intl::_gettext::set_provider(new DomainTagger);
    int line = 0;
    try {
        // The line is taken just before the call, so the expected where() names the exact line of
        // kAbove.checked.
        line = __LINE__ + 1;
        kAbove.checked(params, kSite);
        ADD_FAILURE() << "accepted";
    } catch (const vov::_brxerror_bad_argument& e) {
        EXPECT_STREQ(e.what(), "zuzivu_transform:sigma should be positive");
        EXPECT_STREQ(e.why(), "");
        EXPECT_EQ(std::string(e.where()),
                  "zuzivu/vivirovar/transform/Test, " + std::to_string(line));
    }
    vov::intl::_gettext::remove_provider();

    // A value in range reads exactly as get() reads it.
    params.set_float("sigma", 0.1f);
    // Once sigma 0.1 is in range, checked must return the same value that get returns.
    EXPECT_EQ(kAbove.checked(params, kSite), kAbove.get(params));
}

// Registering a declaration copies its range into the descriptor as optional double bounds and an
// excluded-minimum flag. The refusal text is translated like the description. Declarations without
// a range have no bounds and an empty refusal.
TEST(ConfigNode, TheSchemaRecordsTheDeclaredRange) {
    const _config_node node = tagged_node(kAtLeast, kAbove, kWithin, kQuality, kGamma, kOriginal);

    struct Case {
        const char* key;
        std::optional<double> minimum;
        std::optional<double> maximum;
        bool excluded;
        const char* refusal;
    };
    const Case cases[] = {
        {"radius", 0.0, std::nullopt, false, "zuzivu_transform:radius should be non-negative"},
        {"sigma", 0.0, std::nullopt, true, "zuzivu_transform:sigma should be positive"},
        {"threshold", 0.0, 60.0, false, "zuzivu_transform:threshold should be in range 0..60"},
        {"quality", 0.0, 100.0, false, "zuzivu_transform:quality is not in 0..100"},
        {"gamma", std::nullopt, std::nullopt, false, ""},
        {"original", std::nullopt, std::nullopt, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const auto& d = node.get_param(c.key);
        EXPECT_EQ(std::tie(d.minimum, d.maximum, d.minimum_excluded, d.refusal),
                  std::make_tuple(c.minimum, c.maximum, c.excluded, std::string(c.refusal)));
    }
    // A copy of the node keeps the ranges.
    const _config_node copy(node);
    // The copy still reports the upper bound 60, so descriptor ranges survive node copies.
    EXPECT_EQ(copy.get_param("threshold").maximum, 60.0);
}

// refused_as yields a constexpr copy with a new refusal text but the same name, default and range,
// including the excluded minimum. Sigma 0 is therefore refused by both declarations, each with its
// own message.
TEST(ConfigNode, ARefusalOfItsOwnKeepsTheDeclaredRange) {
    constexpr _float_param kOwn = kAbove.refused_as("own sigma should be positive");
    EXPECT_STREQ(kOwn.name, kAbove.name);
    EXPECT_EQ(kOwn.default_value, kAbove.default_value);
    EXPECT_EQ(kOwn.range.minimum, kAbove.range.minimum);
    EXPECT_TRUE(kOwn.range.minimum_excluded);
    vov::configuration::_config_params params;
    params.set_float("sigma", 0.f);
    EXPECT_EQ(vov_test::what_of([&] { kOwn.checked(params, kSite); }), "own sigma should be positive");
    EXPECT_EQ(vov_test::what_of([&] { kAbove.checked(params, kSite); }), "sigma should be positive");
}

}  // namespace
