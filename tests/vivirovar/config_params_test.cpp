/*
 * Exercises the parameter map that keeps each value as a wide text under a narrow key: typed
 * setters write a canonical text, and typed getters parse that text back on each call. The has_*
 * queries must agree with whether the matching getter parses or throws. Getters with a default
 * fall back to it for missing or unparsable texts. Missing keys and unparsable texts raise
 * different library errors, and subparams strips a dotted prefix.
 */
#include "vivirovar/config_params.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "vivirovar/zorerror.h"

namespace {

using vov::configuration::_config_params;

// The expected float texts are what %.10g gives. 0.1f is 0.100000001490116…, which rounds to
// 0.1000000015 at ten significant digits. 1e10 has exponent 10, not below the precision of 10, so
// it switches to exponent form. Pointers are lowercase hex without a prefix, and null is 0.
TEST(ConfigParams, SettersWriteCanonicalTexts) {
    _config_params p;
    p.set_float("tenth", 0.1f);
    p.set_float("half", 0.5f);
    p.set_float("big", 1e10f);
    p.set_float("small", 1e-5f);
    p.set_int("neg", -7);
    p.set_bool("on", true);
    p.set_bool("off", false);
    p.set_pointer("null", nullptr);
    p.set_pointer("addr", reinterpret_cast<const void*>(0xAB12u));
    p.set_string("name", L"Zürich");

    const std::pair<const char*, const wchar_t*> expected[] = {
        {"tenth", L"0.1000000015"}, {"half", L"0.5"},   {"big", L"1e+10"},
        {"small", L"9.999999747e-06"}, {"neg", L"-7"}, {"on", L"true"},
        {"off", L"false"},          {"null", L"0"},     {"addr", L"ab12"},
        {"name", L"Zürich"},
    };
    for (const auto& [key, text] : expected) {
        SCOPED_TRACE(key);
        EXPECT_EQ(p.at(key), text);
    }
    // Ten significant digits are more than a float needs, so the stored text parses back to the
    // same float.
    EXPECT_EQ(p.get_float("tenth"), 0.1f);
}

// 16777217 is not a float: floats hold 24 significant bits, so it rounds to 16777216. 1e-38 lies
// below FLT_MIN and is subnormal, and 3.4e38 lies near FLT_MAX.
TEST(ConfigParams, FloatsRoundTripExactly) {
    const float values[] = {0.1f, 1.f / 3.f, -123.456f, 1e-38f, 3.4e38f, 16777217.f, 2.5e6f};
    _config_params p;
    for (float v : values) {
        SCOPED_TRACE(v);
        p.set_float("v", v);
        EXPECT_EQ(p.get_float("v"), v);
    }
}

enum class Type { Bool, Int, Float, Pointer };

struct ParseCase {
    Type type;
    const wchar_t* text;
    bool valid;
    double value;  // bool as 0/1, pointer as its address
};

// Ints accept leading whitespace and a sign. They reject trailing whitespace, a fraction, a hex
// prefix, the empty text, 2147483648 (one past the 32-bit maximum) and a unit suffix. Floats
// reject a decimal comma and 1e40, which is beyond float range. Bools accept only exact lowercase
// true, yes, false and no. Pointers accept hex in either case.
const ParseCase kParseCases[] = {
    {Type::Int, L"42", true, 42},
    {Type::Int, L" 42", true, 42},
    {Type::Int, L"\t-13", true, -13},
    {Type::Int, L"+8", true, 8},
    {Type::Int, L"2147483647", true, 2147483647},
    {Type::Int, L"42 ", false, 0},
    {Type::Int, L"4.2", false, 0},
    {Type::Int, L"0x10", false, 0},
    {Type::Int, L"", false, 0},
    {Type::Int, L"2147483648", false, 0},
    {Type::Int, L"12px", false, 0},
    {Type::Float, L"1e3", true, 1000},
    {Type::Float, L".5", true, 0.5},
    {Type::Float, L" -2.25", true, -2.25},
    {Type::Float, L"1,5", false, 0},
    {Type::Float, L"1.5 ", false, 0},
    {Type::Float, L"1e40", false, 0},
    {Type::Float, L"abc", false, 0},
    {Type::Bool, L"true", true, 1},
    {Type::Bool, L"yes", true, 1},
    {Type::Bool, L"false", true, 0},
    {Type::Bool, L"no", true, 0},
    {Type::Bool, L"Yes", false, 0},
    {Type::Bool, L"TRUE", false, 0},
    {Type::Bool, L"1", false, 0},
    {Type::Bool, L"on", false, 0},
    {Type::Bool, L" true", false, 0},
    {Type::Pointer, L"ab12", true, 0xab12},
    {Type::Pointer, L"AB12", true, 0xab12},
    {Type::Pointer, L"0", true, 0},
    {Type::Pointer, L"xyz", false, 0},
    {Type::Pointer, L"ab12 ", false, 0},
};

// Expected what() text of the bad-argument error for each type; the empty return is reached only
// for a value outside the four enumerators.
const char* message_of(Type type) {
    switch (type) {
        case Type::Bool: return "Not boolean value";
        case Type::Int: return "Not integer value";
        case Type::Float: return "Not float value";
        case Type::Pointer: return "Not pointer value";
    }
    return "";
}

// Widens each getter's result to double so one ParseCase field serves all four types; a pointer
// becomes its address through uintptr_t, so ab12 compares as 43794.
double get_value(const _config_params& p, Type type) {
    switch (type) {
        case Type::Bool: return p.get_bool("k");
        case Type::Int: return p.get_int("k");
        case Type::Float: return p.get_float("k");
        case Type::Pointer: return double(reinterpret_cast<std::uintptr_t>(p.get_pointer("k")));
    }
    return 0;
}

bool has_value(const _config_params& p, Type type) {
    switch (type) {
        case Type::Bool: return p.has_bool("k");
        case Type::Int: return p.has_int("k");
        case Type::Float: return p.has_float("k");
        case Type::Pointer: return p.has_pointer("k");
    }
    return false;
}

// Each case gets a fresh map holding only key k. A valid text must be reported by has_* and parse
// to its value. An invalid one must make the getter throw a bad-argument error with the type's
// message, location ", 0" and an empty reason.
TEST(ConfigParams, TypedGettersParseStrictly) {
    for (const auto& c : kParseCases) {
        SCOPED_TRACE(testing::Message() << int(c.type) << " '"
                                        << std::string(c.text, c.text + wcslen(c.text)) << "'");
        _config_params p;
        p.set_string("k", c.text);
        EXPECT_EQ(has_value(p, c.type), c.valid);
        if (c.valid) {
            EXPECT_EQ(get_value(p, c.type), c.value);
            continue;
        }
        try {
            get_value(p, c.type);
            ADD_FAILURE() << "no error";
        } catch (const vov::_brxerror_bad_argument& e) {
            EXPECT_STREQ(e.what(), message_of(c.type));
            EXPECT_STREQ(e.where(), ", 0");
            EXPECT_STREQ(e.why(), "");
        }
    }
}

TEST(ConfigParams, DefaultsReplaceMissingAndInvalidValues) {
    _config_params p;
    p.set_string("one", L"1");
    p.set_string("bad", L"xyz");
    // 1 is not a boolean text, so the default false comes back even though 1 reads as true
    // elsewhere.
    EXPECT_FALSE(p.get_bool("one", false));
    EXPECT_TRUE(p.get_bool("missing", true));
    EXPECT_EQ(p.get_int("bad", 5), 5);
    EXPECT_EQ(p.get_int("one", 5), 1);
    EXPECT_EQ(p.get_float("bad", 2.5f), 2.5f);
    EXPECT_EQ(p.get_pointer("bad", nullptr), nullptr);
    const std::wstring def = L"fallback";
    // get_string returns a reference: for a missing key it is the caller's default object itself,
    // which the address comparison checks.
    EXPECT_EQ(&p.get_string("missing", def), &def);
    EXPECT_EQ(&p.get_string("one", def), &p.at("one"));

    int x = 0;
    p.set_pointer("addr", &x);
    EXPECT_EQ(p.get_pointer("addr"), &x);
}

// Each getter without a default must report a missing key as a runtime error naming the key. The
// bad-argument handler comes first, so a bad-argument error lands there and is flagged even if it
// also matches the runtime type.
TEST(ConfigParams, MissingKeysAreRuntimeErrors) {
    const _config_params p;
    const std::function<void()> calls[] = {
        [&] { p.get_string("rotate.angle"); }, [&] { p.get_bool("rotate.angle"); },
        [&] { p.get_int("rotate.angle"); },    [&] { p.get_float("rotate.angle"); },
        [&] { p.get_pointer("rotate.angle"); },
    };
    for (const auto& call : calls) {
        try {
            call();
            ADD_FAILURE() << "no error";
        } catch (const vov::_brxerror_bad_argument&) {
            ADD_FAILURE() << "a missing key is not a bad argument";
        } catch (const vov::_brxerror_runtime& e) {
            EXPECT_STREQ(e.what(), "Parameter rotate.angle was not set");
            EXPECT_STREQ(e.where(), "zuzivu/vivirovar/config_params, 185");
        }
    }
}

// Only keys continuing past merge with a dot match, so merge and mergex.y are left out. The key
// merge. yields the empty key, and ghost.level keeps its inner dot. A prefix with or without its
// trailing dot gives the same result.
TEST(ConfigParams, Subparams) {
    _config_params p;
    p.set_string("merge.align", L"true");
    p.set_string("merge.ghost.level", L"3");
    p.set_string("merge", L"whole");
    p.set_string("mergex.y", L"other");
    p.set_string("merge.", L"dot");

    const _config_params expected_for_merge = [] {
        _config_params e;
        e.set_string("", L"dot");
        e.set_string("align", L"true");
        e.set_string("ghost.level", L"3");
        return e;
    }();
    EXPECT_EQ(p.subparams("merge"), expected_for_merge);
    EXPECT_EQ(p.subparams("merge."), expected_for_merge);
    EXPECT_EQ(p.subparams(""), p);

    _config_params deeper;
    deeper.set_string("level", L"3");
    EXPECT_EQ(p.subparams("merge.ghost"), deeper);
    EXPECT_TRUE(p.subparams("nothing").empty());
}

// Runs under LC_ALL=de_DE.UTF-8 (see env_tests.cmake): the process locale is
// German, and parameter texts still use the decimal point.
TEST(ConfigParamsLocaleEnv, GermanLocaleIsInEffect) {
    // LC_ALL must come from the test environment. The snprintf check proves numbers here really
    // format with a decimal comma, so the checks below are not passing trivially.
    const char* lc_all = std::getenv("LC_ALL");
    ASSERT_NE(lc_all, nullptr);
    ASSERT_STREQ(lc_all, "de_DE.UTF-8");
    char text[16];
    std::snprintf(text, sizeof text, "%.1f", 0.5);
    EXPECT_STREQ(text, "0,5") << "the German locale is not installed";

    _config_params p;
    p.set_float("f", 0.1f);
    EXPECT_EQ(p.at("f"), L"0.1000000015");
    p.set_int("i", 1234567);
    EXPECT_EQ(p.at("i"), L"1234567");
    // A comma-decimal text is still rejected under this locale, so parsing does not follow the
    // process locale.
    p.set_string("g", L"1,5");
    EXPECT_FALSE(p.has_float("g"));
}

}  // namespace
