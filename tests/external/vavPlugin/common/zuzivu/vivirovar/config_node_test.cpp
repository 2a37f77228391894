// The plug-in's token configuration: typed parameters, the node tree, the
// parse of a token list and its errors.

#include "vivirovar/config_node.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <functional>
#include <list>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "vivirovar/configuration.h"
#include "vivirovar/zorerror.h"

namespace {

using vov::configuration::_config_node;
using vov::configuration::_config_param;
using vov::configuration::_configuration;
using vov::configuration::_simplified_pvector;
using Tokens = std::vector<std::wstring>;

// The class, what and why of the error a call throws.
struct Thrown {
    // "logic", "runtime" or "other" by the class caught, and "none" when nothing was thrown.
    std::string kind;
    std::string what;
    std::string why;
};

// The handlers are tried in the order written, with std::exception last. Anything that does not
// derive from std::exception and is neither error class escapes the call.
Thrown thrown(const std::function<void()>& call) {
    try {
        call();
    } catch (const vov::_brxerror_logic& e) {
        return {"logic", e.what(), e.why()};
    } catch (const vov::_brxerror_runtime& e) {
        return {"runtime", e.what(), e.why()};
    } catch (const std::exception& e) {
        return {"other", e.what(), ""};
    }
    return {"none", "", ""};
}

void expect_thrown(const std::function<void()>& call, const Thrown& expected) {
    const Thrown got = thrown(call);
    EXPECT_EQ(got.kind, expected.kind);
    EXPECT_EQ(got.what, expected.what);
    EXPECT_EQ(got.why, expected.why);
}

// kCommandLine is what() of the parse errors, and kScanning is why() of the errors raised when a
// constant is read.
constexpr const char* kCommandLine = "Error in command line";
constexpr const char* kScanning = "while scanning command line argument";

// The writing set-up of the plug-in: a configuration with a mandatory
// "output" holding "file", "format" and a "vav" subnode with "precision".
struct WritingSetup {
    // register_subnode returns a reference to the stored node, so parameters registered through it
    // land in the configuration's own schema. As these tests use them, the three flags mark a node
    // as multiple, mandatory and alternative.
    WritingSetup() {
        _config_node& output = config.register_subnode(
            _config_node("output", "Output driver options", false, true, false));
        output.register_param(_config_param("file", "output file name", L""));
        output.register_param(_config_param("format", "output driver name", L"auto"));
        _config_node& vav =
            output.register_subnode(_config_node("vav", "Vav", false, false, false));
        vav.register_param(
            _config_param("precision", _config_param::vt_float, "precision", L"1.0"));
    }
    _configuration config;
};

// The first "vav" is the value of "format", and the second opens the vav subnode.
const Tokens kWriting = {L"output", L"file", L"/tmp/x.vav", L"format",
                         L"vav",    L"vav",  L"precision",  L"1.0"};

// Widens each wide character into a char; it is used only for trace messages.
std::string narrow(const wchar_t* text) { return std::string(text, text + std::wcslen(text)); }

// Returns a copy of the tokens with more appended at the end.
Tokens with(Tokens tokens, std::initializer_list<std::wstring> more) {
    tokens.insert(tokens.end(), more);
    return tokens;
}

// Booleans accept true, yes and no in any case, and numbers, where any nonzero number is true. A
// boolean's text is stored lowered, and other types store their text exactly as given, spaces
// included. Integers allow surrounding spaces and a plus sign and reach the int32 minimum. Reading
// a parameter as a type other than its own gives 0 or false.
TEST(PluginConfigParam, ReadsTypedTexts) {
    struct Case {
        _config_param::_valuetype type;
        const wchar_t* text;
        float f;
        int i;
        bool b;
        const wchar_t* stored;
    };
    const Case kCases[] = {
        {_config_param::vt_bool, L"TRUE", 0, 0, true, L"true"},
        {_config_param::vt_bool, L"Yes", 0, 0, true, L"yes"},
        {_config_param::vt_bool, L"no", 0, 0, false, L"no"},
        {_config_param::vt_bool, L"0", 0, 0, false, L"0"},
        {_config_param::vt_bool, L"2", 0, 0, true, L"2"},
        {_config_param::vt_int, L" 12 ", 0, 12, false, L" 12 "},
        {_config_param::vt_int, L"+5", 0, 5, false, L"+5"},
        {_config_param::vt_int, L"-2147483648", 0, -2147483647 - 1, false, L"-2147483648"},
        {_config_param::vt_float, L"1e-2", 0.01f, 0, false, L"1e-2"},
        {_config_param::vt_float, L" -0.5\t", -0.5f, 0, false, L" -0.5\t"},
        {_config_param::vt_string, L"12x", 0, 0, false, L"12x"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << int(c.type) << " '" << narrow(c.text) << "'");
        const _config_param p("p", c.type, "d", c.text);
        EXPECT_EQ(float(p), c.f);
        EXPECT_EQ(int(p), c.i);
        EXPECT_EQ(bool(p), c.b);
        EXPECT_EQ(static_cast<const std::wstring&>(p), c.stored);
    }
}

// Every bad constant is a runtime error with kScanning as why(): "on", empty text, hex, decimals
// or an out-of-range number for an integer, and a comma, trailing characters, an out-of-range
// exponent or "nan" for a float. An unknown type number is a logic error.
TEST(PluginConfigParam, RefusesBadTexts) {
    struct Case {
        _config_param::_valuetype type;
        const wchar_t* text;
        const char* what;
    };
    const Case kCases[] = {
        {_config_param::vt_bool, L"on", "Bad boolean constant"},
        {_config_param::vt_bool, L"", "Bad boolean constant"},
        {_config_param::vt_int, L"", "Bad integer constant"},
        {_config_param::vt_int, L"12x", "Bad integer constant"},
        {_config_param::vt_int, L"0x10", "Bad integer constant"},
        {_config_param::vt_int, L"1.5", "Bad integer constant"},
        {_config_param::vt_int, L"2147483648", "Bad integer constant"},
        {_config_param::vt_float, L"", "Bad float constant"},
        {_config_param::vt_float, L"1,5", "Bad float constant"},
        {_config_param::vt_float, L"1.5x", "Bad float constant"},
        {_config_param::vt_float, L"1e999", "Bad float constant"},
        {_config_param::vt_float, L"nan", "Bad float constant"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(narrow(c.text));
        expect_thrown([&] { _config_param("p", c.type, "d", c.text); },
                      {"runtime", c.what, kScanning});
    }
    expect_thrown([] { _config_param("p", _config_param::_valuetype(4), "d", L""); },
                  {"logic", "Bad parameter type", ""});
}

// After a failed set the typed value stays true, while the stored text becomes the rejected text
// lowered. set returns the parameter, so the new value can be read straight from its result.
TEST(PluginConfigParam, FailedSetKeepsTheTypedValue) {
    _config_param p("p", _config_param::vt_bool, "d", L"yes");
    EXPECT_EQ(thrown([&] { p.set(L"ON"); }).what, "Bad boolean constant");
    EXPECT_TRUE(bool(p));
    EXPECT_EQ(static_cast<const std::wstring&>(p), L"on");
    _config_param n("n", _config_param::vt_int, "d", L"7");
    EXPECT_EQ(int(n.set(L"8")), 8);
}

TEST(PluginConfigNode, EmptyListReadsNothing) {
    _config_node node("input", "input call", false, true, false);
    node.register_param(_config_param("file", "f", L""));
    // With a start index, an empty list consumes nothing and returns 0, even though this node is
    // mandatory.
    EXPECT_EQ(node.parse_cmdline(0, {}), 0u);

    WritingSetup s;
    // The overload without a start index checks the mandatory subnodes, so an empty list fails on
    // the missing "output".
    expect_thrown(
        [&] { s.config.parse_cmdline(Tokens{}); },
        {"runtime", kCommandLine, "Node 'configuration': mandatory subnode output not found"});
}

// The return value is the index after the last token consumed. The end markers are consumed too:
// endvav and endoutput give 10, and endconfiguration alone gives 9. Parsed values are read through
// get_parsed_subnodes, and the schema node stays unparsed.
TEST(PluginConfigNode, WritingListIsConsumedWhole) {
    struct Case {
        Tokens tokens;
        unsigned long consumed;
    };
    const Case kCases[] = {
        {kWriting, 8},
        {with(kWriting, {L"endvav", L"endoutput"}), 10},
        {with(kWriting, {L"endconfiguration"}), 9},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.consumed);
        WritingSetup s;
        EXPECT_EQ(s.config.parse_cmdline(0, c.tokens), c.consumed);
        EXPECT_NO_THROW(s.config.parse_cmdline(c.tokens));
        const _config_node& output = s.config.get_parsed_subnodes("output").at(0);
        EXPECT_EQ(static_cast<const std::wstring&>(output.get_parsed_param("file")), L"/tmp/x.vav");
        EXPECT_EQ(static_cast<const std::wstring&>(output.get_parsed_param("format")), L"vav");
        const auto& vav = output.get_parsed_subnodes("vav");
        ASSERT_EQ(vav.size(), 1u);
        EXPECT_EQ(float(vav.at(0).get_parsed_param("precision")), 1.0f);
        // The schema itself never receives parsed state.
        EXPECT_FALSE(s.config.get_schema_subnode("output").is_param_parsed("file"));
    }
}

// Parameter names match case-sensitively. An end marker for a node that is not open is either left
// over and unrecognised or, when it comes first, leaves the mandatory output missing. A parameter
// at the list's end has no argument. A non-multiple subnode may appear only once. A bad float
// fails while its constant is read.
TEST(PluginConfigNode, RefusesMalformedLists) {
    struct Case {
        const char* name;
        Tokens tokens;
        Thrown expected;
    };
    const Case kCases[] = {
        {"names are case-sensitive",
         {L"output", L"FILE", L"x"},
         {"runtime", "Error parsing configuration",
          "Configuration: unrecognized command line option 'FILE'"}},
        {"end marker of a node not open, mandatory missing",
         {L"endoutput", L"output"},
         {"runtime", kCommandLine, "Node 'configuration': mandatory subnode output not found"}},
        {"end marker of a node not open after it",
         with(kWriting, {L"endoutput", L"endoutput"}),
         {"runtime", "Error parsing configuration",
          "Configuration: unrecognized command line option 'endoutput'"}},
        {"parameter without argument",
         {L"output", L"file"},
         {"runtime", kCommandLine, "Node 'output': parameter 'file' has no argument"}},
        {"parameter without argument, string type too",
         {L"output", L"format", L"vav", L"vav", L"precision"},
         {"runtime", kCommandLine, "Node 'vav': parameter 'precision' has no argument"}},
        {"non-multiple subnode twice",
         {L"output", L"vav", L"vav"},
         {"runtime", kCommandLine, "Node 'output': found non-multiple subnode 'vav' twice"}},
        {"bad number",
         {L"output", L"vav", L"precision", L"1,5"},
         {"runtime", "Bad float constant", kScanning}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        WritingSetup s;
        expect_thrown([&] { s.config.parse_cmdline(c.tokens); }, c.expected);
    }
}

TEST(PluginConfigNode, LaterParameterWinsAndSubnodeIsOfferedFirst) {
    _config_node root("root", "r", false, false, false);
    root.register_param(_config_param("file", "f", L""));
    root.register_param(_config_param("mode", "m", L""));
    _config_node& sub = root.register_subnode(_config_node("sub", "s", false, false, false));
    sub.register_param(_config_param("mode", "m", L""));

    // "file a" then "file b" keeps b. "sub" opens the subnode, and "mode x" goes to it. The next
    // "file" does not belong to sub, so it closes sub and then the root as well, leaving "file c"
    // unread: 7 tokens consumed.
    const Tokens tokens = {L"file", L"a", L"file", L"b", L"sub", L"mode", L"x", L"file", L"c"};
    // "mode" after "sub" is the subnode's; "file" ends the subnode and, as a
    // parameter after a subnode, the root as well.
    EXPECT_EQ(root.parse_cmdline(0, tokens), 7u);
    EXPECT_EQ(static_cast<const std::wstring&>(root.get_parsed_param("file")), L"b");
    EXPECT_FALSE(root.is_param_parsed("mode"));
    EXPECT_EQ(static_cast<const std::wstring&>(
                  root.get_parsed_subnodes("sub").at(0).get_parsed_param("mode")),
              L"x");
}

TEST(PluginConfigNode, MultipleSubnodesKeepTokenOrder) {
    _config_node root("root", "r", false, false, false);
    _config_node& item = root.register_subnode(_config_node("item", "i", true, false, false));
    item.register_param(_config_param("n", _config_param::vt_int, "n", L"0"));
    // The second "item" has no "n", so its value reads as the default 0. "enditem" closes the
    // third item, so all 8 tokens are consumed.
    const Tokens tokens = {L"item", L"n", L"3", L"item", L"item", L"n", L"5", L"enditem"};
    EXPECT_EQ(root.parse_cmdline(0, tokens), tokens.size());
    const auto& items = root.get_parsed_subnodes("item");
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(int(items.at(0).get_param("n")), 3);
    EXPECT_EQ(int(items.at(1).get_param("n")), 0);
    EXPECT_EQ(int(items.at(2).get_param("n")), 5);
    EXPECT_THROW(items.at(3), std::out_of_range);
}

// A node with the alternatives "a" and "b"; "m" allows several occurrences.
_config_node alternatives(bool mandatory) {
    // "a" may appear several times and "b" may not. Both are alternatives, and both share the same
    // mandatory flag.
    _config_node root("root", "r", false, false, false);
    root.register_subnode(_config_node("a", "a", true, mandatory, true));
    root.register_subnode(_config_node("b", "b", false, mandatory, true));
    return root;
}

// Only one alternative may appear, and even one that allows several occurrences may not appear
// twice. Mandatory alternatives need one of them present.
TEST(PluginConfigNode, Alternatives) {
    struct Case {
        const char* name;
        bool mandatory;
        Tokens tokens;
        Thrown expected;
    };
    const Case kCases[] = {
        {"two alternatives",
         false,
         {L"a", L"b"},
         {"runtime", kCommandLine, "Node 'root': alternative node 'b' conflicts with previous"}},
        {"one alternative twice, multiple allowed",
         false,
         {L"a", L"a"},
         {"runtime", kCommandLine, "Node 'root': alternative node 'a' conflicts with previous"}},
        {"optional alternatives absent", false, {}, {"none", "", ""}},
        {"one mandatory alternative", true, {L"b"}, {"none", "", ""}},
        {"mandatory alternatives absent",
         true,
         {},
         {"runtime", kCommandLine, "Node 'root': mandatory alternatives were not found"}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        _config_node root = alternatives(c.mandatory);
        expect_thrown([&] { root.parse_cmdline(0, c.tokens); }, c.expected);
    }
}

TEST(PluginConfigNode, RegistrationErrors) {
    _config_node root("root", "r", false, false, false);
    root.register_subnode(_config_node("a", "a", false, false, true));
    // Mixing a mandatory alternative with an optional one is a logic error.
    expect_thrown(
        [&] { root.register_subnode(_config_node("b", "b", false, true, true)); },
        {"logic", "Node 'root': all alternatives should be mandatory or optional altogether", ""});
    // Stored all the same, but neither counted nor mandatory.
    EXPECT_TRUE(root.is_subnode_registered("b"));
    EXPECT_NO_THROW(root.parse_cmdline(0, {}));

    root.register_param(_config_param("p", "p", L""));
    // Parameters and subnodes share one set of names, so "a" taken by a subnode refuses a
    // parameter, and the other way round.
    expect_thrown([&] { root.register_param(_config_param("a", "a", L"")); },
                  {"logic", "Subnode or parameter a already registered", ""});
    expect_thrown([&] { root.register_subnode(_config_node("p", "p", false, false, false)); },
                  {"logic", "Subnode or parameter p already registered", ""});
    expect_thrown([&] { root.register_param(_config_param("p", "again", L"")); },
                  {"logic", "Subnode or parameter p already registered", ""});
    // A refused duplicate leaves the first registration's description in place.
    EXPECT_EQ(root.get_schema_param("p").description(), "p");
}

TEST(PluginConfigNode, Lookups) {
    _config_node root("root", "r", false, false, false);
    root.register_param(_config_param("z", "z", L"zz"));
    root.register_param(_config_param("format", "f", L"auto"));
    root.register_subnode(_config_node("sub", "s", false, false, false));
    root.parse_cmdline(0, {});

    EXPECT_EQ(static_cast<const std::wstring&>(root.get_param("format")), L"auto");
    // The names come back sorted, with "format" ahead of "z" although it was registered after it.
    EXPECT_EQ(root.list_schema_params_names(), (std::list<std::string>{"format", "z"}));
    EXPECT_EQ(root.list_schema_subnodes_names(), (std::list<std::string>{"sub"}));
    // get_param falls back to the default, but get_parsed_param throws a runtime error for a
    // parameter the parse did not see.
    expect_thrown([&] { root.get_param("nope"); },
                  {"logic", "Node 'root': Parameter 'nope' is not registered", ""});
    expect_thrown([&] { root.get_parsed_param("format"); },
                  {"runtime", kCommandLine, "Node 'root': Parameter 'format' was not scanned"});
    expect_thrown([&] { root.get_schema_subnode("nope"); },
                  {"logic", "Node 'root': subnode 'nope' is not registered", ""});
    expect_thrown([&] { root.get_parsed_subnodes("sub"); },
                  {"logic", "Node 'root': none of 'sub' subnodes were parsed", ""});
}

TEST(PluginConfigNode, FirstMissingMandatorySubnodeIsReported) {
    _config_node root("root", "r", false, false, false);
    root.register_subnode(_config_node("zeta", "z", false, true, false));
    root.register_subnode(_config_node("alpha", "a", false, true, false));
    // The error names alpha, which was registered after zeta, so the report does not follow
    // registration order.
    expect_thrown([&] { root.parse_cmdline(0, {}); },
                  {"runtime", kCommandLine, "Node 'root': mandatory subnode alpha not found"});
}

TEST(PluginConfigNode, CopiesAreDeep) {
    auto s = std::make_unique<WritingSetup>();
    s->config.parse_cmdline(kWriting);
    // The copy must stay readable after its source is destroyed, so it cannot refer into the
    // source.
    const _config_node copy(s->config.get_parsed_subnodes("output").at(0));
    s.reset();
    EXPECT_EQ(float(copy.get_parsed_subnodes("vav").at(0).get_param("precision")), 1.0f);
    EXPECT_EQ(static_cast<const std::wstring&>(copy.get_param("file")), L"/tmp/x.vav");
}

TEST(PluginConfigNode, SelfAssignmentKeepsSubnodes) {
    WritingSetup s;
    s.config.parse_cmdline(kWriting);
    _config_node node(s.config.get_parsed_subnodes("output").at(0));
    _config_node& same = node;
    // Self-assignment must keep the subnodes and their parsed values, and the pointer vector's
    // self-assignment must keep its element.
    node = same;
    EXPECT_TRUE(node.is_subnode_registered("vav"));
    EXPECT_EQ(float(node.get_parsed_subnodes("vav").at(0).get_param("precision")), 1.0f);

    _simplified_pvector<_config_node> nodes;
    nodes.push_back(new _config_node("n", "n", false, false, false));
    _simplified_pvector<_config_node>& alias = nodes;
    nodes = alias;
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(nodes.at(0).name(), "n");
}

TEST(PluginConfigNode, StartPastTheEndReadsNothing) {
    _config_node node("input", "input call", false, false, false);
    node.register_param(_config_param("file", "f", L""));
    node.register_subnode(_config_node("vav", "v", false, false, false));
    const Tokens tokens = {L"file", L"x"};
    // A start at or past the end of the list returns the start unchanged and parses nothing.
    for (unsigned long start : {2ul, 3ul, 100ul}) {
        SCOPED_TRACE(start);
        EXPECT_EQ(node.parse_params(start, tokens), start);
        EXPECT_EQ(node.parse_subnodes(start, tokens), start);
        EXPECT_EQ(node.parse_cmdline(start, tokens), start);
        EXPECT_FALSE(node.is_param_parsed("file"));
    }
}

TEST(PluginConfigNode, NewParseStartsAfresh) {
    WritingSetup s;
    s.config.parse_cmdline(kWriting);
    // The second parse drops the first one's state, so vav and format count as unparsed.
    s.config.parse_cmdline(Tokens{L"output", L"file", L"y"});
    const _config_node& output = s.config.get_parsed_subnodes("output").at(0);
    EXPECT_FALSE(output.is_subnode_parsed("vav"));
    EXPECT_FALSE(output.is_param_parsed("format"));
}

}  // namespace
